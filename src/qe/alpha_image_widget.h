#pragma once
#include <cstdint>

#include "gui/image_widget.h"

namespace qe {

// An image widget whose mouse area is the visible shape of its picture: presses and releases over
// opaque pixels are taken, those over fully transparent ones pass on to whatever lies beneath.
class CAlphaImageWidget : public qz::gui::CImageWidget {
public:
    explicit CAlphaImageWidget(const qz::gui::WidgetId& imageName = qz::gui::WidgetId(),
                               const qz::gui::WidgetId& id = qz::gui::WidgetId(), int layer = 0,
                               uint32_t broadcastMask = 0);
    CAlphaImageWidget(const qz::graphics::CImage& image, const qz::gui::WidgetId& id, int layer,
                      uint32_t broadcastMask);
    ~CAlphaImageWidget() override;

    // Whether the pixel at a point in the widget's own coordinates, taken directly as a pixel of
    // the image's current frame, has an alpha of at least 1. A point outside the frame, or a
    // widget without a texture, is never opaque.
    bool IsOpaque(const qz::misc::Vector<int>& pos) const;

    bool OnMouseMove(const qz::misc::Vector<int>& pos, int modifiers, bool pass) override;
    bool OnMouseDown(const qz::misc::Vector<int>& pos, int button, int modifiers, bool pass) override;
    bool OnMouseUp(const qz::misc::Vector<int>& pos, int button, int modifiers, bool pass) override;
    void Load(const qz::core::CSettingsGroup& node, const qz::core::CSettingsGroup& templates) override;
};

qz::gui::CWidget* CreateAlphaImageWidget();

} // namespace qe
