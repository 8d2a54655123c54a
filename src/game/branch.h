#pragma once
#include <list>
#include <memory>

#include <boost/intrusive_ptr.hpp>

#include "gui/widget.h"

namespace qz::graphics {
class CImage;
class CSurface;
class CTexture;
}
namespace qz::gui {
class CImageWidget;
}

namespace game {

// The logo sequence: "branch/logo1.jpg" to "branch/logo5.jpg", those that exist, each centred in
// the design area for 4000 ms with a fade in and a fade out of 1000 ms; any click skips to the
// next. While it runs the renderer keeps the aspect as "logos_save_proportions" says.
class CBranch : public qz::gui::CWidget {
public:
    CBranch();
    ~CBranch() override;

    bool OnMouseDown(const qz::misc::Vector<int>& pos, int button, int modifiers, bool pass) override;
    void SetParentWidget(qz::gui::CBaseWidget* parent) override;

    bool IsFinished() const { return m_Finished; }
    size_t GetLogoCount() const { return m_Logos.size(); }
    qz::gui::CImageWidget* GetImageWidget() const { return m_ImageWidget.get(); }

protected:
    void DoDraw(qz::graphics::CRenderer* renderer) override;
    void DoUpdate() override;

private:
    struct Logo {
        int showTime = 4000;
        int fadeTime = 1000;
        qz::graphics::CSurface* surface = nullptr;
        std::unique_ptr<qz::graphics::CTexture> texture;
        std::unique_ptr<qz::graphics::CImage> image;
        ~Logo();
    };

    void AddLogo(const char* path);
    void ShowNextLogo();
    // The first logo goes; the next one shows in its place.
    void DropFirstLogo();
    void Finish();

    std::list<Logo> m_Logos;
    boost::intrusive_ptr<qz::gui::CImageWidget> m_ImageWidget;
    float m_StartTime = 0.f;
    bool m_Finished = false;
    bool m_SavedKeepAspect = true;
};

} // namespace game
