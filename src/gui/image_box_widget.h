#pragma once
#include <cstdint>

#include <boost/intrusive_ptr.hpp>

#include "graphics/image.h"
#include "gui/widget.h"

namespace qz::gui {

// A framed box: one nine-part frame image over the whole widget and a hosted widget drawn inside
// the insets. It swallows every mouse move, press and wheel step over it; a press is reported to
// the parent as "on_mouse_down".
class CImageBoxWidget : public CWidget {
public:
    enum StretchTypes { StretchNo = 0, StretchFit = 1, StretchWidth = 2, StretchHeight = 3, StretchFill = 4 };

    explicit CImageBoxWidget(const WidgetId& imageId = WidgetId(), const WidgetId& id = WidgetId(), int layer = 0,
                             uint32_t broadcastMask = 0);
    CImageBoxWidget(const graphics::CImage& image, const WidgetId& id, int layer, uint32_t broadcastMask);
    ~CImageBoxWidget() override;

    void SetStretchType(int type);
    int GetStretchType() const { return m_StretchType; }
    // The box keeps a counted reference to the hosted widget, which is not one of its children.
    void SetWidget(CBaseWidget* widget);
    CBaseWidget* GetHostedWidget() const { return m_Widget.get(); }
    graphics::CImage& GetFrameImage() { return m_FrameImage; }
    const graphics::CImage& GetFrameImage() const { return m_FrameImage; }

    void SetSize(float w, float h) override;
    bool OnMouseMove(const misc::Vector<int>& pos, int modifiers, bool pass) override;
    bool OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass) override;
    bool OnMouseWheel(const misc::Vector<int>& pos, int steps, int modifiers, bool pass) override;
    void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;

protected:
    void DoDraw(graphics::CRenderer* renderer) override;
    void DoUpdate() override;

private:
    void FitFrame();

    graphics::CImage m_FrameImage;
    boost::intrusive_ptr<CBaseWidget> m_Widget;
    int m_StretchType = StretchFit;
};

CWidget* CreateImageBoxWidget();

} // namespace qz::gui
