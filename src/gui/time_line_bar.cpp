/*
 * Builds the widgets of an animation time line bar. Key points are kept sorted by frame, and
 * animation spans each join two consecutive key points. Key points and spans derive from
 * CSelectable, which selects itself on mouse press and reports "selected" to the bar; the bar then
 * clears the others, starts a drag for a key point and passes the event to its time line. While
 * dragging, mouse moves turn the pointer position into a frame clamped between the neighbouring
 * key points. Each DoUpdate places key points from their frames, and the spans then follow their
 * two key points.
 */
#include "gui/time_line_bar.h"

#include <algorithm>
#include <iterator>

#include "diag/log.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "graphics/texture_manager.h"
#include "gui/label_widget.h"
#include "misc/math.h"

namespace qz::gui {

namespace {

using CSelectable = CTimeLineWidget::CSelectable;
using CKeyPointWidget = CTimeLineWidget::CKeyPointWidget;
using CAnimationWidget = CTimeLineWidget::CAnimationWidget;
using CAnimationBarWidget = CTimeLineWidget::CAnimationBarWidget;

// Opaque white tint, used when drawing key point state images.
const graphics::Color kWhite(255, 255, 255, 255);

} // namespace

// Created with no click callback; selection goes through OnMouseDown and the parent's
// OnChildAction instead.
CSelectable::CSelectable(const graphics::CImage& image, const WidgetId& id) : CButtonWidget(image, nullptr, id, 0, 0)
{
}

bool CSelectable::OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass)
{
    const boost::intrusive_ptr<CSelectable> hold(GetRefCount() > 0 ? this : nullptr);
    const bool taken = CButtonWidget::OnMouseDown(pos, button, modifiers, pass);
    // Only a press the button accepted selects. The modifiers are kept so the bar can allow a
    // Ctrl-drag.
    if (taken && m_State == StatePressed) {
        m_PressModifiers = modifiers;
        SetSelected(true, true);
    }
    return taken;
}

bool CSelectable::OnMouseUp(const misc::Vector<int>& pos, int button, int modifiers, bool pass)
{
    // The release is always taken and the button's own mouse-up handling is skipped, so selection
    // never comes from the release.
    return true;
}

void CSelectable::OnSelected()
{
    if (m_Parent)
        m_Parent->OnChildAction("selected", this);
}

void CSelectable::SetSelected(bool selected, bool notify)
{
    m_Selected = selected;
    // A selected widget shows its pressed images, whatever its actual button state.
    ShowStateImages(m_State, selected ? StatePressed : StateNormal);
    if (selected && notify)
        OnSelected();
}

// The id "keypoint" is the one the bar's OnChildAction matches to tell key points apart.
CKeyPointWidget::CKeyPointWidget(const graphics::CImage& image) : CSelectable(image, "keypoint") {}

void CKeyPointWidget::SetOffset(float x, float y)
{
    // x is the key point's centre, so the widget is shifted left by half its width; y is always 0.
    CSelectable::SetOffset(x - m_Size.x / 2.f, 0.f);
}

void CKeyPointWidget::SetFrame(int frame, bool notify)
{
    // A locked key point keeps its frame and sends no notice.
    if (m_Lock)
        return;
    m_Frame = frame;
    // "value_changed" is passed on by the bar as "key_point_changed".
    if (notify && m_Parent)
        m_Parent->OnChildAction("value_changed", this);
}

void CKeyPointWidget::AddStateImage(int state, const WidgetId& imageId)
{
    // Negative states mean "no picture" (a new key point has -1): none is ever stored for one.
    if (state < 0) {
        diag::CLog::Instance().Write("gui", diag::LogWarning, "CKeyPointWidget::AddStateImage: no state %d", state);
        return;
    }
    // An image id with no texture stores nothing, and that state draws no picture.
    if (graphics::CTexture* texture = core::CTextureManager::Instance().GetItem(imageId.c_str()))
        m_StateImages[state] = texture;
}

void CKeyPointWidget::DoDraw(graphics::CRenderer* renderer)
{
    CSelectable::DoDraw(renderer);
    const auto it = m_StateImages.find(m_StateIndex);
    if (it == m_StateImages.end() || !it->second)
        return;
    const graphics::CTexture* t = it->second;
    // The state picture is centred in the key point.
    renderer->RenderTexture(t, (m_Size.x - float(t->GetWidth())) / 2.f, (m_Size.y - float(t->GetHeight())) / 2.f,
                            unsigned(-1), kWhite);
}

