#pragma once
#include "graphics/image.h"
#include "gui/widget.h"

namespace qz::gui {

// One image placed in the widget's rectangle by a stretch type. Created disabled: it takes no
// input and gets no update of its own until a description or a script clears the flag.
class CImageWidget : public CWidget {
public:
    enum StretchType : int { StretchMaximum = 0, StretchProportional = 1, StretchOnlyDecrease = 2, StretchNo = 3 };

    explicit CImageWidget(const WidgetId& imageId = WidgetId(), const WidgetId& id = WidgetId(), int layer = 0,
                          uint32_t broadcastMask = 0);
    CImageWidget(const graphics::CImage& image, const WidgetId& id, int layer, uint32_t broadcastMask);
    ~CImageWidget() override;

    void SetSize(float w, float h) override;
    misc::Vector<float> GetPreferredSize() const override;
    void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;

    void SetImage(const WidgetId& imageId);
    void SetImage(const graphics::CImage& image);
    graphics::CImage& GetImage() { return m_Image; }
    const graphics::CImage& GetImage() const { return m_Image; }
    void SetStretchType(StretchType type);
    int GetStretchType() const { return m_StretchType; }

protected:
    void DoDraw(graphics::CRenderer* renderer) override;
    void ApplyStretch();

    graphics::CImage m_Image;
    int m_StretchType = StretchMaximum;
};

CWidget* CreateImageWidget();

} // namespace qz::gui
