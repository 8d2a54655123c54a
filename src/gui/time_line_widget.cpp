/*
 * Runs a timeline editor. Load reads the frame rate, step, length and images from settings,
 * requires five named child panels, and builds two scroll bars, the scale bar and the containers
 * for animation bars and their labels. Frames map to pixels by a fixed step plus a scale offset,
 * and to milliseconds through the frame rate; scroll values drive the offsets of the scale bar and
 * both containers. Child events are relayed to the parent. A key point pressed with Ctrl collects
 * a group of later key points that follow it whenever it changes, and the destructor detaches
 * every part that may outlive the timeline.
 */
#include "gui/time_line_widget.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/settings_group.h"
#include "diag/log.h"
#include "graphics/font_manager.h"
#include "gui/image_widget.h"
#include "gui/label_widget.h"
#include "gui/scroll_widget.h"
#include "gui/time_line_bar.h"
#include "gui/time_line_scale.h"
#include "misc/float_matrix.h"
#include "misc/math.h"

namespace qz::gui {

namespace {

constexpr uint32_t kShowFlags = CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled;
// Returned by reference for unknown keys, so it lives for the whole program.
const std::string kNoImage;

// The time axis divides by both: below one frame a second or one pixel a frame it has no scale.
int SaneFramesPerSecond(int fps)
{
    // Zero and negative rates are logged and replaced by 20.
    if (fps >= 1)
        return fps;
    diag::CLog::Instance().Write("gui", diag::LogWarning, "CTimeLineWidget: %d frames per second taken as 20", fps);
    return 20;
}

float SaneStepLine(float step)
{
    if (step >= 1.f)
        return step;
    diag::CLog::Instance().Write("gui", diag::LogWarning, "CTimeLineWidget: step_line %g taken as 1", double(step));
    return 1.f;
}

// Frame and time products of large values saturate instead of overflowing.
int Saturated(int64_t value)
{
    // Callers form the product in int64_t, so it cannot overflow before this clamp to the int
    // range.
    return int(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

CWidget* CreateTimeLineWidget()
{
    // Empty until Load: no frames, 10 fps and 5 pixels per frame.
    return new CTimeLineWidget(WidgetId(), 0, 10, 5.f);
}

// Both divisors are sanitized here as well as in Load, so FrameToTime and GetFrameByPos never
// divide by zero.
CTimeLineWidget::CTimeLineWidget(const WidgetId& id, int totalFrames, int framesPerSecond, float stepLine)
    : CWidget(id, 0, BroadcastOnMouseMove | BroadcastOnMouseUp), m_TotalFrames(totalFrames),
      m_FramesPerSecond(SaneFramesPerSecond(framesPerSecond)), m_StepLine(SaneStepLine(stepLine))
{
}

CTimeLineWidget::~CTimeLineWidget()
{
    // Bars and the scale may be held elsewhere (by scripts): they must not call a gone timeline.
    for (auto& [bar, label] : m_AnimationBars)
        bar->DetachTimeLine();
    if (m_ScaleBar) {
        m_ScaleBar->DetachTimeLine();
        if (CScaleDrawerWidget* drawer = m_ScaleBar->GetDrawer())
            drawer->DetachTimeLine();
    }
}

void CTimeLineWidget::SetCurrentFrame(int frame, bool notify)
{
    // The frame is stored unclamped; the scale bar clamps before it calls.
    m_CurrentFrame = frame;
    if (notify)
        SendToParent("value_changed");
}

int CTimeLineWidget::FrameToTime(int frame) const
{
    // Milliseconds per frame are truncated to a whole number first: at 30 fps a frame counts 33
    // ms, so frame 30 gives 990.
    return Saturated(int64_t(frame) * (1000 / m_FramesPerSecond));
}

int CTimeLineWidget::TimeToFrame(int ms) const
{
    // Multiplies before dividing: 1000 ms at 30 fps give 30 frames, and 50 ms give 1.
    return Saturated(int64_t(ms) * m_FramesPerSecond / 1000);
}

int CTimeLineWidget::GetFrameByPos(float x) const
{
    // Inverse of GetPosByFrame: scale offset 20 and step 5 map x = 37 to 3.4, which TruncateToInt
    // turns into frame 3.
    return misc::TruncateToInt((x - m_ScaleOffset) / m_StepLine);
}

float CTimeLineWidget::GetPosByFrame(int frame) const
{
    return float(frame) * m_StepLine + m_ScaleOffset;
}

float CTimeLineWidget::ContentWidth() const
{
    // Width of all frames plus the space before frame 0: 100 frames at 5 px with offset 20 give
    // 520.
    return float(m_TotalFrames) * m_StepLine + m_ScaleOffset;
}

float CTimeLineWidget::ContentHeight() const
{
    // Takes every bar to be as tall as the first.
    return m_AnimationBars.empty() ? 0.f : float(m_AnimationBars.size()) * m_AnimationBars.front().first->GetSize().y;
}

CScrollWidget* CTimeLineWidget::GetScroll(bool vertical) const
{
    return vertical ? m_VerticalScroll.get() : m_HorizontalScroll.get();
}

const std::string& CTimeLineWidget::GetImageId(const std::string& key) const
{
    const auto it = m_Images.find(key);
    return it == m_Images.end() ? kNoImage : it->second;
}

void CTimeLineWidget::SetScrollValue(bool vertical, float value)
{
    // Before Load there is no scroll bar, and the call does nothing.
    if (const boost::intrusive_ptr<CScrollWidget> bar = vertical ? m_VerticalScroll : m_HorizontalScroll)
        bar->SetValue(value);
}

float CTimeLineWidget::GetScrollValue(bool vertical) const
{
    const CScrollWidget* bar = GetScroll(vertical);
    return bar ? bar->GetValue() : 0.f;
}

void CTimeLineWidget::SendToParent(const char* name)
{
    if (m_Parent)
        m_Parent->OnChildAction(name, this);
}

void CTimeLineWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates)
{
    // length is in seconds; it becomes frames only after the frame rate has been read and
    // sanitized.
    const int length = node.GetValue<int>("length");
    node.ReadValue("step_line", m_StepLine);
    m_StepLine = SaneStepLine(m_StepLine);
    node.ReadValue("frames_per_second", m_FramesPerSecond);
    m_FramesPerSecond = SaneFramesPerSecond(m_FramesPerSecond);
    node.ReadValue("scale_offset", m_ScaleOffset);
    node.ReadValue("draggable", m_Draggable);
    // 60 seconds at 25 fps give 1500 frames; huge products saturate.
    m_TotalFrames = Saturated(int64_t(length) * m_FramesPerSecond);
    m_Font = core::CFontManager::Instance().GetItem(node.GetValue("font").c_str());
    m_Images.clear();
    m_Images["keypoint"] = node.GetValue("keypoint_image");
    m_Images["anim_normal"] = node.GetValue("anim_image_normal");
    m_Images["anim_assigned"] = node.GetValue("anim_image_assigned");
    m_Images["anim_bar"] = node.GetValue("anim_bar_image");

    // The background fills the widget through its anchors and is added before CWidget::Load adds
    // the loaded children.
    boost::intrusive_ptr<CImageWidget> back(new CImageWidget(WidgetId(node.GetValue("back_image").c_str()), WidgetId(), 0, 0));
    back->SetAnchors(AnchorLeft | AnchorRight | AnchorTop | AnchorBottom);
    graphics::CImage& image = back->GetImage();
    image.SetFlags(image.GetFlags() | graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest);
    AddWidget(back);
    CWidget::Load(node, templates);
    // Resized after CWidget::Load to the widget's size as it now stands.
    back->SetSize(m_Size.x, m_Size.y);

    const boost::intrusive_ptr<CWidget> B = GetWidget("button_close", false);
    const boost::intrusive_ptr<CWidget> L = GetWidget("panel_labels", true);
    const boost::intrusive_ptr<CWidget> M = GetWidget("panel_main", true);
    const boost::intrusive_ptr<CWidget> S = GetWidget("panel_scale", true);
    const boost::intrusive_ptr<CWidget> A = GetWidget("panel_animations", true);
    const struct {
        const CWidget* widget;
        const char* id;
    } required[] = {{B.get(), "button_close"}, {L.get(), "panel_labels"}, {M.get(), "panel_main"},
                    {S.get(), "panel_scale"}, {A.get(), "panel_animations"}};
    // All five children must exist before any layout uses them.
    for (const auto& r : required)
        if (!r.widget) {
            // Without its panels the timeline has nowhere to put its parts: it stays inert.
            diag::CLog::Instance().Write("gui", diag::LogError, "CTimeLineWidget '%s': no child '%s'", GetId().c_str(),
                                         r.id);
            return;
        }
    // The close button goes in the top right corner.
    B->SetOffset(m_Size.x - B->GetSize().x, 0.f);

    const graphics::CImage none;
    m_VerticalScroll = new CScrollWidget(none, none, none, none, true, WidgetId(), 0, 0);
    m_VerticalScroll->Load(node.GetNamedChild("vertical_scroll"), templates);
    // The vertical scroll sits on the right edge, just below the scale panel.
    m_VerticalScroll->SetOffset(m_Size.x - m_VerticalScroll->GetSize().x, S->GetSize().y);
    m_VerticalScroll->SetMouseWheelK(0.f);
    AddWidget(m_VerticalScroll);

    // The main panel ends where the close button or the vertical scroll starts, whichever is
    // further left, and clips its children.
    M->SetSize(std::min(B->GetOffset().x, m_VerticalScroll->GetOffset().x) - M->GetOffset().x, m_Size.y);
    M->RemFlags(kShowFlags);
    M->AddFlags(FlagClipDraw);
    S->SetSize(M->GetSize().x - S->GetOffset().x, S->GetSize().y);

    m_HorizontalScroll = new CScrollWidget(none, none, none, none, true, WidgetId(), 0, 0);
    m_HorizontalScroll->Load(node.GetNamedChild("horizontal_scroll"), templates);
    const float hh = m_HorizontalScroll->GetSize().y;
    // The horizontal scroll runs along the bottom, aligned with the scale panel and as wide as it.
    m_HorizontalScroll->SetOffset(M->GetOffset().x + S->GetOffset().x, m_Size.y - hh);
    m_HorizontalScroll->SetSize(S->GetSize().x, hh);
    m_HorizontalScroll->SetMouseWheelK(0.f);
    AddWidget(m_HorizontalScroll);

    // The main panel gives up the horizontal scroll's height; the vertical scroll and the
    // animations panel then fill what remains below the scale.
    M->SetSize(M->GetSize().x, M->GetSize().y - m_HorizontalScroll->GetSize().y);
    m_VerticalScroll->SetSize(m_VerticalScroll->GetSize().x, M->GetSize().y - S->GetSize().y);
    A->SetOffset(0.f, S->GetSize().y);
    A->SetSize(M->GetSize().x, M->GetSize().y - A->GetOffset().y);

    // The scale bar loads from the timeline's own node, so its thumb_image value is read from the
    // same settings.
    m_ScaleBar = new CScaleBarWidget(this, WidgetId(node.GetValue("scale_bar_image").c_str()));
    m_ScaleBar->SetSize(S->GetSize().x, S->GetSize().y);
    m_ScaleBar->RemFlags(kShowFlags);
    m_ScaleBar->Load(node, templates);
    S->AddWidget(m_ScaleBar);
    // Kept for the horizontal page size and for the animations container's left shift.
    m_PanelScale = S;

    A->RemFlags(kShowFlags);
    A->AddFlags(FlagClipDraw);
    // Bars become children of this container, which scrolls inside the clipped animations panel.
    m_AnimationsContainer = new CWidget(WidgetId(), 0, 0);
    m_AnimationsContainer->RemFlags(kShowFlags);
    A->AddWidget(m_AnimationsContainer);

    // The labels panel sits left of the main panel, level with the animations panel, and its
    // container is as wide as that column.
    L->SetOffset(0.f, A->GetOffset().y);
    L->SetSize(M->GetOffset().x, A->GetSize().y);
    L->RemFlags(kShowFlags);
    L->AddFlags(FlagClipDraw);
    m_LabelsContainer = new CWidget(WidgetId(), 0, 0);
    m_LabelsContainer->RemFlags(kShowFlags);
    m_LabelsContainer->SetSize(M->GetOffset().x, 0.f);
    L->AddWidget(m_LabelsContainer);

    // Sizes come first because the scroll ranges use the content sizes, and the offsets then use
    // the scroll values.
    UpdateContainerSizes();
    UpdateVerticalScroll();
    UpdateHorizontalScroll();
    UpdateScaleBarPosition();
    UpdateContainerOffsets();
}

void CTimeLineWidget::UpdateContainerSizes()
{
    // Every bar spans the full content width, and each label matches its bar's height.
    const float W = ContentWidth(), H = ContentHeight();
    if (m_AnimationsContainer)
        m_AnimationsContainer->SetSize(W, H);
    if (m_LabelsContainer)
        m_LabelsContainer->SetSize(m_LabelsContainer->GetSize().x, H);
    const float labelWidth = m_LabelsContainer ? m_LabelsContainer->GetSize().x : 0.f;
    for (auto& [bar, label] : m_AnimationBars) {
        bar->SetSize(W, bar->GetSize().y);
        label->SetSize(labelWidth, bar->GetSize().y);
    }
}

void CTimeLineWidget::UpdateVerticalScroll()
{
    const boost::intrusive_ptr<CScrollWidget> bar = m_VerticalScroll;
    if (!bar)
        return;
    // One arrow step scrolls one bar height, and the value restarts at the top.
    if (!m_AnimationBars.empty())
        bar->SetButtonValue(m_AnimationBars.front().first->GetSize().y);
    bar->SetMaxValue(ContentHeight());
    bar->SetValue(0.f);
    if (const boost::intrusive_ptr<CWidget> panel = GetWidget("panel_animations", true))
        bar->SetPageSize(panel->GetSize().y);
}

void CTimeLineWidget::UpdateHorizontalScroll()
{
    const boost::intrusive_ptr<CScrollWidget> bar = m_HorizontalScroll;
    if (!bar)
        return;
    // Units here are frames: 100 frames, offset 20 and step 5 give a maximum of 104, a button step
    // of 5.2 and a page of the scale panel's width divided by 5.
    bar->SetMaxValue(float(m_TotalFrames) + m_ScaleOffset / m_StepLine);
    bar->SetButtonValue(bar->GetMaxValue() / 20.f);
    bar->SetValue(0.f);
    bar->SetPageSize(m_PanelScale ? m_PanelScale->GetSize().x / m_StepLine : 0.f);
}

void CTimeLineWidget::UpdateScaleBarPosition()
{
    if (!m_HorizontalScroll || !m_ScaleBar)
        return;
    const float W = ContentWidth();
    m_ScaleBar->SetSize(W, m_ScaleBar->GetSize().y);
    // Scroll fraction times content width: value 52 of 104 with width 520 moves the bar to -260.
    m_ScaleBar->SetOffset(-W * m_HorizontalScroll->GetValue() / m_HorizontalScroll->GetMaxValue(),
                          m_ScaleBar->GetOffset().y);
}

void CTimeLineWidget::UpdateContainerOffsets()
{
    if (!m_VerticalScroll || !m_HorizontalScroll)
        return;
    const float x = -ContentWidth() * m_HorizontalScroll->GetValue() / m_HorizontalScroll->GetMaxValue();
    const float y = -ContentHeight() * m_VerticalScroll->GetValue() / m_VerticalScroll->GetMaxValue();
    // The animations container is shifted right by the scale panel's x, so each frame lines up
    // under the scale.
    if (m_AnimationsContainer)
        m_AnimationsContainer->SetOffset((m_PanelScale ? m_PanelScale->GetOffset().x : 0.f) + x, y);
    if (m_LabelsContainer)
        m_LabelsContainer->SetOffset(0.f, y);
    // Bars and labels stack top-down in list order.
    float top = 0.f;
    for (auto& [bar, label] : m_AnimationBars) {
        bar->SetOffset(bar->GetOffset().x, top);
        label->SetOffset(label->GetOffset().x, top);
        top += bar->GetSize().y;
    }
}

CTimeLineWidget::CAnimationBarWidget* CTimeLineWidget::AddAnimationBar(const std::u16string& text, int userData)
{
    // Null before a successful Load. The labels container exists whenever this one does, since
    // Load creates both.
    if (!m_AnimationsContainer)
        return nullptr;
    const boost::intrusive_ptr<CWidget> panel = GetWidget("panel_animation_bar", true);
    BarPtr bar(new CAnimationBarWidget(this, WidgetId(GetImageId("anim_bar").c_str()), userData));
    // Bar height comes from the "panel_animation_bar" child, or 0 if it is absent; the width is
    // set by UpdateContainerSizes.
    bar->SetSize(0.f, panel ? panel->GetSize().y : 0.f);
    bar->RemFlags(kShowFlags);
    m_AnimationsContainer->AddWidget(bar);
    LabelPtr label(new CLabelWidget(m_Font, text, WidgetId(), 0, 0));
    label->SetJustifications(0, 0);
    m_LabelsContainer->AddWidget(label);
    m_AnimationBars.emplace_back(bar, label);
    // Bumped on each change of the bar list, as in RemoveAnimationBar and Clear.
    ++m_BarChanges;
    UpdateContainerSizes();
    UpdateVerticalScroll();
    UpdateContainerOffsets();
    return bar.get();
}

CTimeLineWidget::CAnimationBarWidget* CTimeLineWidget::GetAnimationBarByUserData(int value)
{
    // Returns the first bar with that user data; values are not checked for uniqueness.
    for (auto& [bar, label] : m_AnimationBars)
        if (bar->GetUserData() == value)
            return bar.get();
    return nullptr;
}

const CTimeLineWidget::CAnimationBarWidget* CTimeLineWidget::GetAnimationBarByUserData(int value) const
{
    // Reuses the non-const lookup, which modifies nothing.
    return const_cast<CTimeLineWidget*>(this)->GetAnimationBarByUserData(value);
}

CTimeLineWidget::CKeyPointWidget* CTimeLineWidget::GetSelectedKeyPoint() const
{
    // Returns the first bar's selection; a selection in one bar deselects all other bars in
    // OnChildAction.
    for (const auto& [bar, label] : m_AnimationBars)
        if (CKeyPointWidget* k = bar->GetSelectedKeyPoint())
            return k;
    return nullptr;
}

CTimeLineWidget::CAnimationWidget* CTimeLineWidget::GetSelectedAnimation() const
{
    for (const auto& [bar, label] : m_AnimationBars)
        if (CAnimationWidget* a = bar->GetSelectedAnimation())
            return a;
    return nullptr;
}

bool CTimeLineWidget::RemoveAnimationBar(const BarPtr& bar)
{
    const auto it = std::find_if(m_AnimationBars.begin(), m_AnimationBars.end(),
                                 [&](const auto& pair) { return pair.first == bar; });
    if (it == m_AnimationBars.end())
        return false;
    // The copy holds the bar and label while they leave both containers and the list.
    const auto pair = *it;
    // The group is dropped if its leader is on this bar; otherwise only this bar's members are
    // dropped.
    OnBarCleared(bar.get());
    m_GroupKeyPoints.erase(bar.get());
    if (m_AnimationsContainer)
        m_AnimationsContainer->RemoveWidget(pair.first);
    if (m_LabelsContainer)
        m_LabelsContainer->RemoveWidget(pair.second);
    m_AnimationBars.erase(it);
    ++m_BarChanges;
    // Detached last, so the removed bar keeps no pointer back to the timeline.
    pair.first->DetachTimeLine();
    UpdateContainerSizes();
    UpdateVerticalScroll();
    UpdateContainerOffsets();
    return true;
}

void CTimeLineWidget::Clear()
{
    // Works on a copy that holds every bar and label while they are cleared and removed.
    const AnimationBarsT bars = m_AnimationBars;
    for (const auto& [bar, label] : bars) {
        bar->Clear();
        if (m_AnimationsContainer)
            m_AnimationsContainer->RemoveWidget(bar);
        if (m_LabelsContainer)
            m_LabelsContainer->RemoveWidget(label);
        bar->DetachTimeLine();
    }
    m_AnimationBars.clear();
    ++m_BarChanges;
    ForgetGroup();
    UpdateVerticalScroll();
}

void CTimeLineWidget::ForgetGroup()
{
    m_GroupBar = nullptr;
    m_GroupKeyPoint = nullptr;
    m_GroupKeyPoints.clear();
}

void CTimeLineWidget::OnKeyPointRemoved(CKeyPointWidget* keyPoint)
{
    // Removing the leader drops the whole group; removing a member takes it out of every bar's
    // list.
    if (keyPoint == m_GroupKeyPoint) {
        ForgetGroup();
        return;
    }
    for (auto& [bar, members] : m_GroupKeyPoints)
        members.erase(std::remove_if(members.begin(), members.end(),
                                     [keyPoint](const auto& member) { return member.first == keyPoint; }),
                      members.end());
}

void CTimeLineWidget::OnBarCleared(CAnimationBarWidget* bar)
{
    if (bar == m_GroupBar)
        ForgetGroup();
    else
        m_GroupKeyPoints.erase(bar);
}

// Starts a group drag. Members are key points at or after the leader's frame, on the leader's bar
// or on every bar when Alt is held, each stored with its distance from the leader. On each bar the
// gap before its first candidate is measured: the leader itself, or another bar's first member.
// The smallest gap sets the leader's lowest frame. Example: leader at 20 with 12 before it, and
// another bar whose first member at 25 follows 22, give a lowest frame of 17.
void CTimeLineWidget::CollectGroup(CAnimationBarWidget& leaderBar, CKeyPointWidget& leader, int modifiers)
{
    m_GroupKeyPoint = &leader;
    m_GroupBar = &leaderBar;
    bool haveGap = false;
    int smallestGap = 0;
    for (auto& [bar, label] : m_AnimationBars) {
        if (bar.get() != &leaderBar && !(modifiers & AltPressed))
            continue;
        const CKeyPointWidget* previous = nullptr;
        bool measured = false;
        for (const auto& k : bar->GetKeyPointList()) {
            const int d = k->GetFrame() - leader.GetFrame();
            const bool member = k.get() != &leader && d >= 0;
            if (member)
                m_GroupKeyPoints[bar.get()].emplace_back(k.get(), d);
            // Only the first candidate per bar is measured; a candidate with no key point before
            // it sets no limit.
            if (!measured && (k.get() == &leader || (member && bar.get() != &leaderBar))) {
                measured = true;
                if (previous) {
                    const int gap = k->GetFrame() - previous->GetFrame();
                    smallestGap = haveGap ? std::min(smallestGap, gap) : gap;
                    haveGap = true;
                }
            }
            previous = k.get();
        }
    }
    // With no gap found, the leader's selection keeps the limits it already had.
    if (haveGap)
        leaderBar.SetSelectedKeyPoint(&leader, true, leader.GetFrame() - smallestGap, nullptr);
}

void CTimeLineWidget::MoveGroup()
{
    const boost::intrusive_ptr<CKeyPointWidget> leader(m_GroupKeyPoint);
    const BarPtr leaderBar(m_GroupBar);
    if (!leaderBar)
        return;
    // The leader is deselected while members move, so their key_point_changed events find another
    // selection and don't start MoveGroup again.
    leaderBar->SetSelectedKeyPoint(nullptr, false, -1, nullptr);
    leader->SetSelected(false, false);
    // The members move with notifications that reach scripts: work on a held copy of the group.
    std::vector<std::pair<BarPtr, std::vector<boost::intrusive_ptr<CKeyPointWidget>>>> bars;
    std::vector<std::vector<int>> offsets;
    for (const auto& [bar, members] : m_GroupKeyPoints) {
        bars.emplace_back(bar, std::vector<boost::intrusive_ptr<CKeyPointWidget>>());
        offsets.emplace_back();
        for (const auto& [k, d] : members) {
            bars.back().second.emplace_back(k);
            offsets.back().push_back(d);
        }
    }
    for (size_t b = 0; b < bars.size(); ++b) {
        CAnimationBarWidget& bar = *bars[b].first;
        for (size_t i = 0; i < bars[b].second.size(); ++i) {
            CKeyPointWidget& k = *bars[b].second[i];
            // Each member briefly becomes its bar's selected key point, is moved to the leader's
            // frame plus its distance with notification, and is then deselected.
            bar.SetSelectedKeyPoint(&k, false, -1, nullptr);
            k.SetSelected(true, false);
            k.SetFrame(leader->GetFrame() + offsets[b][i], true);
            k.SetSelected(false, false);
        }
        bar.SetSelectedKeyPoint(nullptr, false, -1, nullptr);
    }
    // The leader is reselected silently and without limits.
    leaderBar->SetSelectedKeyPoint(leader.get(), false, -1, nullptr);
    leader->SetSelected(true, false);
}

void CTimeLineWidget::OnChildAction(const char* name, CWidget* sender)
{
    if (!sender)
        return;
    // Child events may lead scripts to drop the timeline, and the hold keeps it alive until
    // return; an object no pointer holds yet is not held.
    const boost::intrusive_ptr<CTimeLineWidget> hold(GetRefCount() > 0 ? this : nullptr);
    const bool keyPointSelected = IsEventName(name, "key_point_selected");
    if (keyPointSelected || IsEventName(name, "animation_selected")) {
        // Only a sender whose id is "animation_bar" is treated as a bar.
        auto* bar = sender->GetId() == WidgetId("animation_bar") ? dynamic_cast<CAnimationBarWidget*>(sender) : nullptr;
        if (bar) {
            // Iterates a copy that holds every bar while the other bars are deselected.
            for (const auto& [other, label] : AnimationBarsT(m_AnimationBars))
                if (other.get() != bar)
                    other->DeselectAll();
            if (keyPointSelected) {
                // A new selection ends any group, and the current frame jumps to the key point
                // with notification.
                ForgetGroup();
                const boost::intrusive_ptr<CKeyPointWidget> k(bar->GetSelectedKeyPoint());
                if (k) {
                    SetCurrentFrame(k->GetFrame(), true);
                    // Ctrl at press starts a group unless that notification changed the selection;
                    // Alt in the same modifiers extends the group to every bar.
                    if ((k->GetPressModifiers() & ControlPressed) && k == bar->GetSelectedKeyPoint())
                        CollectGroup(*bar, *k, k->GetPressModifiers());
                }
            }
        }
        SendToParent(name);
        return;
    }
    if (IsEventName(name, "key_point_changed")) {
        // When the leader changes, the members follow to the leader's frame plus their distances.
        if (m_GroupKeyPoint && GetSelectedKeyPoint() == m_GroupKeyPoint)
            MoveGroup();
        SendToParent(name);
        return;
    }
    if (IsEventName(name, "key_point_changing_ended")) {
        SendToParent(name);
        return;
    }
    if (IsEventName(name, "pressed") && sender->GetId() == WidgetId("button_close")) {
        SendToParent("timeline_close");
        return;
    }
    // Scroll moves reposition the content; value_changed events are not passed up.
    if (IsEventName(name, "value_changed")) {
        if (sender == m_HorizontalScroll.get()) {
            UpdateScaleBarPosition();
            UpdateContainerOffsets();
        } else if (sender == m_VerticalScroll.get()) {
            UpdateContainerOffsets();
        }
    }
}

misc::Vector<float> CTimeLineWidget::ToParent(const misc::Vector<int>& pos) const
{
    // Turns a local position into the parent's space, rotating it and then adding the offset.
    return misc::Vector<float>(float(pos.x), float(pos.y)) * m_Rotation + m_Offset;
}

bool CTimeLineWidget::OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass)
{
    if (CWidget::OnMouseDown(pos, button, modifiers, pass))
        return true;
    if (!m_Draggable || !m_Parent)
        return false;
    // The press is kept in parent coordinates, which stay fixed while the widget's own offset
    // moves under the pointer.
    m_Moving = true;
    m_PressPos = ToParent(pos);
    m_PressOffset = m_Offset;
    return true;
}

bool CTimeLineWidget::OnMouseMove(const misc::Vector<int>& pos, int modifiers, bool pass)
{
    if (!pass)
        return false;
    const boost::intrusive_ptr<CTimeLineWidget> hold(GetRefCount() > 0 ? this : nullptr);
    CWidget::OnMouseMove(pos, modifiers, pass);
    if (m_Moving) {
        // The new offset is the press offset plus the pointer's travel: pressed at (100, 50) with
        // offset (10, 10), a pointer now at (130, 45) gives (40, 5).
        const misc::Vector<float> to = m_PressOffset + (ToParent(pos) - m_PressPos);
        SetOffset(to.x, to.y);
    }
    return true;
}

bool CTimeLineWidget::OnMouseUp(const misc::Vector<int>& pos, int button, int modifiers, bool pass)
{
    const boost::intrusive_ptr<CTimeLineWidget> hold(GetRefCount() > 0 ? this : nullptr);
    // Children get every release, before the pass check.
    CWidget::OnMouseUp(pos, button, modifiers, pass);
    if (!pass)
        return false;
    if (m_Moving) {
        const misc::Vector<float> to = m_PressOffset + (ToParent(pos) - m_PressPos);
        SetOffset(to.x, to.y);
        m_Moving = false;
    }
    return true;
}

bool CTimeLineWidget::OnMouseWheel(const misc::Vector<int>& pos, int steps, int modifiers, bool pass)
{
    // Forwards the wheel unchanged; Load gave both scrolls a wheel factor of 0.
    return CWidget::OnMouseWheel(pos, steps, modifiers, pass);
}

} // namespace qz::gui