CAnimationWidget::CAnimationWidget(const KeyPointPtr& left, const KeyPointPtr& right, const graphics::CImage& normal,
                                   const graphics::CImage& assigned)
    : CSelectable(graphics::CImage(), "animation"), m_Left(left), m_Right(right), m_ImageNormal(normal),
      m_ImageAssigned(assigned)
{
    UpdatePosition();
    UpdateImage();
}

void CAnimationWidget::SetAssigned(bool assigned)
{
    m_Assigned = assigned;
    if (m_Left)
        m_Left->SetInterpolate(assigned);
    UpdateImage();
}

void CAnimationWidget::UpdatePosition()
{
    // Both images must have textures; without them the span keeps its old place and size.
    if (!m_Left || !m_Right || !m_ImageNormal.GetTexture() || !m_ImageAssigned.GetTexture())
        return;
    // Starts at the left key point's offset plus half its width, which is the centre that
    // SetOffset was given.
    const float x = m_Left->GetOffset().x + m_Left->GetSize().x / 2.f;
    float w = m_Right->GetOffset().x - m_Left->GetOffset().x;
    // A right key point that is not to the right gives a tiny positive width rather than zero or a
    // negative one.
    if (w <= 0.f)
        w = 0.001f;
    SetOffset(x, 0.f);
    SetSize(w, float(ImageInUse().GetTexture()->GetHeight()));
}

void CAnimationWidget::UpdateImage()
{
    if (!m_Left || !m_Right)
        return;
    if (m_ImageNormal.GetTexture() && m_ImageAssigned.GetTexture()) {
        // The state images come from whichever image ImageInUse picks, and the selection state is
        // shown again without notifying.
        CreateStateImages(ImageInUse());
        SetSelected(m_Selected, false);
    }
}

void CAnimationWidget::DoUpdate()
{
    CSelectable::DoUpdate();
    UpdatePosition();
    // Picks up changes made straight to the left key point's interpolate flag.
    if (m_Left && m_Assigned != m_Left->IsInterpolate())
        SetAssigned(m_Left->IsInterpolate());
}

// Asks for mouse-move and mouse-up broadcasts, which drive the key point drag in OnMouseMove and
// OnMouseUp.
CAnimationBarWidget::CAnimationBarWidget(CTimeLineWidget* timeLine, const WidgetId& imageId, int userData)
    : CImageWidget(imageId, "animation_bar", 0, BroadcastOnMouseMove | BroadcastOnMouseUp), m_TimeLine(timeLine),
      m_UserData(userData)
{
}

CKeyPointWidget* CAnimationBarWidget::InsertKeyPoint(int frame, bool interpolate, int userValue)
{
    auto at = m_KeyPoints.begin();
    // The list stays sorted by frame. If a key point already has this frame it is returned
    // unchanged, and interpolate and userValue are ignored.
    for (; at != m_KeyPoints.end() && (*at)->GetFrame() <= frame; ++at)
        if ((*at)->GetFrame() == frame)
            return at->get();
    const std::string keyImage = m_TimeLine ? m_TimeLine->GetImageId("keypoint") : std::string();
    KeyPointPtr k(new CKeyPointWidget(graphics::CImage(keyImage.c_str())));
    k->m_UserValue = userValue;
    k->SetFrame(frame, false);
    k->SetInterpolate(interpolate);
    m_KeyPoints.insert(at, k);
    ++m_Changes;
    AddWidget(k);

    if (m_KeyPoints.size() > 1) {
        // Default for the first span: with two key points and no spans, it joins the front key
        // point to the second.
        KeyPointPtr left = m_KeyPoints.front(), right = *std::next(m_KeyPoints.begin());
        auto where = m_Animations.end();
        for (auto it = m_Animations.begin(); it != m_Animations.end(); ++it) {
            CAnimationWidget& span = **it;
            const int sl = span.GetLeft()->GetFrame(), sr = span.GetRight()->GetFrame();
            // A frame before the first span adds a span from the new key point to that span's
            // left.
            if (frame < sl) {
                left = k;
                right = span.GetLeft();
                where = it;
                break;
            }
            // A frame inside a span splits it: the old span now starts at the new key point, and a
            // new span from the old left to the new key point goes before it. Example: span 10–30
            // plus frame 20 gives 10–20 and 20–30.
            if (sl < frame && frame < sr) {
                left = span.GetLeft();
                right = k;
                span.SetLeft(k.get());
                where = it;
                break;
            }
            // A frame past the last span adds a span from its right key point to the new one, at
            // the end.
            if (frame > sr && std::next(it) == m_Animations.end()) {
                left = span.GetRight();
                right = k;
            }
        }
        std::string normal, assigned;
        if (m_TimeLine) {
            normal = m_TimeLine->GetImageId("anim_normal");
            assigned = m_TimeLine->GetImageId("anim_assigned");
        }
        AnimationPtr span(
            new CAnimationWidget(left, right, graphics::CImage(normal.c_str()), graphics::CImage(assigned.c_str())));
        m_Animations.insert(where, span);
        AddWidget(span);
    }
    UpdateLayers();
    return k.get();
}

