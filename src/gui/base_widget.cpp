/*
 * Implements the widget tree node. Each widget holds its children ordered by descending layer, a
 * list of effects and an optional layout box. Update purges dead children and dead effects, then
 * updates the effects, the children and the widget's own DoUpdate, and finally re-sorts the
 * children. Draw pushes renderer state, applies offset, rotation, colour and clip, then draws the
 * effects' under-layer, DoDraw (children back to front) and the effects' over-layer. Mouse and key
 * events reach children through RouteMouse and RouteKey. The ChildWalk and EffectWalk counters
 * mark lists under iteration, so removal only flags entries until an Update with no walk on the
 * stack.
 */
#include "gui/base_widget.h"

#include <algorithm>
#include <cmath>

#include "core/settings_group.h"
#include "diag/log.h"
#include "graphics/renderer.h"
#include "gui/effect.h"
#include "gui/layout_box.h"
#include "gui/tool_tip_helper_widget.h"
#include "gui/widget.h"
#include "misc/math.h"
#include "misc/string_conversion.h"

namespace qz::gui {

namespace {

// Installed through SetApplicationSettings and read only by IsDebugRender.
const core::CSettingsGroup* g_ApplicationSettings = nullptr;

bool IsDebugRender()
{
    // Function-local static: it is evaluated once, on the first call. Settings installed after the
    // first widget draws are never seen, and null settings give false for the rest of the process.
    static const bool on = g_ApplicationSettings &&
                           g_ApplicationSettings->GetChild("settings").GetValue("debug_render") == "true";
    return on;
}

// Half away from zero, then toward zero: 0.5 -> 1, -0.5 -> -1, 0.4 -> 0.
int RoundHalfAway(float v)
{
    // TruncateToInt drops the fraction toward zero, so shifting by half first rounds half away:
    // 2.5 -> 3.0 -> 3, -2.5 -> -3.0 -> -3, 2.4 -> 2.9 -> 2.
    return misc::TruncateToInt(v > 0.f ? v + 0.5f : v - 0.5f);
}

misc::Vector<int> Rounded(const misc::Vector<float>& p)
{
    return {RoundHalfAway(p.x), RoundHalfAway(p.y)};
}

bool IsOpaqueWhite(const graphics::Color& c)
{
    return c.Red == 255 && c.Green == 255 && c.Blue == 255 && c.Alpha == 255;
}

// Multiplying such a colour by opaque white gives it back unchanged.
bool IsInChannelRange(const graphics::Color& c)
{
    // Channels are int16_t and may lie outside 0..255; only in-range colours let Draw skip the
    // multiply.
    auto in = [](int16_t v) { return v >= 0 && v <= 255; };
    return in(c.Red) && in(c.Green) && in(c.Blue) && in(c.Alpha);
}

// Disabled or dead children receive no routed mouse or key events.
bool IsLive(const CWidget& w)
{
    return !w.HasFlags(CBaseWidget::FlagDisabled | CBaseWidget::FlagDead);
}

} // namespace

// Marks a list as walked for the life of the walk, so that nothing erases under it.
class CBaseWidget::ChildWalk {
public:
    // A counter rather than a flag: nested walks, such as a handler re-entering Update or Draw,
    // keep the list marked until the outermost walk ends.
    explicit ChildWalk(CBaseWidget& w) : m_Widget(w) { ++m_Widget.m_ChildWalks; }
    ~ChildWalk() { --m_Widget.m_ChildWalks; }
    ChildWalk(const ChildWalk&) = delete;
    ChildWalk& operator=(const ChildWalk&) = delete;

private:
    CBaseWidget& m_Widget;
};

// The same guard for m_Effects: RemoveAllEffects and Update check m_EffectWalks before removing
// anything.
class CBaseWidget::EffectWalk {
public:
    explicit EffectWalk(CBaseWidget& w) : m_Widget(w) { ++m_Widget.m_EffectWalks; }
    ~EffectWalk() { --m_Widget.m_EffectWalks; }
    EffectWalk(const EffectWalk&) = delete;
    EffectWalk& operator=(const EffectWalk&) = delete;

private:
    CBaseWidget& m_Widget;
};

void CBaseWidget::SetApplicationSettings(const core::CSettingsGroup* settings)
{
    g_ApplicationSettings = settings;
}

CBaseWidget::CBaseWidget(const WidgetId& id) : m_Id(id) {}

CBaseWidget::~CBaseWidget()
{
    // A child kept alive elsewhere (a script variable) must never reach its freed parent.
    for (const auto& child : m_Widgets)
        if (child && child->GetParentWidget() == this)
            child->ResetParentWidget();
}

void CBaseWidget::SetId(const WidgetId& id)
{
    m_Id = CInternedString(id);
}

void CBaseWidget::SetOffset(float x, float y)
{
    m_Offset = {x, y};
}

void CBaseWidget::SetSize(float w, float h)
{
    // The previous size is kept so that each child's OnParentResized receives the old dimensions.
    const misc::Vector<float> old = m_Size;
    m_Size = {w, h};
    // The layout refits before the equality test, so setting the same size still refits and
    // re-offsets the layout.
    if (m_LayoutBox) {
        // A local copy keeps the box alive even if a call below resets m_LayoutBox, as
        // RemoveAllWidgets does.
        const boost::shared_ptr<CLayoutBox> box = m_LayoutBox;
        box->FitChildren();
        box->UpdateOffsets(0.f, 0.f, true);
    }
    if (old == m_Size)
        return;
    ChildWalk walk(*this);
    for (auto it = m_Widgets.begin(); it != m_Widgets.end(); ++it) {
        // A counted reference keeps the child alive while its handler runs, even if that handler
        // removes it from the list.
        const WidgetPtr child = *it;
        if (child)
            child->OnParentResized(old.x, old.y);
    }
}

void CBaseWidget::SetFlags(uint32_t flags)
{
    // Told before the word changes: a handler still reads the old flags.
    if ((flags ^ m_Flags) & FlagHidden)
        OnHiddenChanged((flags & FlagHidden) != 0);
    // Hidden is reported before disabled, and both handlers run before m_Flags is assigned.
    if ((flags ^ m_Flags) & FlagDisabled)
        OnDisabledChanged((flags & FlagDisabled) != 0);
    m_Flags = flags;
}

misc::Poly<4> CBaseWidget::GetPoly() const
{
    // The rectangle starts at the origin and is rotated before it is translated, so rotation turns
    // about the widget's top-left corner.
    misc::Poly<4> p = misc::Poly4FromRect(misc::Rect<float>(0.f, 0.f, m_Size.x, m_Size.y));
    p *= m_Rotation;
    p += m_Offset;
    return p;
}

misc::Vector<int> CBaseWidget::AdaptPos(const misc::Vector<int>& pos) const
{
    misc::FloatMatrix inverse;
    // A widget its transformation flattens covers no area: no point of the parent lands inside.
    if (!misc::MatrixInvert(m_Rotation, inverse))
        return {-2147483647 - 1, -2147483647 - 1};
    // The inverse of LocalToParentPos: subtract the offset, then undo the rotation. With offset
    // (10,20) and an identity matrix, parent (15,25) gives (5,5). The value returned above is
    // INT_MIN, which HitTest always rejects.
    misc::Vector<float> p(float(pos.x) - m_Offset.x, float(pos.y) - m_Offset.y);
    p *= inverse;
    return Rounded(p);
}

misc::Vector<int> CBaseWidget::LocalToParentPos(const misc::Vector<int>& pos) const
{
    // Rotates first and translates second, the reverse of AdaptPos: local (5,5) with offset
    // (10,20) gives (15,25).
    misc::Vector<float> p(pos);
    p *= m_Rotation;
    return Rounded(p + m_Offset);
}

bool CBaseWidget::HitTest(const misc::Vector<int>& pos) const
{
    // Sizes are truncated, so a width of 10.9 accepts x from 0 to 9.
    const int w = misc::TruncateToInt(m_Size.x);
    const int h = misc::TruncateToInt(m_Size.y);
    return pos.x >= 0 && pos.x < w && pos.y >= 0 && pos.y < h;
}

bool CBaseWidget::HoldsWidget(const CBaseWidget& widget) const
{
    // Searches the whole subtree depth-first and skips null entries.
    for (const auto& child : m_Widgets)
        if (child && (child.get() == &widget || child->HoldsWidget(widget)))
            return true;
    return false;
}

void CBaseWidget::AddWidget(const WidgetPtr& child)
{
    // A null child, or one already in the list, is ignored without touching the change counter.
    if (!child || std::find(m_Widgets.begin(), m_Widgets.end(), child) != m_Widgets.end())
        return;
    // The widget itself, or a widget that holds it somewhere below, as a child would make update
    // and draw recurse without end (a widget may sit in two lists, so its parent pointer alone
    // does not tell).
    if (child.get() == this || child->HoldsWidget(*this)) {
        diag::CLog::Instance().Write("gui", diag::LogError,
                                     "AddWidget: widget '%s' cannot be a child of itself or of its child",
                                     child->GetId().c_str());
        return;
    }
    // A LayerTop child takes the layer of the first child that is not LayerAlwaysOnTop. Because
    // the list runs in descending order, that is the highest ordinary layer. With no such child,
    // it takes 1.
    if (child->GetLayer() == CWidget::LayerTop) {
        int layer = 1;
        for (const auto& w : m_Widgets)
            if (w && w->GetLayer() != CWidget::LayerAlwaysOnTop) {
                layer = w->GetLayer();
                break;
            }
        child->SetLayer(layer);
    }
    const auto layer = static_cast<uint32_t>(child->GetLayer());
    // The child goes before the first child whose layer is equal or lower, compared as uint32_t
    // just as in SortWidgets. Layers [5,3,1] plus a new 3 give [5,3new,3,1]. A newcomer therefore
    // sits in front of its layer: it is hit-tested first and drawn last.
    auto at = std::find_if(m_Widgets.begin(), m_Widgets.end(),
                           [&](const WidgetPtr& w) { return w && static_cast<uint32_t>(w->GetLayer()) <= layer; });
    m_Widgets.insert(at, child);
    ++m_WidgetChanges;
    child->SetParentWidget(this);
    InvalidateBroadcastCache();
}

bool CBaseWidget::RemoveWidget(CWidget* child)
{
    // Only this widget's own children can be removed. The child is only marked dead, and
    // PurgeDeadWidgets erases it during a later Update. Calling this again on an already dead
    // child still returns true.
    if (!child || child->GetParentWidget() != this)
        return false;
    child->AddFlags(FlagDead);
    return true;
}

void CBaseWidget::RemoveAllWidgets()
{
    // The layout box is dropped in both branches.
    m_LayoutBox.reset();
    if (m_ChildWalks != 0) {
        // Called from under a walk of this very list: erasing would pull the walk's node away,
        // so the children die and leave at the next Update that is not inside a walk.
        for (auto it = m_Widgets.begin(); it != m_Widgets.end(); ++it) {
            const WidgetPtr child = *it;
            if (child)
                child->AddFlags(FlagDead);
        }
        return;
    }
    // The list is emptied by the swap before any parent pointer is reset. The dropped references
    // are released when the function returns.
    WidgetList dropped;
    dropped.swap(m_Widgets);
    ++m_WidgetChanges;
    InvalidateBroadcastCache();
    for (const auto& child : dropped)
        if (child)
            child->ResetParentWidget();
}

void CBaseWidget::PurgeDeadWidgets()
{
    // Erasing is deferred while the list is walked: dead children stay until an Update with no
    // walk on the stack.
    if (m_ChildWalks != 0)
        return;
    for (auto it = m_Widgets.begin(); it != m_Widgets.end();) {
        // Held so the child outlives ResetParentWidget and the erase inside this iteration.
        const WidgetPtr child = *it;
        if (!child || !child->HasFlags(FlagDead)) {
            ++it;
            continue;
        }
        child->ResetParentWidget();
        // The child's box also leaves this widget's layout, so it no longer takes part in fitting.
        if (m_LayoutBox && child->GetLayoutBox())
            m_LayoutBox->RemoveChildBox(child->GetLayoutBox());
        it = m_Widgets.erase(it);
        ++m_WidgetChanges;
        InvalidateBroadcastCache();
    }
}

WidgetPtr CBaseWidget::GetWidget(const WidgetId& id, bool recursive) const
{
    // Direct children are checked before any subtree, so a direct child wins over a deeper widget
    // with the same id. Deeper matches are then found depth-first, in list order.
    for (const auto& w : m_Widgets)
        if (w && w->GetId().Equals(id))
            return w;
    if (recursive)
        for (const auto& w : m_Widgets)
            if (w)
                if (WidgetPtr found = w->GetWidget(id, true))
                    return found;
    return nullptr;
}

void CBaseWidget::LayChildWidgetInFront(CWidget& child, const CWidget& other)
{
    if (&child == &other)
        return;
    child.SetLayer(other.GetLayer());
    auto from = std::find_if(m_Widgets.begin(), m_Widgets.end(), [&](const WidgetPtr& w) { return w.get() == &child; });
    if (from == m_Widgets.end())
        return;
    // If other is not in the list, to is end() and child moves to the back, beneath everything.
    // Otherwise child lands just ahead of other: hit-tested before it and drawn after it.
    auto to = std::find_if(m_Widgets.begin(), m_Widgets.end(), [&](const WidgetPtr& w) { return w.get() == &other; });
    // splice relinks the node, so a walk standing on it stays valid.
    m_Widgets.splice(to, m_Widgets, from);
    ++m_WidgetChanges;
}

void CBaseWidget::SortWidgets(bool force)
{
    if (!force && !m_NeedSort)
        return;
    // list::sort is stable and relinks nodes, so equal layers keep their order.
    m_Widgets.sort([](const WidgetPtr& a, const WidgetPtr& b) {
        // Null entries count as layer 0, so they sort to the back.
        const uint32_t la = a ? static_cast<uint32_t>(a->GetLayer()) : 0;
        const uint32_t lb = b ? static_cast<uint32_t>(b->GetLayer()) : 0;
        // Greater-than gives descending order, matching AddWidget's insertion point.
        return la > lb;
    });
    ++m_WidgetChanges;
    m_NeedSort = false;
}

void CBaseWidget::AddEffect(const boost::intrusive_ptr<CEffect>& effect)
{
    if (!effect)
        return;
    m_Effects.push_back(effect);
    // The effect is initialised only after it has been appended.
    effect->InitWidget(*this);
}

void CBaseWidget::RemoveAllEffects()
{
    if (m_EffectWalks == 0) {
        m_Effects.clear();
        return;
    }
    // Under a walk of the effects: end them; the next Update drops them.
    for (const auto& e : m_Effects)
        if (e)
            e->SetDead(true);
}

void CBaseWidget::Update()
{
    // Purging first means children killed during the last frame are not updated again.
    PurgeDeadWidgets();
    // Null or dead effects are removed only when no walk of the effects is on the stack.
    if (m_EffectWalks == 0)
        m_Effects.remove_if([](const boost::intrusive_ptr<CEffect>& e) { return !e || e->IsDead(); });
    {
        EffectWalk walk(*this);
        for (auto it = m_Effects.begin(); it != m_Effects.end(); ++it) {
            const boost::intrusive_ptr<CEffect> effect = *it;
            // Effects killed earlier in this same walk are skipped.
            if (effect && !effect->IsDead())
                effect->UpdateWidget(*this);
        }
    }
    {
        ChildWalk walk(*this);
        for (auto it = m_Widgets.begin(); it != m_Widgets.end(); ++it) {
            const WidgetPtr child = *it;
            if (child)
                child->Update();
        }
    }
    // The widget's own DoUpdate runs after its children and is skipped while disabled, but effects
    // and children still update.
    if (!HasFlags(FlagDisabled))
        DoUpdate();
    // The sort relinks nodes, so it waits while Update is re-entered from a walk of this list;
    // otherwise the list would be reordered under that walk.
    if (m_ChildWalks == 0)
        SortWidgets();
}

void CBaseWidget::Draw(graphics::CRenderer* renderer)
{
    // Scripts may pass nil: nothing to draw on.
    if (!renderer)
        return;
    renderer->PushState();
    // Unless FlagDrawFloatRect is set, the offset is truncated toward zero so the widget lands on
    // whole pixels: 10.7 -> 10, -1.5 -> -1.
    const misc::Vector<float> at = HasFlags(FlagDrawFloatRect)
                                       ? m_Offset
                                       : misc::Vector<float>(std::trunc(m_Offset.x), std::trunc(m_Offset.y));
    // Most widgets are unrotated and white: the plain translation, and no colour change, give the
    // same state as the full products at a fraction of the per-widget cost.
    if (m_Rotation == misc::MatrixIdentity())
        renderer->ApplyMatrix(misc::MatrixTranslation(at.x, at.y));
    else
        renderer->ApplyMatrix(m_Rotation * misc::MatrixTranslation(at.x, at.y));
    const graphics::Color& current = renderer->GetColor();
    if (!IsOpaqueWhite(m_Color) || !IsInChannelRange(current))
        renderer->SetColor(current * m_Color);
    // The clip is set after the matrix, in local coordinates, so it turns with the widget.
    if (HasFlags(FlagClipDraw))
        renderer->SetClipPoly(misc::Poly4FromRect(misc::Rect<float>(0.f, 0.f, m_Size.x, m_Size.y)));
    {
        EffectWalk walk(*this);
        for (auto it = m_Effects.begin(); it != m_Effects.end(); ++it) {
            const boost::intrusive_ptr<CEffect> effect = *it;
            if (effect)
                effect->Draw(*this, renderer);
        }
        // The order is fixed: the effects' Draw beneath, then DoDraw with the children, then
        // DrawOver on top, all under one EffectWalk.
        DoDraw(renderer);
        for (auto it = m_Effects.begin(); it != m_Effects.end(); ++it) {
            const boost::intrusive_ptr<CEffect> effect = *it;
            if (effect)
                effect->DrawOver(*this, renderer);
        }
    }
    // Restores the matrix, colour and clip, so siblings drawn after this widget are unaffected.
    renderer->PopState();
}

void CBaseWidget::DoDraw(graphics::CRenderer* renderer)
{
    // The debug outline is drawn in the widget's own colour around its unrotated local rectangle.
    if (IsDebugRender()) {
        const misc::Poly<4> p = misc::Poly4FromRect(misc::Rect<float>(0.f, 0.f, m_Size.x, m_Size.y));
        for (int i = 0; i < 4; ++i)
            renderer->RenderLine(p.Points[i], p.Points[(i + 1) % 4], m_Color);
    }
    ChildWalk walk(*this);
    // Reverse iteration draws the back of the list first, so front children end up on top. A
    // hidden child's whole subtree is skipped.
    for (auto it = m_Widgets.rbegin(); it != m_Widgets.rend(); ++it) {
        const WidgetPtr child = *it;
        if (child && !child->HasFlags(FlagHidden))
            child->Draw(renderer);
    }
}

void CBaseWidget::UpdateLayout()
{
    // The copy keeps the box alive through Update.
    if (const boost::shared_ptr<CLayoutBox> box = m_LayoutBox)
        box->Update();
}

void CBaseWidget::UpdateLayoutOffsets()
{
    if (const boost::shared_ptr<CLayoutBox> box = m_LayoutBox)
        box->UpdateOffsets(0.f, 0.f, true);
}

void CBaseWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates)
{
    // An empty id leaves the current id in place.
    const std::string& id = node.GetValue("id");
    if (!id.empty()) {
        // The code here only logs an over-long id; it still passes the full string to WidgetId.
        if (id.size() > size_t(WidgetId::Capacity - 1))
            diag::CLog::Instance().Write("gui", diag::LogWarning, "Widget id longer than %d characters cut: %s",
                                         int(WidgetId::Capacity - 1), id.c_str());
        SetId(WidgetId(id.c_str()));
    }
    node.ReadValue("x", m_Offset.x);
    node.ReadValue("y", m_Offset.y);
    node.ReadValue("color", m_Color);
    // Every Load replaces any existing layout box with a new one bound to this widget.
    m_LayoutBox = boost::shared_ptr<CLayoutBox>(new CLayoutBox(this));
    const boost::shared_ptr<CLayoutBox> box = m_LayoutBox;
    box->Load(node, templates, this);
    // The tool tip is added after the layout loads, so it takes the size the widget has at that
    // point.
    const std::u16string toolTip = misc::AnsiToWide(node.GetValue("tool_tip_text"));
    if (!toolTip.empty())
        AddToolTip(toolTip);
}

