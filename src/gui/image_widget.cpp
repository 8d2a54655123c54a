/*
 * Places a single image in a widget. Every size, image or stretch change reruns ApplyStretch,
 * which rewrites the image's rectangle from the widget size. Drawing puts the image under the
 * children. Load takes the base description first, then the image texture, and fills a zero width
 * or height from the image.
 */
#include "gui/image_widget.h"

#include <algorithm>

#include "core/settings_group.h"

namespace qz::gui {

CWidget* CreateImageWidget()
{
    return new CImageWidget();
}

CImageWidget::CImageWidget(const WidgetId& imageId, const WidgetId& id, int layer, uint32_t broadcastMask)
    : CImageWidget(graphics::CImage(imageId.c_str()), id, layer, broadcastMask)
{
}

CImageWidget::CImageWidget(const graphics::CImage& image, const WidgetId& id, int layer, uint32_t broadcastMask)
    : CWidget(id, layer, broadcastMask), m_Image(image)
{
    AddFlags(FlagDisabled);
    SetSize(m_Image.GetRect().width, m_Image.GetRect().height);
}

CImageWidget::~CImageWidget() = default;

void CImageWidget::SetSize(float w, float h)
{
    CWidget::SetSize(w, h);
    ApplyStretch();
}

misc::Vector<float> CImageWidget::GetPreferredSize() const
{
    // Only the unstretched mode prefers the image's own size; the other modes take the base
    // widget's preference.
    if (m_StretchType == StretchNo)
        return {m_Image.GetRect().width, m_Image.GetRect().height};
    return CWidget::GetPreferredSize();
}

void CImageWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates)
{
    CWidget::Load(node, templates);
    m_Image.SetTexture(node.GetValue("image").c_str(), true);
    misc::Vector<float> size = m_Size;
    if (size.x == 0.f)
        size.x = m_Image.GetRect().width;
    if (size.y == 0.f)
        size.y = m_Image.GetRect().height;
    SetSize(size.x, size.y);
}

void CImageWidget::SetImage(const WidgetId& imageId)
{
    m_Image.SetTexture(imageId.c_str(), true);
    ApplyStretch();
}

void CImageWidget::SetImage(const graphics::CImage& image)
{
    m_Image = image;
    ApplyStretch();
}

void CImageWidget::SetStretchType(StretchType type)
{
    m_StretchType = type;
    ApplyStretch();
}

void CImageWidget::ApplyStretch()
{
    // The image's current rectangle is the last placement, so centred and proportional placements
    // stay put across resizes.
    const float W = m_Size.x, H = m_Size.y;
    const float iw = m_Image.GetRect().width, ih = m_Image.GetRect().height;
    auto centred = [&] { m_Image.SetRect(misc::Rect<float>((W - iw) / 2.f, (H - ih) / 2.f, iw, ih)); };
    auto proportional = [&] {
        // A zero side would divide by zero, so such an image is only centred.
        if (iw == 0.f || ih == 0.f)
            return centred();
        // k is the largest scale that fits both sides; example: widget 200x100 and image 50x50
        // give k = 2, a 100x100 rect at (50, 0).
        const float k = std::min(W / iw, H / ih);
        m_Image.SetRect(misc::Rect<float>((W - k * iw) / 2.f, (H - k * ih) / 2.f, k * iw, k * ih));
    };
    switch (m_StretchType) {
    case StretchNo: centred(); break;
    case StretchProportional: proportional(); break;
    // Shrinks proportionally only when the image overflows either side; otherwise it keeps its
    // size, centred.
    case StretchOnlyDecrease:
        if (W < iw || H < ih)
            proportional();
        else
            centred();
        break;
    // StretchMaximum and any other value stretch the image over the whole widget.
    default: m_Image.SetRect(misc::Rect<float>(0.f, 0.f, W, H)); break;
    }
}

void CImageWidget::DoDraw(graphics::CRenderer* renderer)
{
    // The image goes first so the children draw over it.
    m_Image.Draw(renderer);
    CWidget::DoDraw(renderer);
}

} // namespace qz::gui
