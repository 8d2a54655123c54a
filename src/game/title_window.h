#pragma once
#include <memory>

#include "gui/base_window.h"
#include "misc/string.h"

namespace qz::misc::anim {
class CClip;
}

namespace game {

// The first screen after loading: plays one clip of the clip store (its images, text, particles
// and sound cues) over the whole design area, looping as the clip describes.
class CTitleWindow : public qz::gui::CBaseWindow {
public:
    explicit CTitleWindow(const char* clipName);
    ~CTitleWindow() override;

    void OnOpen() override;
    bool OnClose() override;
    bool IsClipLoaded() const { return m_Loaded; }

    // The clip the loading window opens when the store has it.
    static constexpr const char* kClipName = "title";

protected:
    void DoUpdate() override;
    void DoDraw(qz::graphics::CRenderer* renderer) override;

private:
    qz::StringA88 m_Name;
    std::unique_ptr<qz::misc::anim::CClip> m_Clip;
    bool m_Loaded = false;
};

} // namespace game