void CBaseWidget::AddToolTip(const std::u16string& text)
{
    // The tip is sized to the widget at the time of the call and then placed by AddWidget
    // according to its layer.
    const boost::intrusive_ptr<CToolTipHelperWidget> tip(new CToolTipHelperWidget());
    tip->SetText(text);
    tip->SetOffset(0.f, 0.f);
    tip->SetSize(m_Size.x, m_Size.y);
    AddWidget(tip);
}

template <class Call>
bool CBaseWidget::RouteMouse(const misc::Vector<int>& pos, bool pass, uint32_t bit, Call call)
{
    ChildWalk walk(*this);
    // Used only by the broadcast pass, where every qualifying child is called and any take sets
    // it.
    bool taken = false;
    for (auto it = m_Widgets.begin(); it != m_Widgets.end(); ++it) {
        const WidgetPtr child = *it;
        if (!child || !IsLive(*child))
            continue;
        // Hit-tested pass: children are tried front to back. The first one that contains the point
        // and takes the event ends the walk. A hit child that declines lets the event reach the
        // children behind it.
        if (!pass) {
            const misc::Vector<int> p = child->AdaptPos(pos);
            if (child->HitTest(p) && call(*child, p, true))
                return true;
        } else if (child->GetChildrenBroadcastMask() & bit) {
            const misc::Vector<int> p = child->AdaptPos(pos);
            // Own bit: the child's handler; otherwise straight on to its descendants.
            if (call(*child, p, (child->GetBroadcastMask() & bit) != 0))
                taken = true;
        }
    }
    return taken;
}

