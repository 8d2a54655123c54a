/*
 * Builds a progress bar from two child image widgets: a frame sized to the whole bar, and a
 * clipped progress image whose widget width is the bar width times the value. Every call that
 * changes the images, the value or the size ends in UpdateProgress, so both children stay in step
 * with m_Size and m_Value.
 */
#include "gui/progress_bar_widget.h"

#include <algorithm>
#include <cmath>

#include "core/settings_group.h"

namespace qz::gui {

CWidget* CreateProgressBarWidget()
{
    return new CProgressBarWidget();
}

CProgressBarWidget::CProgressBarWidget(const WidgetId& id, int layer, uint32_t broadcastMask)
    : CWidget(id, layer, broadcastMask),
      m_Frame(new CImageWidget(WidgetId(), WidgetId(), 0, 0)),
      m_Progress(new CImageWidget(WidgetId(), WidgetId(), 0, 0))
{
    AddWidget(m_Frame);
    AddWidget(m_Progress);
    // With clipping on, narrowing this widget hides the right part of the full-size progress image
    // rather than squeezing it.
    m_Progress->AddFlags(FlagClipDraw);
}

CProgressBarWidget::~CProgressBarWidget() = default;

void CProgressBarWidget::SetImages(const graphics::CImage& frame, const graphics::CImage& progress)
{
    m_Frame->SetImage(frame);
    m_Frame->GetImage().SetFlags(graphics::CImage::FlagBoxImage);
    m_Progress->SetImage(progress);
    m_Progress->GetImage().SetFlags(graphics::CImage::FlagBoxImage);
    UpdateProgress();
}

void CProgressBarWidget::SetValue(float value)
{
    // A value that is not a number shows nothing.
    m_Value = std::isnan(value) ? 0.f : std::clamp(value, 0.f, 1.f);
    UpdateProgress();
}

void CProgressBarWidget::SetSize(float w, float h)
{
    CWidget::SetSize(w, h);
    m_Frame->SetSize(w, h);
    UpdateProgress();
}

void CProgressBarWidget::UpdateProgress()
{
    m_Progress->SetSize(m_Size.x * m_Value, m_Size.y);
    // The image rect stays the full bar size, so at value 0.5 on a 200-wide bar the widget is 100
    // wide and shows the left half of the image.
    m_Progress->GetImage().SetRect(misc::Rect<float>(0.f, 0.f, m_Size.x, m_Size.y));
}

void CProgressBarWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates)
{
    SetImages(graphics::CImage(node.GetValue("frame").c_str()), graphics::CImage(node.GetValue("progress").c_str()));
    CWidget::Load(node, templates);
    const misc::Vector<int> texture = m_Progress->GetImage().GetTextureSize();
    misc::Vector<float> size = m_Size;
    // A size of about zero on either axis, as left by the settings, falls back to the progress
    // texture's size on that axis.
    if (std::fabs(size.x) < 0.001f)
        size.x = float(texture.x);
    if (std::fabs(size.y) < 0.001f)
        size.y = float(texture.y);
    SetSize(size.x, size.y);
}

} // namespace qz::gui
