/*
 * Builds and drives a scroll bar from four children laid end to end along one axis: a track image,
 * a thumb button between two arrow buttons. The constructor or Load makes the children and calls
 * LayOutChildren. The setters keep max at least 1, page in [1, max], and SetValue keeps the value
 * in [0, max - page]. UpdateThumbSize and UpdateThumbPos turn those numbers into the thumb's
 * length and start on the track. The mouse handlers let the children react first, then turn track
 * clicks, thumb drags, arrow clicks and wheel steps into SetValue calls, and each SetValue reports
 * "value_changed" to the parent.
 */
#include "gui/scroll_widget.h"

#include <algorithm>
#include <cmath>

#include "core/settings_group.h"
#include "gui/button_widget.h"
#include "gui/image_widget.h"
#include "gui/label_widget.h"
#include "gui/widget_sound.h"
#include "misc/poly.h"

namespace qz::gui {

namespace {

bool IsPressed(const CButtonWidget* button)
{
    return button && button->GetButtonState() == CButtonWidget::StatePressed;
}

misc::Vector<float> PreferredOf(const CWidget* w)
{
    return w ? w->GetPreferredSize() : misc::Vector<float>();
}

misc::Vector<float> SizeOf(const CWidget* w)
{
    return w ? w->GetSize() : misc::Vector<float>();
}

boost::intrusive_ptr<CButtonWidget> MakeButton(const graphics::CImage& image)
{
    return new CButtonWidget(image, nullptr, WidgetId(), 0, 0);
}

} // namespace

CWidget* CreateScrollWidget()
{
    return new CScrollWidget(graphics::CImage(), graphics::CImage(), graphics::CImage(), graphics::CImage(), true,
                             WidgetId(), 0, 0);
}

CScrollWidget::CScrollWidget(const graphics::CImage& back, const graphics::CImage& thumb, const graphics::CImage& top,
                             const graphics::CImage& bottom, bool vertical, const WidgetId& id, int layer,
                             uint32_t broadcastMask)
    : CWidget(id, layer, broadcastMask | BroadcastOnMouseMove | BroadcastOnMouseUp), m_Vertical(vertical)
{
    m_Thumb = MakeButton(thumb);
    m_TopButton = MakeButton(top);
    m_BottomButton = MakeButton(bottom);
    m_Back = new CImageWidget(back, WidgetId(), 0, 0);
    // The track length L is the longer of the track image and the thumb along the axis, so the
    // thumb fits. For example, vertical with 16x16 buttons, a 12x80 track and a 12x20 thumb gives
    // a 16x112 bar with an 80-long track.
    const misc::Vector<float> T = m_TopButton->GetSize(), B = m_BottomButton->GetSize(), P = m_Back->GetSize();
    const float L = std::max(Along(P), Along(m_Thumb->GetSize()));
    if (m_Vertical)
        SetSize(std::max({T.x, B.x, P.x}), T.y + L + B.y);
    else
        SetSize(T.x + L + B.x, std::max({T.y, B.y, P.y}));
    // SetSize above already ran UpdateThumbSize against the track's unlaid-out size; it runs again
    // once the track has its length.
    LayOutChildren(L);
    UpdateThumbSize();
}

CScrollWidget::~CScrollWidget()
{
    m_Back = nullptr;
    m_BottomButton = nullptr;
    m_TopButton = nullptr;
    m_Thumb = nullptr;
}

float CScrollWidget::TrackLength() const
{
    return m_Back ? Along(m_Back->GetSize()) : 0.f;
}

void CScrollWidget::LayOutChildren(float L)
{
    const float W = m_Size.x, H = m_Size.y;
    const misc::Vector<float> T = SizeOf(m_TopButton.get()), B = SizeOf(m_BottomButton.get());
    const misc::Vector<float> M = SizeOf(m_Thumb.get());
    graphics::CImage& image = m_Back->GetImage();
    image.SetFlags(image.GetFlags() | graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest);
    // The track stretches with the bar along its axis and the bottom button follows the far edge;
    // every child is centred across the bar.
    if (m_Vertical) {
        m_Back->SetAnchors(AnchorTop | AnchorBottom);
        m_Back->SetOffset(0.f, T.y);
        m_Back->SetSize(W, L);
        m_Thumb->SetAnchors(AnchorTop);
        m_Thumb->SetOffset((W - M.x) / 2.f, T.y);
        m_TopButton->SetAnchors(AnchorTop);
        m_TopButton->SetOffset((W - T.x) / 2.f, 0.f);
        m_BottomButton->SetAnchors(AnchorBottom);
        m_BottomButton->SetOffset((W - B.x) / 2.f, T.y + L);
    } else {
        m_Back->SetAnchors(AnchorLeft | AnchorRight);
        m_Back->SetOffset(T.x, 0.f);
        m_Back->SetSize(L, H);
        m_Thumb->SetAnchors(AnchorLeft);
        m_Thumb->SetOffset(T.x, (H - M.y) / 2.f);
        m_TopButton->SetAnchors(AnchorLeft);
        m_TopButton->SetOffset(0.f, (H - T.y) / 2.f);
        m_BottomButton->SetAnchors(AnchorRight);
        m_BottomButton->SetOffset(T.x + L, (H - B.y) / 2.f);
    }
    // Load removes the previous four children before calling this again, so each is added only
    // once.
    AddWidget(m_Back);
    AddWidget(m_Thumb);
    AddWidget(m_TopButton);
    AddWidget(m_BottomButton);
}

void CScrollWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates)
{
    // The old children are removed and purged before the template's ones are made, so no stale
    // button or track stays among the children.
    for (CWidget* old : {static_cast<CWidget*>(m_Back.get()), static_cast<CWidget*>(m_Thumb.get()),
                         static_cast<CWidget*>(m_TopButton.get()), static_cast<CWidget*>(m_BottomButton.get())})
        RemoveWidget(old);
    PurgeDeadWidgets();
    const core::CSettingsGroup& style =
        templates.GetChildByAttribute("scroll_template", "id", node.GetValue("scroll_template"), false);
    ReadWidgetSound(style, "sound_on_drag_and_drop", m_SoundOnDragAndDrop);
    ReadWidgetSound(style, "sound_on_button_press", m_SoundOnButtonPress);
    ReadWidgetSound(style, "sound_on_set_value", m_SoundOnSetValue);
    style.ReadValue("vertical", m_Vertical);
    m_Thumb = MakeButton(graphics::CImage(style.GetValue("thumb_image").c_str()));
    m_Back = new CImageWidget(WidgetId(style.GetValue("back_image").c_str()), WidgetId(), 0, 0);
    m_TopButton = MakeButton(graphics::CImage(style.GetValue("top_image").c_str()));
    m_BottomButton = MakeButton(graphics::CImage(style.GetValue("bottom_image").c_str()));
    // SetSize keeps a cross size that is already nonzero, so in that case only the along-axis part
    // of the preferred size takes effect.
    const misc::Vector<float> preferred = GetPreferredSize();
    SetSize(preferred.x, preferred.y);
    // The track gets whatever length is left between the two buttons.
    const float L = Along(m_Size) - Along(m_TopButton->GetSize()) - Along(m_BottomButton->GetSize());
    LayOutChildren(L);
    // Max is set before page, and page before value, because each setter clamps against the one
    // before it: with max 100 and page 10, a loaded value of 95 becomes 90.
    SetMaxValue(node.GetValue<float>("max_value"));
    SetPageSize(node.GetValue<float>("page_size"));
    SetValue(node.GetValue<float>("value"));
    // A missing wheel or button key keeps the default of 1.
    float wheel = 1.f, step = 1.f;
    node.ReadValue("mouse_wheel_k", wheel);
    node.ReadValue("button_value", step);
    SetMouseWheelK(wheel);
    SetButtonValue(step);
    CWidget::Load(node, templates);
}