bool CBaseWidget::RouteMouseMove(const misc::Vector<int>& pos, int modifiers, bool pass)
{
    return RouteMouse(pos, pass, CWidget::BroadcastOnMouseMove, [&](CWidget& c, const misc::Vector<int>& p, bool own) {
        // own is always true in the hit-tested pass; in the broadcast pass a child without its own
        // bit is routed past its handler.
        return own ? c.OnMouseMove(p, modifiers, pass) : c.RouteMouseMove(p, modifiers, pass);
    });
}

bool CBaseWidget::RouteMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass)
{
    return RouteMouse(pos, pass, CWidget::BroadcastOnMouseDown, [&](CWidget& c, const misc::Vector<int>& p, bool own) {
        return own ? c.OnMouseDown(p, button, modifiers, pass) : c.RouteMouseDown(p, button, modifiers, pass);
    });
}

bool CBaseWidget::RouteMouseUp(const misc::Vector<int>& pos, int button, int modifiers, bool pass)
{
    return RouteMouse(pos, pass, CWidget::BroadcastOnMouseUp, [&](CWidget& c, const misc::Vector<int>& p, bool own) {
        return own ? c.OnMouseUp(p, button, modifiers, pass) : c.RouteMouseUp(p, button, modifiers, pass);
    });
}

