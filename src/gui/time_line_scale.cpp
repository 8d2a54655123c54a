/*
 * Draws and drives the timeline's time axis. In Load the scale bar builds a drawer and a thumb. On
 * each update it keeps the thumb over the timeline's current frame, and whenever its own offset
 * changes it tells the drawer which frames are visible. Pressing the bar or the thumb starts a
 * drag: each passed pointer move turns the x position into a clamped frame and sets it as the
 * timeline's current frame with notification, and a passed release ends the drag. The bar and
 * drawer read frame rate, step and font from the timeline and skip that work once detached from
 * it.
 */
#include "gui/time_line_scale.h"

#include <algorithm>
#include <cmath>

#include "core/settings_group.h"
#include "graphics/font.h"
#include "graphics/renderer.h"
#include "misc/math.h"

namespace qz::gui {

namespace {

using CScaleBarWidget = CTimeLineWidget::CScaleBarWidget;
using CScaleDrawerWidget = CTimeLineWidget::CScaleDrawerWidget;

// Removing both flags makes a child visible and able to take input.
constexpr uint32_t kShowFlags = CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled;
const graphics::Color kWhite(255, 255, 255, 255);
const graphics::Color kNoColor(0, 0, 0, 0);

// Zero-pads to two characters below 10: 7 gives "07", 42 gives "42".
std::u16string TwoDigits(int value)
{
    const std::string digits = std::to_string(value);
    std::u16string text(digits.begin(), digits.end());
    return value < 10 ? u"0" + text : text;
}

} // namespace

CThumbWidget::CThumbWidget(const graphics::CImage& image) : CImageWidget(image, "thumb", 0, 0) {}

// Centres the thumb on x: with a 10-pixel-wide image, x = 100 puts its left edge at 95.
void CThumbWidget::SetOffset(float x, float y)
{
    CImageWidget::SetOffset(x - m_Size.x / 2.f, y);
}

// Any press tells the parent, which starts its drag, and is always consumed.
bool CThumbWidget::OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass)
{
    if (m_Parent)
        m_Parent->OnChildAction("selected", this);
    return true;
}

CScaleBarWidget::CScaleBarWidget(CTimeLineWidget* timeLine, const WidgetId& imageId)
    : CImageWidget(imageId, "scale_bar", 0, BroadcastOnMouseMove | BroadcastOnMouseUp), m_TimeLine(timeLine)
{
}

CScaleDrawerWidget* CScaleBarWidget::GetDrawer() const
{
    return dynamic_cast<CScaleDrawerWidget*>(GetWidget("drawer", false).get());
}

void CScaleBarWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates)
{
    // The drawer and thumb start at the timeline's scale offset, which is the x of frame 0.
    const float offset = m_TimeLine ? m_TimeLine->GetScaleOffset() : 0.f;
    boost::intrusive_ptr<CScaleDrawerWidget> drawer(new CScaleDrawerWidget(m_TimeLine));
    drawer->SetSize(m_Size.x - offset, m_Size.y);
    drawer->SetOffset(offset, 0.f);
    AddWidget(drawer);
    // The thumb's picture comes from the node's "thumb_image" value; it is shown and enabled
    // before being added.
    m_Thumb = new CThumbWidget(graphics::CImage(node.GetValue("thumb_image").c_str()));
    m_Thumb->SetOffset(offset, 0.f);
    m_Thumb->RemFlags(kShowFlags);
    AddWidget(m_Thumb);
}

void CScaleBarWidget::SetSize(float w, float h)
{
    CImageWidget::SetSize(w, h);
    if (const boost::intrusive_ptr<CWidget> drawer = GetWidget("drawer", false))
        drawer->SetSize(w, h);
}

void CScaleBarWidget::SetOffset(float x, float y)
{
    CImageWidget::SetOffset(x, y);
    // Scrolling moves the bar, so the drawer's visible frame range is recomputed on every offset
    // change.
    UpdateDrawerRange();
}

void CScaleBarWidget::DoUpdate()
{
    CImageWidget::DoUpdate();
    // Each update puts the thumb over the current frame, so frame changes made anywhere show up
    // here.
    if (m_Thumb && m_TimeLine)
        m_Thumb->SetOffset(m_TimeLine->GetPosByFrame(m_TimeLine->GetCurrentFrame()), 0.f);
}

void CScaleBarWidget::OnChildAction(const char* name, CWidget* sender)
{
    // Only a press on the thumb starts a drag; selected events from other children are ignored.
    if (sender && IsEventName(name, "selected") && sender->GetId() == WidgetId("thumb"))
        m_Dragging = true;
}

void CScaleBarWidget::Scrub(const misc::Vector<int>& pos)
{
    if (!m_TimeLine)
        return;
    // [0, total - 1], and frame 0 for an empty axis.
    const int f = std::max(0, std::min(m_TimeLine->GetFrameByPos(float(pos.x)), m_TimeLine->GetTotalFrames() - 1));
    // With 100 frames, a position past the end gives 99, which becomes the current frame and
    // notifies the timeline's parent.
    m_TimeLine->SetCurrentFrame(f, true);
}