misc::Vector<float> CScrollWidget::GetPreferredSize() const
{
    const misc::Vector<float> T = PreferredOf(m_TopButton.get()), B = PreferredOf(m_BottomButton.get());
    const misc::Vector<float> M = PreferredOf(m_Thumb.get());
    const misc::Vector<int> t = m_Back ? m_Back->GetImage().GetTextureSize() : misc::Vector<int>();
    const misc::Vector<float> P(float(t.x), float(t.y));
    // Vertical example: 16x16 buttons, a 12x100 track texture and a 12x20 thumb give 16 wide by 16
    // + 16 + 100 = 132 tall.
    if (m_Vertical)
        return {std::max({T.x, B.x, P.x}), T.y + B.y + std::max(P.y, M.y)};
    return {T.x + B.x + std::max(P.x, M.x), std::max({T.y, B.y, P.y})};
}

void CScrollWidget::SetSize(float w, float h)
{
    // The cross size is fixed once it is set.
    if (m_Vertical && m_Size.x != 0.f)
        w = m_Size.x;
    else if (!m_Vertical && m_Size.y != 0.f)
        h = m_Size.y;
    CWidget::SetSize(w, h);
    UpdateThumbSize();
}

void CScrollWidget::SetValue(float value)
{
    // The lower bound is applied first, then the upper one, so with max 100 and page 10, -5
    // becomes 0 and 95 becomes 90. The report happens even when the value doesn't change.
    if (value < 0.f)
        value = 0.f;
    if (value > m_MaxValue - m_PageSize)
        value = m_MaxValue - m_PageSize;
    m_Value = value;
    UpdateThumbPos();
    OnValueChanged();
}