bool CBaseWidget::RouteDoubleClick(const misc::Vector<int>& pos, int modifiers, bool pass)
{
    return RouteMouse(pos, pass, CWidget::BroadcastOnDoubleClick, [&](CWidget& c, const misc::Vector<int>& p, bool own) {
        return own ? c.OnDoubleClick(p, modifiers, pass) : c.RouteDoubleClick(p, modifiers, pass);
    });
}

bool CBaseWidget::RouteMouseWheel(const misc::Vector<int>& pos, int steps, int modifiers, bool pass)
{
    return RouteMouse(pos, pass, CWidget::BroadcastOnMouseWheel, [&](CWidget& c, const misc::Vector<int>& p, bool own) {
        return own ? c.OnMouseWheel(p, steps, modifiers, pass) : c.RouteMouseWheel(p, steps, modifiers, pass);
    });
}

bool CBaseWidget::OnMouseMove(const misc::Vector<int>& pos, int modifiers, bool pass)
{
    // The base handlers only route, so a plain widget takes an event only when one of its children
    // does.
    return RouteMouseMove(pos, modifiers, pass);
}

bool CBaseWidget::OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass)
{
    return RouteMouseDown(pos, button, modifiers, pass);
}

bool CBaseWidget::OnMouseUp(const misc::Vector<int>& pos, int button, int modifiers, bool pass)
{
    return RouteMouseUp(pos, button, modifiers, pass);
}