void CAnimationBarWidget::UpdateLayers()
{
    // Spans take layers from 100 and key points from 200, each in list order, so key points get
    // higher layers than spans.
    int layer = 100;
    for (const auto& span : m_Animations)
        span->SetLayer(layer++);
    layer = 200;
    for (const auto& k : m_KeyPoints)
        k->SetLayer(layer++);
}

void CAnimationBarWidget::RemoveAnimation(AnimationsT::iterator it)
{
    RemoveWidget(it->get());
    m_Animations.erase(it);
    ++m_Changes;
}

// Removes the key point and mends the spans: an end key point loses its one span, and for an inner
// one the span ending at it is extended over the next span, which is then removed.
bool CAnimationBarWidget::RemoveKeyPoint(CKeyPointWidget* keyPoint)
{
    const auto at = std::find_if(m_KeyPoints.begin(), m_KeyPoints.end(),
                                 [keyPoint](const KeyPointPtr& k) { return k.get() == keyPoint; });
    if (!keyPoint || at == m_KeyPoints.end())
        return false;
    // Keeps the key point alive until OnKeyPointRemoved has been told, after it leaves the list.
    const KeyPointPtr held = *at;
    if (at == m_KeyPoints.begin()) {
        if (!m_Animations.empty())
            RemoveAnimation(m_Animations.begin());
    } else if (std::next(at) == m_KeyPoints.end()) {
        if (!m_Animations.empty())
            RemoveAnimation(std::prev(m_Animations.end()));
    } else {
        for (auto it = m_Animations.begin(); it != m_Animations.end(); ++it) {
            const auto following = std::next(it);
            if ((*it)->GetRight() == keyPoint && following != m_Animations.end()) {
                (*it)->SetRight((*following)->GetRight());
                RemoveAnimation(following);
                break;
            }
        }
    }
    // Pointers to the removed key point are cleared so a drag or a limit does not refer to it.
    if (m_SelectedKeyPoint == keyPoint) {
        m_SelectedKeyPoint = nullptr;
        m_Dragging = false;
    }
    if (m_MaxKeyPoint == keyPoint)
        m_MaxKeyPoint = nullptr;
    RemoveWidget(keyPoint);
    m_KeyPoints.erase(at);
    ++m_Changes;
    if (m_TimeLine)
        m_TimeLine->OnKeyPointRemoved(keyPoint);
    return true;
}

CKeyPointWidget* CAnimationBarWidget::GetKeyPointByFrame(int frame) const
{
    for (const auto& k : m_KeyPoints)
        if (k->GetFrame() == frame)
            return k.get();
    return nullptr;
}

// Gives the last key point at or before frame, or null if all come later; this relies on the
// sorted order.
CKeyPointWidget* CAnimationBarWidget::GetNearestKeyPointByFrame(int frame) const
{
    CKeyPointWidget* nearest = nullptr;
    for (const auto& k : m_KeyPoints) {
        if (k->GetFrame() > frame)
            break;
        nearest = k.get();
    }
    return nearest;
}

CAnimationWidget* CAnimationBarWidget::GetSelectedAnimation() const
{
    for (const auto& span : m_Animations)
        if (span->IsSelected())
            return span.get();
    return nullptr;
}

void CAnimationBarWidget::Clear()
{
    for (const auto& span : m_Animations)
        RemoveWidget(span.get());
    for (const auto& k : m_KeyPoints)
        RemoveWidget(k.get());
    m_Animations.clear();
    m_KeyPoints.clear();
    ++m_Changes;
    m_SelectedKeyPoint = nullptr;
    m_MaxKeyPoint = nullptr;
    m_Dragging = false;
    if (m_TimeLine)
        m_TimeLine->OnBarCleared(this);
}

void CAnimationBarWidget::DeselectAll()
{
    for (const auto& k : m_KeyPoints)
        k->SetSelected(false, false);
    for (const auto& span : m_Animations)
        span->SetSelected(false, false);
    // Clears the widgets' selection without notifying, and also the bar's selected key point.
    m_SelectedKeyPoint = nullptr;
}