void CScrollWidget::SetMaxValue(float value)
{
    // Max never drops below 1, so every division by it stays defined. For example, value 30 of max
    // 100 becomes 15 when max is set to 50.
    if (value < 1.f)
        value = 1.f;
    // The value keeps its proportion of the range; it is neither clamped nor reported.
    m_Value *= value / m_MaxValue;
    m_MaxValue = value;
    // The page can't be larger than the range; SetPageSize recomputes the thumb, and
    // UpdateThumbSize runs again below.
    if (m_MaxValue < m_PageSize)
        SetPageSize(m_MaxValue);
    UpdateThumbSize();
}

void CScrollWidget::SetPageSize(float value)
{
    // Clamping to [1, max] keeps page at most max, so SetValue's upper bound is never below 0.
    if (value < 1.f)
        value = 1.f;
    if (value > m_MaxValue)
        value = m_MaxValue;
    m_PageSize = value;
    UpdateThumbSize();
}

void CScrollWidget::OnValueChanged()
{
    if (m_Parent)
        m_Parent->OnChildAction("value_changed", this);
}

void CScrollWidget::UpdateThumbSize()
{
    if (!m_Thumb || !m_Back)
        return;
    // The thumb's length is the track's share shown by one page, rounded up: track 100, page 10
    // and max 30 give ceil(33.3) = 34.
    const float length = std::ceil(TrackLength() * m_PageSize / m_MaxValue);
    const misc::Vector<float> size = m_Thumb->GetSize();
    if (m_Vertical)
        m_Thumb->SetSize(size.x, length);
    else
        m_Thumb->SetSize(length, size.y);
    UpdateThumbPos();
}

void CScrollWidget::UpdateThumbPos()
{
    if (!m_Thumb || !m_Back)
        return;
    // The thumb starts at the track start plus the value's share of the track: a track at 16 that
    // is 100 long, value 15 and max 30 give 66.
    const float at = Along(m_Back->GetOffset()) + TrackLength() * m_Value / m_MaxValue;
    const misc::Vector<float> offset = m_Thumb->GetOffset();
    if (m_Vertical)
        m_Thumb->SetOffset(offset.x, at);
    else
        m_Thumb->SetOffset(at, offset.y);
}

bool CScrollWidget::IsOnTrack(const misc::Vector<int>& pos) const
{
    return m_Back && misc::IsContains(m_Back->GetPoly(), pos);
}