bool CBaseWidget::OnDoubleClick(const misc::Vector<int>& pos, int modifiers, bool pass)
{
    return RouteDoubleClick(pos, modifiers, pass);
}

bool CBaseWidget::OnMouseWheel(const misc::Vector<int>& pos, int steps, int modifiers, bool pass)
{
    return RouteMouseWheel(pos, steps, modifiers, pass);
}

template <class Call>
bool CBaseWidget::RouteKey(uint32_t bit, Call call)
{
    ChildWalk walk(*this);
    for (auto it = m_Widgets.begin(); it != m_Widgets.end(); ++it) {
        const WidgetPtr child = *it;
        if (child && IsLive(*child) && (child->GetChildrenBroadcastMask() & bit))
            call(*child);
    }
    // The base always returns false; the children's answers are ignored.
    return false;
}

bool CBaseWidget::OnChar(char16_t ch, int modifiers, intptr_t keyData, bool)
{
    // Children always get the broadcast form (pass true), whatever pass this widget received.
    return RouteKey(CWidget::BroadcastOnChar, [&](CWidget& c) { c.OnChar(ch, modifiers, keyData, true); });
}

bool CBaseWidget::OnKeyDown(int key, int modifiers, intptr_t keyData, bool)
{
    return RouteKey(CWidget::BroadcastOnKeyDown, [&](CWidget& c) { c.OnKeyDown(key, modifiers, keyData, true); });
}

bool CBaseWidget::OnKeyUp(int key, int modifiers, intptr_t keyData, bool)
{
    return RouteKey(CWidget::BroadcastOnKeyUp, [&](CWidget& c) { c.OnKeyUp(key, modifiers, keyData, true); });
}

} // namespace qz::gui