void CAnimationBarWidget::SetSelectedKeyPoint(CKeyPointWidget* keyPoint, bool limits, int minFrame,
                                              CKeyPointWidget* maxKeyPoint)
{
    m_SelectedKeyPoint = keyPoint;
    if (!keyPoint || !limits)
        return;
    m_MinFrame = minFrame;
    m_MaxKeyPoint = maxKeyPoint;
    const auto at = std::find_if(m_KeyPoints.begin(), m_KeyPoints.end(),
                                 [keyPoint](const KeyPointPtr& k) { return k.get() == keyPoint; });
    if (at == m_KeyPoints.end())
        return;
    // -1 asks for the previous key point's frame. A first key point keeps -1, so the drag can
    // reach frame 0.
    if (m_MinFrame == -1 && at != m_KeyPoints.begin())
        m_MinFrame = (*std::prev(at))->GetFrame();
    // Without a given limit, the next key point becomes the upper bound; the last key point has
    // none.
    if (!m_MaxKeyPoint && std::next(at) != m_KeyPoints.end())
        m_MaxKeyPoint = std::next(at)->get();
}

void CAnimationBarWidget::OnChildAction(const char* name, CWidget* sender)
{
    if (!sender)
        return;
    // Both references keep the bar and the sender alive while the time line's callbacks run.
    const boost::intrusive_ptr<CAnimationBarWidget> hold(GetRefCount() > 0 ? this : nullptr);
    const boost::intrusive_ptr<CWidget> holdSender(sender);
    if (IsEventName(name, "selected")) {
        // Everything is cleared first, then the sender is marked again without notifying, so only
        // one item stays selected and no "selected" comes back.
        DeselectAll();
        if (sender->GetId() == WidgetId("keypoint")) {
            auto* k = dynamic_cast<CKeyPointWidget*>(sender);
            if (!k)
                return;
            SetSelectedKeyPoint(k, true, -1, nullptr);
            k->SetSelected(true, false);
            // The drag starts at selection, which happens on mouse press, and ends in OnMouseUp.
            m_Dragging = true;
            if (m_TimeLine)
                m_TimeLine->OnChildAction("key_point_selected", this);
        } else if (sender->GetId() == WidgetId("animation")) {
            auto* span = dynamic_cast<CAnimationWidget*>(sender);
            if (!span)
                return;
            span->SetSelected(true, false);
            if (m_TimeLine)
                m_TimeLine->OnChildAction("animation_selected", this);
        }
        return;
    }
    if (IsEventName(name, "value_changed") && sender->GetId() == WidgetId("keypoint") && m_TimeLine)
        m_TimeLine->OnChildAction("key_point_changed", sender);
}

bool CAnimationBarWidget::OnMouseMove(const misc::Vector<int>& pos, int modifiers, bool pass)
{
    // Only broadcasts with pass set are handled; the others are refused.
    if (!pass)
        return false;
    if (m_Dragging && m_SelectedKeyPoint && m_TimeLine) {
        const boost::intrusive_ptr<CAnimationBarWidget> hold(GetRefCount() > 0 ? this : nullptr);
        const boost::intrusive_ptr<CKeyPointWidget> k(m_SelectedKeyPoint);
        const int lo = m_MinFrame + 1;
        const bool toEnd = (k->GetPressModifiers() & ControlPressed) || !m_MaxKeyPoint;
        // The frame stays strictly between the neighbours. Example: previous key at 10 and next at
        // 30 allow 11 to 29. With Ctrl, or with no next key, the bound is the last frame.
        const int hi = (toEnd ? m_TimeLine->GetTotalFrames() : m_MaxKeyPoint->GetFrame()) - 1;
        const int f = misc::Clamp(m_TimeLine->GetFrameByPos(float(pos.x)), lo, hi);
        // SetFrame runs only on a real change, so each notice stands for one frame step.
        if (f != k->GetFrame())
            k->SetFrame(f, true);
    }
    return true;
}

bool CAnimationBarWidget::OnMouseUp(const misc::Vector<int>& pos, int button, int modifiers, bool pass)
{
    if (!pass)
        return false;
    const boost::intrusive_ptr<CAnimationBarWidget> hold(GetRefCount() > 0 ? this : nullptr);
    if (m_Dragging) {
        const boost::intrusive_ptr<CKeyPointWidget> k(m_SelectedKeyPoint);
        m_Dragging = false;
        if (m_TimeLine && k)
            m_TimeLine->OnChildAction("key_point_changing_ended", k.get());
    }
    return CImageWidget::OnMouseUp(pos, button, modifiers, pass);
}

void CAnimationBarWidget::DoUpdate()
{
    if (m_TimeLine)
        for (const auto& k : m_KeyPoints)
            k->SetOffset(m_TimeLine->GetPosByFrame(k->GetFrame()), k->GetOffset().y);
    CImageWidget::DoUpdate();
}

} // namespace qz::gui