bool CScrollWidget::OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass)
{
    // A reference is held only when the bar is already counted; taking one at count 0 would delete
    // the bar when it is released at the end of this call.
    const boost::intrusive_ptr<CScrollWidget> hold(GetRefCount() > 0 ? this : nullptr);
    // Read before the base handler runs, so a press that starts a drag can be told from a press
    // already held.
    const bool thumbWasPressed = IsPressed(m_Thumb.get());
    if (!CWidget::OnMouseDown(pos, button, modifiers, pass)) {
        // No child took the press. A click on the bare track moves one page toward the click:
        // forward when the click is at or past the thumb's start, back otherwise.
        if (!IsOnTrack(pos))
            return false;
        PlayWidgetSound(m_SoundOnSetValue);
        const float d = m_Thumb && Along(m_Thumb->GetOffset()) <= Along(misc::Vector<float>(pos)) ? 1.f : -1.f;
        SetValue(m_Value + d * m_PageSize);
        return true;
    }
    if (!thumbWasPressed && IsPressed(m_Thumb.get())) {
        PlayWidgetSound(m_SoundOnDragAndDrop);
        // The grip point inside the thumb, kept so the thumb doesn't jump under the pointer when
        // the drag starts.
        m_DragOffset = Along(misc::Vector<float>(pos)) - Along(m_Thumb->GetOffset());
    }
    return true;
}

bool CScrollWidget::OnMouseMove(const misc::Vector<int>& pos, int modifiers, bool pass)
{
    // Same reference guard as in OnMouseDown.
    const boost::intrusive_ptr<CScrollWidget> hold(GetRefCount() > 0 ? this : nullptr);
    CWidget::OnMouseMove(pos, modifiers, pass);
    if (!IsPressed(m_Thumb.get()))
        return false;
    // How far the thumb can travel. When the thumb fills the track there is nothing to drag, and
    // the division below is skipped.
    const float free = TrackLength() - Along(m_Thumb->GetSize());
    if (std::fabs(free) < 0.01f)
        return false;
    const float along = Along(misc::Vector<float>(pos));
    // Maps the thumb's start within the free run onto [0, max - page]. For example, track at 16,
    // thumb 34, free 66, max 30, page 10, pointer at 60 with grip 5 gives (60 - 5 - 16) * 20 / 66,
    // about 11.8.
    SetValue(((along - m_DragOffset) - Along(m_Back->GetOffset())) * (m_MaxValue - m_PageSize) / free);
    return true;
}

bool CScrollWidget::OnMouseUp(const misc::Vector<int>& pos, int button, int modifiers, bool pass)
{
    const boost::intrusive_ptr<CScrollWidget> hold(GetRefCount() > 0 ? this : nullptr);
    // Press states are read before the base handler runs. A button that was pressed and no longer
    // is counts as clicked, and the top button takes precedence over the bottom one and the thumb.
    const bool topWas = IsPressed(m_TopButton.get()), bottomWas = IsPressed(m_BottomButton.get());
    const bool thumbWas = IsPressed(m_Thumb.get());
    if (!CWidget::OnMouseUp(pos, button, modifiers, pass))
        return false;
    if (topWas && !IsPressed(m_TopButton.get())) {
        PlayWidgetSound(m_SoundOnButtonPress);
        SetValue(m_Value - m_ButtonValue);
    } else if (bottomWas && !IsPressed(m_BottomButton.get())) {
        PlayWidgetSound(m_SoundOnButtonPress);
        SetValue(m_Value + m_ButtonValue);
    } else if (thumbWas && !IsPressed(m_Thumb.get())) {
        PlayWidgetSound(m_SoundOnDragAndDrop);
    }
    return true;
}

bool CScrollWidget::OnMouseWheel(const misc::Vector<int>& pos, int steps, int modifiers, bool pass)
{
    const boost::intrusive_ptr<CScrollWidget> hold(GetRefCount() > 0 ? this : nullptr);
    if (!CWidget::OnMouseWheel(pos, steps, modifiers, pass))
        SetValue(m_Value - float(steps) * m_MouseWheelK);
    return true;
}

void CScrollWidget::DoDraw(graphics::CRenderer* renderer)
{
    CWidget::DoDraw(renderer);
}

} // namespace qz::gui
