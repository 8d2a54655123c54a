/*
 * Implements the behaviour every widget inside a window shares. Positions add up through the
 * parent chain, and focus requests and child actions are passed up to the parent. When the parent
 * is resized, the widget is moved or stretched according to its anchors. Each widget caches the
 * broadcast mask of itself and its descendants, so any change must invalidate that cache in every
 * ancestor, which then recomputes it on the next query.
 */
#include "gui/widget.h"

#include "core/settings_group.h"
#include "diag/log.h"

namespace qz::gui {

namespace {

// One axis of the anchoring; `low`/`high` are the anchors of the left (top) and right (bottom)
// edges. A parent that was 0 long gives no proportion: that axis stays as it is.
void AnchorAxis(bool low, bool high, float oldLength, float newLength, float& pos, float& size)
{
    // Both edges anchored keeps both margins and stretches the size. For example, with old length
    // 100, pos 10 and size 30, the far margin is 60; at new length 200 the size becomes
    // 200-60-10=130. With only the high edge anchored, the size stays and pos becomes
    // 200-60-30=110.
    if (low && high)
        size = newLength - (oldLength - (pos + size)) - pos;
    else if (high)
        pos = newLength - (oldLength - (pos + size)) - size;
    else if (!low && oldLength != 0.f) {
        // With neither edge anchored the widget scales with the parent: 100 to 200 gives k=2, so
        // pos 10 and size 30 become 20 and 60. With only the low edge anchored, nothing changes.
        const float k = newLength / oldLength;
        pos *= k;
        size *= k;
    }
}

} // namespace

bool IsEventName(const char* name, const char* event)
{
    if (!name || !event)
        return false;
    // Only ASCII letters are folded; other bytes must match exactly.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (; *name && *event; ++name, ++event)
        if (lower(*name) != lower(*event))
            return false;
    // The loop stops when either string ends, so a prefix such as "value" against "value_changed"
    // fails here.
    return *name == *event;
}

CWidget::CWidget(const WidgetId& id, int layer, uint32_t broadcastMask)
    : CBaseWidget(id), m_Layer(layer), m_BroadcastMask(broadcastMask)
{
}

CWidget::~CWidget() = default;

misc::Vector<float> CWidget::GetAbsPos(bool throughWindows) const
{
    if (!m_Parent)
        return m_Offset;
    // Recurses to the root, adding each ancestor's offset.
    return m_Offset + m_Parent->GetAbsPos(throughWindows);
}

void CWidget::SetChildFocused(CWidget* widget)
{
    if (m_Parent)
        m_Parent->SetChildFocused(widget);
}

void CWidget::OnChildAction(const char* name, CWidget* sender)
{
    if (m_Parent)
        m_Parent->OnChildAction(name, sender);
}

void CWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates)
{
    CBaseWidget::Load(node, templates);
    node.ReadValue("layer", m_Layer);
}

void CWidget::OnParentResized(float oldWidth, float oldHeight)
{
    if (!m_Parent)
        return;
    // The parent already reports its new size, so only the old size comes in as arguments.
    const misc::Vector<float> parent = m_Parent->GetSize();
    misc::Vector<float> pos = m_Offset;
    misc::Vector<float> size = m_Size;
    AnchorAxis(m_Anchors & AnchorLeft, m_Anchors & AnchorRight, oldWidth, parent.x, pos.x, size.x);
    AnchorAxis(m_Anchors & AnchorTop, m_Anchors & AnchorBottom, oldHeight, parent.y, pos.y, size.y);
    // Setters are called only on a real change, so a virtual SetSize override does not run for
    // nothing.
    if (!(pos == m_Offset))
        SetOffset(pos.x, pos.y);
    if (!(size == m_Size))
        SetSize(size.x, size.y);
}

void CWidget::SetLayer(int layer)
{
    m_Layer = layer;
    if (m_Parent)
        m_Parent->OnChildLayerChanged(this);
}

void CWidget::LayInFront(const CWidget& other)
{
    if (!m_Parent) {
        diag::CLog::Instance().Write("gui", diag::LogWarning, "LayInFront: widget '%s' has no parent", GetId().c_str());
        return;
    }
    m_Parent->LayChildWidgetInFront(*this, other);
}

uint32_t CWidget::GetChildrenBroadcastMask() const
{
    if (m_ChildrenMaskValid)
        return m_ChildrenMaskCache;
    uint32_t mask = m_BroadcastMask;
    // Null child slots are skipped.
    for (const auto& child : m_Widgets)
        if (child)
            mask |= child->GetChildrenBroadcastMask();
    m_ChildrenMaskCache = mask;
    m_ChildrenMaskValid = true;
    return mask;
}

void CWidget::InvalidateBroadcastCache()
{
    m_ChildrenMaskValid = false;
    if (m_Parent)
        m_Parent->InvalidateBroadcastCache();
}

void CWidget::AddBroadcastMask(uint32_t bits)
{
    m_BroadcastMask |= bits;
    // Bits are ORed into each ancestor that is a CWidget, stopping at the first parent that is not
    // one.
    for (CWidget* w = dynamic_cast<CWidget*>(m_Parent); w; w = dynamic_cast<CWidget*>(w->m_Parent))
        w->m_BroadcastMask |= bits;
    InvalidateBroadcastCache();
}

} // namespace qz::gui