bool CScaleBarWidget::OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass)
{
    // Scrub's notification can reach code that drops this bar, and the hold keeps it alive until
    // return. An object with no references yet is not held, since releasing the hold would delete
    // it.
    const boost::intrusive_ptr<CScaleBarWidget> hold(GetRefCount() > 0 ? this : nullptr);
    CImageWidget::OnMouseDown(pos, button, modifiers, pass);
    Scrub(pos);
    m_Dragging = true;
    return true;
}

bool CScaleBarWidget::OnMouseMove(const misc::Vector<int>& pos, int modifiers, bool pass)
{
    // Only calls with pass set move the drag.
    if (!pass)
        return false;
    const boost::intrusive_ptr<CScaleBarWidget> hold(GetRefCount() > 0 ? this : nullptr);
    if (m_Dragging)
        Scrub(pos);
    return CImageWidget::OnMouseMove(pos, modifiers, pass);
}

bool CScaleBarWidget::OnMouseUp(const misc::Vector<int>& pos, int button, int modifiers, bool pass)
{
    if (!pass)
        return false;
    // Any passed release ends the drag, whether it began on the bar or on the thumb.
    m_Dragging = false;
    return CImageWidget::OnMouseUp(pos, button, modifiers, pass);
}

void CScaleBarWidget::UpdateDrawerRange()
{
    const boost::intrusive_ptr<CScaleDrawerWidget> drawer = GetDrawer();
    if (!drawer || !m_TimeLine)
        return;
    const CWidget* panel = m_TimeLine->GetPanelScale();
    const float Sx = panel ? panel->GetOffset().x : 0.f, Sw = panel ? panel->GetSize().x : 0.f;
    const float O = m_TimeLine->GetScaleOffset(), step = m_TimeLine->GetStepLine(), bx = m_Offset.x;
    // A is the bar width left after the panel's x and the scale offset. left is how far the bar is
    // scrolled past them, in pixels, and extra is the part of the scroll that lies within them.
    const float A = m_Size.x - Sx - O;
    const float left = misc::Clamp(-bx - Sx - O, 0.f, A);
    const float extra = misc::Clamp(-bx, 0.f, Sx + O);
    const float h = left / step;
    // First whole frame at or right of the scrolled edge, allowing 0.001 for float error: step 5
    // and left 23 give h 4.6 and first 5, and left 25 gives 5.
    const float first = std::fabs(std::trunc(h) - h) < 0.001f ? h : std::trunc(h) + 1.f;
    // Last is first plus the frames fitting in the panel width plus extra: a 200-pixel panel at
    // step 5 with extra 0 gives frames 5 to 45.
    drawer->SetRange(misc::TruncateToInt(first), misc::TruncateToInt(first + (Sw + extra) / step));
}

CScaleDrawerWidget::CScaleDrawerWidget(CTimeLineWidget* timeLine) : CWidget("drawer", 0, 0), m_TimeLine(timeLine) {}

int CScaleDrawerWidget::LabelStep(int labelWidth, int framesPerSecond, float stepLine)
{
    // Pixels per second, at least 1. A 30-px label at 10 fps and step 5 gives 50 px a second, so
    // 30/50+1 = 1 second, 10 frames; a 120-px label gives 3 seconds, 30 frames.
    const int pps = std::max(1, misc::TruncateToInt(float(framesPerSecond) * stepLine));
    return (labelWidth / pps + 1) * std::max(1, framesPerSecond);
}

std::u16string CScaleDrawerWidget::LabelText(float seconds)
{
    // 125 seconds give minutes 2 and seconds 5, which is "02:05".
    const int minutes = misc::TruncateToInt(seconds / 60.f);
    const int wholeSeconds = misc::TruncateToInt(seconds) % 60;
    return TwoDigits(minutes) + u":" + TwoDigits(wholeSeconds);
}

void CScaleDrawerWidget::DoDraw(graphics::CRenderer* renderer)
{
    if (!m_TimeLine)
        return;
    const graphics::CFont* font = m_TimeLine->GetFont();
    const int fps = m_TimeLine->GetFramesPerSecond();
    const float step = m_TimeLine->GetStepLine(), h = m_Size.y;
    const int labelWidth = font ? font->GetStringWidth(u"00:00") : 0;
    const int labelStep = LabelStep(labelWidth, fps, step);
    // Starts a label's width earlier, in frames, so that a label centred left of the view whose
    // text reaches into it is still drawn; its tick is skipped below.
    const int start = m_FirstFrame - labelWidth / std::max(1, misc::TruncateToInt(step));
    // Frames stop before the timeline's total, so the last drawn frame is total - 1.
    const int end = std::min(m_LastFrame, m_TimeLine->GetTotalFrames());
    for (int f = start; f < end; ++f) {
        const float x = float(f) * step;
        // Label frames get a half-height tick and a centred "mm:ss" text below it; other visible
        // frames get a third-height tick.
        if (f % labelStep == 0) {
            if (f >= m_FirstFrame)
                renderer->RenderLine({x, 0.f}, {x, h / 2.f}, kWhite);
            if (font) {
                const std::u16string text = LabelText(float(f) / float(fps));
                renderer->RenderString(font, text, x - float(font->GetStringWidth(text)) / 2.f, h / 2.f, -1, -1, 1.f,
                                       kWhite, kNoColor);
            }
        } else if (f >= m_FirstFrame) {
            renderer->RenderLine({x, 0.f}, {x, h / 3.f}, kWhite);
        }
    }
}

} // namespace qz::gui
