/*
 * Builds a framed box widget. FitFrame reruns on every size, stretch or hosted-widget change, so
 * the frame image always covers the widget's rectangle. Load reads the template's insets, the
 * frame texture and the stretch word. Drawing puts the children first, then the frame, then the
 * hosted widget clipped to the inset area.
 */
#include "gui/image_box_widget.h"

#include <cstring>

#include "core/settings_group.h"
#include "graphics/renderer.h"

namespace qz::gui {

namespace {

// Indexed by StretchTypes: entry i names mode i, so the order must match the enum.
const char* const kStretchNames[] = {"no", "fit", "width", "height", "fill"};

} // namespace

CWidget* CreateImageBoxWidget()
{
    return new CImageBoxWidget();
}

CImageBoxWidget::CImageBoxWidget(const WidgetId& imageId, const WidgetId& id, int layer, uint32_t broadcastMask)
    : CImageBoxWidget(graphics::CImage(imageId.c_str()), id, layer, broadcastMask)
{
}

CImageBoxWidget::CImageBoxWidget(const graphics::CImage& image, const WidgetId& id, int layer,
                                 uint32_t broadcastMask)
    : CWidget(id, layer, broadcastMask), m_FrameImage(image)
{
    m_FrameImage.SetFlags(graphics::CImage::FlagBoxImage);
    SetSize(m_FrameImage.GetRect().width, m_FrameImage.GetRect().height);
}

CImageBoxWidget::~CImageBoxWidget() = default;

void CImageBoxWidget::FitFrame()
{
    m_FrameImage.SetRect(misc::Rect<float>(0.f, 0.f, m_Size.x, m_Size.y));
}

void CImageBoxWidget::SetStretchType(int type)
{
    // Values outside 0..4 leave the current mode unchanged.
    if (type < 0 || type > StretchFill)
        return;
    m_StretchType = type;
    FitFrame();
}

void CImageBoxWidget::SetWidget(CBaseWidget* widget)
{
    m_Widget = widget;
    if (m_Widget) {
        const misc::Vector<float> size = m_Widget->GetSize();
        // The hosted widget is centred only by the sizes at this moment; a later SetSize of the
        // box refits the frame but does not move it. Example: box 200x100 and widget 50x20 give
        // offset (75, 40).
        m_Widget->SetOffset((m_Size.x - size.x) / 2.f, (m_Size.y - size.y) / 2.f);
    }
    FitFrame();
}

void CImageBoxWidget::SetSize(float w, float h)
{
    CWidget::SetSize(w, h);
    FitFrame();
}

bool CImageBoxWidget::OnMouseMove(const misc::Vector<int>&, int, bool)
{
    return true;
}

bool CImageBoxWidget::OnMouseDown(const misc::Vector<int>&, int, int, bool)
{
    if (m_Parent)
        m_Parent->OnChildAction("on_mouse_down", this);
    return true;
}

bool CImageBoxWidget::OnMouseWheel(const misc::Vector<int>&, int, int, bool)
{
    return true;
}

void CImageBoxWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates)
{
    const core::CSettingsGroup& style =
        templates.GetChildByAttribute("imagebox_template", "id", node.GetValue("imagebox_template"), false);
    SetInsets(ReadInsets(style.GetNamedChild("insets")));
    m_FrameImage.SetTexture(node.GetValue("frame_image").c_str(), true);
    m_FrameImage.SetFlags(graphics::CImage::FlagBoxImage);
    // Exactly the five words: any other spelling keeps the current mode.
    const std::string& stretch = node.GetValue("stretch");
    for (int i = 0; i <= StretchFill; ++i)
        if (stretch == kStretchNames[i])
            SetStretchType(i);
    // A zero width or height is taken from the frame image; example: size (0, 40) with a 64x32
    // frame becomes 64x40.
    misc::Vector<float> size = m_Size;
    if (size.x == 0.f)
        size.x = m_FrameImage.GetRect().width;
    if (size.y == 0.f)
        size.y = m_FrameImage.GetRect().height;
    SetSize(size.x, size.y);
    // The base loading runs only after the box has set its insets, frame and size.
    CWidget::Load(node, templates);
}

void CImageBoxWidget::DoDraw(graphics::CRenderer* renderer)
{
    // The children lie under the frame; the hosted widget inside it, clipped to the insets.
    CWidget::DoDraw(renderer);
    m_FrameImage.Draw(renderer);
    // The clip polygon is the widget rectangle shrunk by the insets, corners from top-left going
    // right and down; example: 100x50 with insets of 4 gives (4, 4) to (96, 46).
    const float W = m_Size.x, H = m_Size.y;
    misc::Poly<4> inner;
    inner.Points[0] = {m_Insets.left, m_Insets.top};
    inner.Points[1] = {W - m_Insets.right, m_Insets.top};
    inner.Points[2] = {W - m_Insets.right, H - m_Insets.bottom};
    inner.Points[3] = {m_Insets.left, H - m_Insets.bottom};
    renderer->SetClipPoly(inner);
    if (m_Widget)
        m_Widget->Draw(renderer);
}

void CImageBoxWidget::DoUpdate()
{
    // The hosted widget is not a child, so it gets its update here, after the base update.
    CWidget::DoUpdate();
    if (m_Widget)
        m_Widget->Update();
}

} // namespace qz::gui
