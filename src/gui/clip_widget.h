#pragma once
#include <cstdint>

#include "gui/widget.h"
#include "misc/anim/clip.h"

namespace qz::gui {

// Shows and runs an animation clip inside the widget tree; the clip starts from its beginning
// whenever the widget is attached to a parent. The widget's children are not drawn.
class CClipWidget : public CWidget {
public:
    explicit CClipWidget(const WidgetId& id = WidgetId(), int layer = 0, uint32_t broadcastMask = 0);
    ~CClipWidget() override;

    misc::anim::CClip& GetClip() { return m_Clip; }
    const misc::anim::CClip& GetClip() const { return m_Clip; }

    void SetSize(float w, float h) override;
    misc::Vector<float> GetPreferredSize() const override;
    void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;
    void SetParentWidget(CBaseWidget* parent) override;

protected:
    void DoDraw(graphics::CRenderer* renderer) override;
    void DoUpdate() override;

private:
    misc::anim::CClip m_Clip;
};

CWidget* CreateClipWidget();

} // namespace qz::gui
