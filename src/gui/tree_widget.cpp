/*
 * Keeps a tree of nodes under a hidden group root and shows each visible node as one row, one line
 * high and indented one step per depth. Children hang in chains that own their first child and
 * next sibling, with plain back links to the parent and the previous sibling. Most whole-tree
 * passes, such as layout, scroll extents, drawing, search and selection, walk the same pre-order
 * path; layout enters only expanded nodes. Mouse presses pick rows for expansion, selection or a
 * drag, and moves and releases retarget and finish the drop through MoveCore. The event handler
 * can veto parents and selections and may change the tree during any call, so callers hold
 * references across it; Load must supply a font and a two-frame check texture before any row
 * exists.
 */
#include "gui/tree_widget.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "core/settings_group.h"
#include "diag/log.h"
#include "graphics/font.h"
#include "graphics/font_manager.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "graphics/texture_manager.h"
#include "gui/image_widget.h"
#include "gui/scroll_widget.h"
#include "misc/poly.h"

namespace qz::gui {

namespace {

using CNode = CTreeWidget::CNode;
using NodePtr = CTreeWidget::NodePtr;

const graphics::Color kWhite(255, 255, 255, 255);
// All four channels zero: used as the background of every row string and returned for roles the
// template never set; IsNoColor treats the same value on a node as no override.
const graphics::Color kNoColor(0, 0, 0, 0);

bool IsNoColor(const graphics::Color& c)
{
    return c.Alpha == 0 && c.Red == 0 && c.Green == 0 && c.Blue == 0;
}

// Half-open test: the left and top edges are inside, the right and bottom are not, so a row at y 0
// with height 17 takes y from 0 up to but not including 17.
bool Contains(const misc::Rect<float>& r, const misc::Vector<float>& p)
{
    return r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height;
}

// The pre-order walk every whole-tree pass shares. `visit` returns true to stop; `down` and `up`
// follow the walk into a first child and back to a parent.
template <class Visit, class Down, class Up>
void WalkNodes(CNode* first, bool allNodes, Visit visit, Down down, Up up)
{
    CNode* node = first;
    while (node && !visit(*node)) {
        // Descends when the node has children and either every node is wanted or this one is
        // expanded; a collapsed node's children are skipped together with all their descendants.
        if (node->GetFirstChild() && (allNodes || node->ReadFlag(CNode::FlagExpanded))) {
            node = node->GetFirstChild();
            down();
        } else if (node->GetNextSibling()) {
            node = node->GetNextSibling();
        } else {
            // Climbs one level per step, calling `up` each time, until an ancestor has a next
            // sibling; climbing past the topmost node leaves null and ends the walk.
            while (node && !node->GetNextSibling()) {
                node = node->GetParent();
                up();
            }
            if (node)
                node = node->GetNextSibling();
        }
    }
}

template <class Visit>
void WalkAll(CNode* first, Visit visit)
{
    // Visits every node, collapsed or not, without tracking depth; used by searches and selection
    // passes.
    WalkNodes(first, true, visit, [] {}, [] {});
}

// True when `top` is the node itself or one of its ancestors; a null node gives false, so callers
// can pass raw references that are already cleared.
bool IsInSubtree(const CNode* node, const CNode& top)
{
    for (; node; node = node->GetParent())
        if (node == &top)
            return true;
    return false;
}

// Linear scan along the sibling chain; null for a childless node.
CNode* LastChild(const CNode& parent)
{
    CNode* last = parent.GetFirstChild();
    while (last && last->GetNextSibling())
        last = last->GetNextSibling();
    return last;
}

} // namespace

CNode::CNode(const graphics::CImage& icon, const std::u16string& text, int userType, int userData)
    : m_Icon(icon), m_Text(text), m_UserData(userData), m_UserType(userType)
{
}

CNode::~CNode()
{
    // Releasing a child or sibling chain recursively would take one stack frame per node: nodes
    // that die with this one hand their links over to a work list instead.
    std::vector<NodePtr> pending;
    if (m_FirstChild)
        pending.push_back(std::move(m_FirstChild));
    if (m_NextSibling)
        pending.push_back(std::move(m_NextSibling));
    while (!pending.empty()) {
        NodePtr node = std::move(pending.back());
        pending.pop_back();
        // The node that owned it is going away, so back links into that node must not survive.
        node->m_Parent = nullptr;
        node->m_PrevSibling = nullptr;
        // A count of one means only `node` here still holds it, so it dies at the end of this
        // pass; its links join the list first, so its destructor finds nothing left to release
        // recursively.
        if (node->GetRefCount() == 1) {
            if (node->m_FirstChild)
                pending.push_back(std::move(node->m_FirstChild));
            if (node->m_NextSibling)
                pending.push_back(std::move(node->m_NextSibling));
        } else {
            // Someone else keeps this node and the siblings after it: none of them has a parent now.
            for (CNode* n = node->m_NextSibling.get(); n; n = n->m_NextSibling.get())
                n->m_Parent = nullptr;
        }
    }
}

CWidget* CreateTreeWidget()
{
    return new CTreeWidget();
}

CTreeWidget::CTreeWidget() : CWidget(WidgetId(), 0, BroadcastOnMouseUp)
{
    // The hidden root is a group, so AddNode and MoveCore accept it as the parent when none is
    // given; it is never drawn or hit, because every pass starts at its first child.
    m_Root = new CNode(graphics::CImage(), std::u16string(), 0, 0);
    m_Root->m_Flags = CNode::FlagGroup;
}

CTreeWidget::~CTreeWidget()
{
    // Raw references are cleared before the root reference is dropped, so none of them points into
    // nodes that are being released.
    m_DraggedNode = m_DropTarget = m_Anchor = nullptr;
    m_Root = nullptr;
}

bool CTreeWidget::HasGeometry() const
{
    // Row layout needs a font with a positive pixel height and the check texture; layout, hit
    // tests, scroll extents and drawing all return early without them.
    return m_Font && m_Font->PixHeight > 0 && m_CheckTexture;
}

float CTreeWidget::GetLineHeight() const
{
    return m_Font ? float(m_Font->PixHeight) : 0.f;
}

misc::Vector<float> CTreeWidget::TextureSize() const
{
    return m_CheckTexture ? misc::Vector<float>(float(m_CheckTexture->GetWidth()), float(m_CheckTexture->GetHeight()))
                          : misc::Vector<float>();
}

float CTreeWidget::TextWidth(const CNode& node) const
{
    return m_Font ? float(m_Font->GetStringWidth(node.m_Text)) : 0.f;
}

CScrollWidget* CTreeWidget::GetScroll(bool vertical) const
{
    return vertical ? m_VerticalScroll.get() : m_HorizontalScroll.get();
}

graphics::Color CTreeWidget::GetTreeColor(int role) const
{
    const auto it = m_Colors.find(role);
    // A role the template never set reads as kNoColor.
    return it == m_Colors.end() ? kNoColor : it->second;
}

misc::Vector<float> CTreeWidget::ContentOrigin() const
{
    // Top-left corner of the first row in widget coordinates: the insets shifted back by the
    // scroll offsets. With a left inset of 4, a top inset of 2, a horizontal scroll of 10 and a
    // vertical scroll of 30, it is (-6, -28).
    return {m_Insets.left - GetScrollValue(false), m_Insets.top - GetScrollValue(true)};
}

bool CTreeWidget::IsInTree(const CNode* node) const
{
    // The hidden root does not count, and a removed node fails too, because its parent chain ends
    // before reaching the root.
    return node && node != m_Root.get() && IsInSubtree(node, *m_Root);
}

bool CTreeWidget::CallHandler(Events event, CNode& node, CNode* other)
{
    // Returns false without a handler; callers that treat a missing handler as consent test
    // m_EventHandler themselves.
    if (!m_EventHandler)
        return false;
    // The handler may drop the tree, the node or the other node: all live until it returns.
    const boost::intrusive_ptr<CTreeWidget> hold(GetRefCount() > 0 ? this : nullptr);
    const NodePtr holdNode(&node), holdOther(other);
    // The handler is copied, so it may replace m_EventHandler while it runs.
    const EventHandler handler = m_EventHandler;
    return handler(*this, event, node, other);
}

CNode* CTreeWidget::AddNode(const graphics::CImage& icon, const std::u16string& text, CNode* parent, int userType,
                            int userData)
{
    // A null parent means the top level, under the hidden root.
    CNode* into = parent ? parent : m_Root.get();
    // A parent of another tree (or one removed from this) would put the node where this tree's
    // events and references never reach it.
    if (into != m_Root.get() && !IsInTree(into))
        return nullptr;
    // Only group nodes take children; a plain node as the parent makes the call fail with null.
    if (!into->ReadFlag(CNode::FlagGroup))
        return nullptr;
    NodePtr node(new CNode(icon, text, userType, userData));
    node->m_Parent = into;
    // New nodes always go last among the parent's children, and the old last sibling's owning link
    // takes them.
    if (CNode* last = LastChild(*into)) {
        node->m_PrevSibling = last;
        last->m_NextSibling = node;
    } else {
        into->m_FirstChild = node;
    }
    UpdateScrollBars();
    CallHandler(EventNodeAdded, *node, nullptr);
    // A handler that removed the new node leaves this the last holder: no pointer to a freed node.
    return node->GetRefCount() > 1 ? node.get() : nullptr;
}

// Detaches a node from its parent and siblings but keeps its own children. The reference is taken
// first, because overwriting the previous sibling's or the parent's link drops the reference that
// owned the node, and without it the node could be freed halfway through.
NodePtr CTreeWidget::Unlink(CNode& node)
{
    NodePtr held(&node);
    if (node.m_PrevSibling)
        node.m_PrevSibling->m_NextSibling = node.m_NextSibling;
    else if (node.m_Parent)
        node.m_Parent->m_FirstChild = node.m_NextSibling;
    if (node.m_NextSibling)
        node.m_NextSibling->m_PrevSibling = node.m_PrevSibling;
    node.m_Parent = nullptr;
    node.m_PrevSibling = nullptr;
    node.m_NextSibling = nullptr;
    return held;
}

bool CTreeWidget::MoveCore(CNode& node, CNode* newParent, CNode* after)
{
    CNode* parent = newParent ? newParent : m_Root.get();
    // The hidden root never moves, and a node cannot be placed after itself.
    if (&node == m_Root.get() || after == &node)
        return false;
    // Both ends in this tree: a node of another tree would leave that tree's references behind.
    if (!IsInTree(&node) || (parent != m_Root.get() && !IsInTree(parent)))
        return false;
    // `after`, when given, must already sit under `newParent`.
    if (after && after->m_Parent != newParent)
        return false;
    if (!parent->ReadFlag(CNode::FlagGroup))
        return false;
    // A node never goes into its own subtree: the tree would lose it in a cycle.
    if (IsInSubtree(parent, node))
        return false;
    // The node is already in that place: this counts as no move, so callers send no events.
    if (node.m_Parent == parent && node.m_PrevSibling == after)
        return false;

    // Unlink drops the old owning link; `held` carries ownership until it is stored again below.
    const NodePtr held = Unlink(node);
    // Insert behind `after`, or first.
    node.m_Parent = parent;
    if (after) {
        // The node takes over `after`'s old successor before `after`'s owning link is overwritten
        // with the node, so the chain never loses that successor.
        node.m_NextSibling = after->m_NextSibling;
        if (node.m_NextSibling)
            node.m_NextSibling->m_PrevSibling = &node;
        after->m_NextSibling = held;
        node.m_PrevSibling = after;
    } else {
        // Without `after`, the node becomes the first child, ahead of the old first child.
        node.m_NextSibling = parent->m_FirstChild;
        if (node.m_NextSibling)
            node.m_NextSibling->m_PrevSibling = &node;
        parent->m_FirstChild = held;
        node.m_PrevSibling = nullptr;
    }
    return true;
}

bool CTreeWidget::MoveNode(CNode& node, CNode* newParent, CNode* after)
{
    if (&node == m_Root.get())
        return false;
    const NodePtr held(&node);
    // The handler may veto the new parent, which is passed as null when it is the hidden root;
    // without a handler any valid move goes ahead.
    if (m_EventHandler && !CallHandler(EventCheckNodeParent, node, newParent == m_Root.get() ? nullptr : newParent))
        return false;
    // Held so the old parent stays valid when EventNodeMoved names it.
    const NodePtr previousParent(node.m_Parent);
    if (!MoveCore(node, newParent, after))
        return false;
    UpdateScrollBars();
    if (previousParent)
        CallHandler(EventNodeMoved, node, previousParent.get());
    return true;
}

void CTreeWidget::ForgetReferencesInto(const CNode& removed)
{
    // Each raw reference that lies in the removed subtree is cleared, and a drag whose node or
    // target is inside it ends entirely.
    if (IsInSubtree(m_Anchor, removed))
        m_Anchor = nullptr;
    if (IsInSubtree(m_AskedParent, removed))
        m_AskedParent = nullptr;
    if (IsInSubtree(m_DraggedNode, removed) || IsInSubtree(m_DropTarget, removed))
        EndDrag();
}

void CTreeWidget::RemoveNode(CNode& node)
{
    // Only nodes of this tree: a node of another tree (or one already removed) is left alone.
    if (!IsInTree(&node))
        return;
    // References are dropped while the node still has its links, then it is detached; `held` keeps
    // it alive through the handler, and after that only other holders keep it.
    ForgetReferencesInto(node);
    const NodePtr held = Unlink(node);
    UpdateScrollBars();
    CallHandler(EventNodeRemoved, node, nullptr);
}

void CTreeWidget::Clear()
{
    // The old root stays held until the call ends, so the old nodes are released only after the
    // fresh root has replaced it.
    const NodePtr old = m_Root;
    m_Anchor = nullptr;
    EndDrag();
    m_Root = new CNode(graphics::CImage(), std::u16string(), 0, 0);
    m_Root->m_Flags = CNode::FlagGroup;
}

void CTreeWidget::UpdateNodes()
{
    std::set<const CNode*> done;
    // Expands every ancestor of each selected node so that the node shows; `done` stops the climb
    // at an ancestor already handled through an earlier selected node.
    WalkAll(m_Root->GetFirstChild(), [&](CNode& n) {
        if (n.ReadFlag(CNode::FlagSelected))
            for (CNode* p = n.m_Parent; p && done.insert(p).second; p = p->m_Parent)
                p->RaiseFlag(CNode::FlagExpanded);
        return false;
    });
    UpdateScrollBars();
}

void CTreeWidget::ScrollToNode(const CNode& node)
{
    // Counts the visible rows before `node` while tracking its depth, then scrolls horizontally to
    // its indent and vertically so it sits three rows below the top. With a line height of 16 and
    // the node in row 10, y is 160 and the vertical value is 160 - 48 = 112, while rows 0 to 2
    // clamp to 0. A hidden or absent node leaves y at the full content height.
    const float L = GetLineHeight(), I = m_Indent;
    float x = 0.f, y = 0.f;
    WalkNodes(
        m_Root->GetFirstChild(), false,
        [&](CNode& n) {
            if (&n == &node)
                return true;
            y += L;
            return false;
        },
        [&] { x += I; }, [&] { x -= I; });
    SetScrollValue(false, x);
    SetScrollValue(true, std::max(0.f, y - 3.f * L));
}

void CTreeWidget::FindNodeByPos(const misc::Vector<float>& pos, CNode*& node, misc::Rect<float>& rect) const
{
    // The outputs are cleared first, so a miss returns null and an empty rect.
    node = nullptr;
    rect = misc::Rect<float>();
    if (!HasGeometry())
        return;
    const float L = GetLineHeight(), I = m_Indent;
    misc::Vector<float> corner = ContentOrigin();
    CNode* n = m_Root->GetFirstChild();
    // Stops at the first row whose top is at or below the point, since later rows lie further
    // down; a point above the first row finds nothing.
    while (n && pos.y > corner.y) {
        const misc::Vector<float> icon(n->m_Icon.GetRect().width, 0.f);
        // The row rect spans the indent column with the check glyph, the icon and the text, and it
        // is one pixel taller than a line, so it overlaps the next row's top and the earlier row
        // wins there. With a line height of 16 and the origin at y 0, a point at y 20 misses row 0
        // (0 to 17) and hits row 1 (16 to 33).
        const misc::Rect<float> r(corner.x, corner.y, I + icon.x + TextWidth(*n), L + 1.f);
        if (Contains(r, pos)) {
            node = n;
            rect = r;
            return;
        }
        // Same descent, sibling and climb rules as WalkNodes over expanded nodes, with corner.x
        // following the depth.
        if (n->GetFirstChild() && n->ReadFlag(CNode::FlagExpanded)) {
            n = n->GetFirstChild();
            corner.x += I;
        } else if (n->GetNextSibling()) {
            n = n->GetNextSibling();
        } else {
            while (n && !n->GetNextSibling()) {
                n = n->GetParent();
                corner.x -= I;
            }
            if (n)
                n = n->GetNextSibling();
        }
        corner.y += L;
    }
}

CNode* CTreeWidget::FindNodeByUserData(int value) const
{
    // Returns the first match in pre-order, collapsed subtrees included; null when there is none.
    CNode* found = nullptr;
    WalkAll(m_Root->GetFirstChild(), [&](CNode& n) {
        if (n.m_UserData != value)
            return false;
        found = &n;
        return true;
    });
    return found;
}

void CTreeWidget::GetSelectedNodes(SelectedNodesT& out) const
{
    out.clear();
    // Pre-order, hidden nodes included.
    WalkAll(m_Root->GetFirstChild(), [&](CNode& n) {
        if (n.ReadFlag(CNode::FlagSelected))
            out.push_back(&n);
        return false;
    });
}

void CTreeWidget::ClearSelection()
{
    WalkAll(m_Root->GetFirstChild(), [](CNode& n) {
        n.ClearFlag(CNode::FlagSelected);
        return false;
    });
}

// Clears the selection on every node below `top`, expanded or not, but not on `top` itself, and
// reports whether any was selected. The climb stops at `top`, so nodes outside its subtree are
// never touched.
bool CTreeWidget::DeselectDescendants(CNode& top)
{
    bool any = false;
    CNode* n = top.GetFirstChild();
    while (n) {
        any = any || n->ReadFlag(CNode::FlagSelected);
        n->ClearFlag(CNode::FlagSelected);
        if (n->GetFirstChild()) {
            n = n->GetFirstChild();
            continue;
        }
        while (n && n != &top && !n->GetNextSibling())
            n = n->GetParent();
        if (!n || n == &top)
            break;
        n = n->GetNextSibling();
    }
    return any;
}

void CTreeWidget::SetScrollValue(bool vertical, float value)
{
    // Does nothing without that scroll bar.
    if (const boost::intrusive_ptr<CScrollWidget> bar = vertical ? m_VerticalScroll : m_HorizontalScroll)
        bar->SetValue(value);
}

float CTreeWidget::GetScrollValue(bool vertical) const
{
    const CScrollWidget* bar = GetScroll(vertical);
    return bar ? bar->GetValue() : 0.f;
}

void CTreeWidget::UpdateScrollBars()
{
    // Scroll extents come from the visible rows: the widest row's right edge (the depth indent,
    // one indent for the glyph column, the icon and the text) and one line per row. Three rows
    // with a line height of 16 give a vertical maximum of 49. Each page is the widget size minus
    // the insets and the other bar.
    if (!HasGeometry())
        return;
    const float L = GetLineHeight(), I = m_Indent;
    float x = 0.f, width = 0.f, height = 0.f;
    WalkNodes(
        m_Root->GetFirstChild(), false,
        [&](CNode& n) {
            width = std::max(width, x + I + n.m_Icon.GetRect().width + TextWidth(n));
            height += L;
            return false;
        },
        [&] { x += I; }, [&] { x -= I; });
    const boost::intrusive_ptr<CScrollWidget> vertical = m_VerticalScroll, horizontal = m_HorizontalScroll;
    const float vw = vertical ? vertical->GetSize().x : 0.f, hh = horizontal ? horizontal->GetSize().y : 0.f;
    if (vertical) {
        vertical->SetMaxValue(height + 1.f);
        vertical->SetPageSize(m_Size.y - hh - m_Insets.top - m_Insets.bottom);
    }
    if (horizontal) {
        horizontal->SetMaxValue(width + I);
        const float page = m_Size.x - vw - m_Insets.left - m_Insets.right;
        horizontal->SetPageSize(page);
        // Horizontal buttons step half a page.
        horizontal->SetButtonValue(page / 2.f);
    }
    // Rows may have moved, so an ongoing drag picks its target again.
    UpdateDragTarget();
}

// Works out where a drop lands. It goes inside `target` when the target is a group and the node is
// dropped on its middle, or dropped after it while it is expanded and has children; otherwise it
// goes beside the target, under the target's parent. A null target gives null.
CNode* CTreeWidget::DropParent(CNode* target, int position) const
{
    if (!target)
        return nullptr;
    const bool inside = target->ReadFlag(CNode::FlagGroup) &&
                        (position == DropInside ||
                         (position == DropAfter && target->ReadFlag(CNode::FlagExpanded) && target->GetFirstChild()));
    return inside ? target : target->m_Parent;
}

void CTreeWidget::UpdateDragTarget()
{
    // Works only during a drag of a node that still exists.
    if (!m_Dragging || !m_DraggedNode)
        return;
    CNode* hit = nullptr;
    misc::Rect<float> r;
    FindNodeByPos(m_DragPos, hit, r);
    m_DropTarget = hit;
    if (!hit) {
        m_AskedParent = nullptr;
        return;
    }
    // Groups split the row into thirds (before, inside, after) and plain nodes into halves. With a
    // row height of 17, dy 5 is before (under 5.67), dy 10 is inside and dy 12 is after (from
    // 11.33 on).
    const float dy = m_DragPos.y - r.y, h = r.height;
    if (hit->ReadFlag(CNode::FlagGroup))
        m_DropPosition = dy < h / 3.f ? DropBefore : dy < 2.f * h / 3.f ? DropInside : DropAfter;
    else
        m_DropPosition = dy < h / 2.f ? DropBefore : DropAfter;
    CNode* const parent = DropParent(hit, m_DropPosition);
    CNode* const dragged = m_DraggedNode;
    // Shows no target for drops that would form a cycle, that hit the dragged node itself, or that
    // would leave it where it is, such as before its next sibling or after its previous one.
    if (IsInSubtree(parent, *dragged) || hit == dragged ||
        (m_DropPosition == DropBefore && hit == dragged->GetNextSibling()) ||
        (m_DropPosition == DropAfter && hit == dragged->GetPrevSibling())) {
        m_DropTarget = nullptr;
        m_AskedParent = nullptr;
        return;
    }
    // Without a handler every remaining target is allowed.
    if (!m_EventHandler)
        return;
    if (parent == m_AskedParent) {
        // Answered for this parent already: the answer stands while the pointer stays over it.
        if (!m_AskedAllowed)
            m_DropTarget = nullptr;
        return;
    }
    // Asks once for each new parent, passing the hidden root as null.
    const bool allowed = CallHandler(EventCheckNodeParent, *dragged, parent == m_Root.get() ? nullptr : parent);
    // The handler may have ended the drag or removed the target or the parent; RemoveNode cleared
    // what it took, and a parent no longer in the tree is not remembered.
    if (!m_Dragging) {
        m_DropTarget = nullptr;
        return;
    }
    m_AskedParent = parent == m_Root.get() || IsInTree(parent) ? parent : nullptr;
    m_AskedAllowed = allowed;
    if (!allowed)
        m_DropTarget = nullptr;
}

void CTreeWidget::ReportSelection()
{
    // The parent widget hears of every selection change through OnChildAction.
    if (m_Parent)
        m_Parent->OnChildAction("selection_changed", this);
}

// Collapsing deselects the descendants that are now hidden and reports only when one of them was
// selected; expanding changes no selection.
void CTreeWidget::ToggleExpansion(CNode& node)
{
    if (node.ReadFlag(CNode::FlagExpanded)) {
        node.ClearFlag(CNode::FlagExpanded);
        if (DeselectDescendants(node))
            ReportSelection();
    } else {
        node.RaiseFlag(CNode::FlagExpanded);
    }
}

void CTreeWidget::EndDrag()
{
    // Clears every drag reference.
    m_Dragging = false;
    m_DraggedNode = nullptr;
    m_DropTarget = nullptr;
    m_AskedParent = nullptr;
}

bool CTreeWidget::OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass)
{
    // Children such as the scroll bars get the press first; a press that is passed through reaches
    // only them.
    if (CWidget::OnMouseDown(pos, button, modifiers, pass))
        return true;
    if (pass)
        return false;
    // Held as in CallHandler, since the handlers called below may drop the widget.
    const boost::intrusive_ptr<CTreeWidget> hold(GetRefCount() > 0 ? this : nullptr);
    const misc::Vector<float> p(float(pos.x), float(pos.y));
    CNode* found = nullptr;
    misc::Rect<float> hit;
    FindNodeByPos(p, found, hit);
    if (!found) {
        // A press below or beside the rows clears the whole selection.
        if (DeselectDescendants(*m_Root))
            ReportSelection();
        return false;
    }
    // Held because the handlers below may remove the node.
    const NodePtr node(found);
    const float L = GetLineHeight(), I = m_Indent;
    const misc::Vector<float> t = TextureSize();
    // The check glyph is centred in the indent column at the row's left; pressing it toggles
    // expansion without touching the selection.
    if (Contains(misc::Rect<float>(hit.x + (I - t.x) / 2.f, hit.y + (L - t.y) / 2.f, t.x, t.y), p)) {
        ToggleExpansion(*node);
        UpdateScrollBars();
        return true;
    }
    const misc::Rect<float>& iconRect = node->m_Icon.GetRect();
    // On the icon the handler may consume the press; otherwise selection goes on, unless the
    // handler removed the node.
    if (Contains(misc::Rect<float>(hit.x + I, hit.y + (L - iconRect.height) / 2.f, iconRect.width, iconRect.height), p) &&
        CallHandler(EventIconClicked, *node, nullptr))
        return true;
    if (!IsInTree(node.get()))
        return true;

    // A shift-press, with an anchor under the same parent, clears that parent's subtree and then
    // selects the siblings from the anchor to the node, in either order. `count` becomes 1 at the
    // first end and 2 at the second. With children A B C D, anchor B and a click on D, A is
    // skipped, B, C and D are selected where the handler allows, and the walk stops at D. The
    // anchor does not move.
    if ((modifiers & ShiftPressed) && m_Anchor && m_Anchor != node.get() && m_Anchor->m_Parent == node->m_Parent) {
        const NodePtr parent(node->m_Parent), anchor(m_Anchor);
        DeselectDescendants(*parent);
        int count = 0;
        for (NodePtr child(parent->GetFirstChild()); child;) {
            // The handler may remove or move nodes: the walk holds the current and the next one
            // and ends where the chain under this parent no longer goes on.
            const NodePtr next(child->GetNextSibling());
            if (child == anchor || child == node)
                ++count;
            // Each child in range needs the handler's consent and must still sit under this
            // parent.
            if (count > 0 && (!m_EventHandler || CallHandler(EventOnNodeSelection, *child, nullptr)) &&
                child->m_Parent == parent.get())
                child->RaiseFlag(CNode::FlagSelected);
            if (count >= 2 || !next || next->m_Parent != parent.get())
                break;
            child = next;
        }
        ReportSelection();
        return true;
    }
    // Any other press sets the anchor for a later shift-press.
    m_Anchor = node.get();
    // Control toggles this one node and keeps the rest; deselecting asks nothing.
    if (modifiers & ControlPressed) {
        if (node->ReadFlag(CNode::FlagSelected))
            node->ClearFlag(CNode::FlagSelected);
        else if ((!m_EventHandler || CallHandler(EventOnNodeSelection, *node, nullptr)) && IsInTree(node.get()))
            node->RaiseFlag(CNode::FlagSelected);
        ReportSelection();
        return true;
    }
    // A plain press selects only this node and, when the handler allows it, starts a drag from it.
    DeselectDescendants(*m_Root);
    if ((!m_EventHandler || CallHandler(EventOnNodeSelection, *node, nullptr)) && IsInTree(node.get())) {
        node->RaiseFlag(CNode::FlagSelected);
        m_Dragging = true;
        m_DragPos = p;
        m_DraggedNode = node.get();
        m_DropTarget = nullptr;
        m_AskedParent = nullptr;
        // The target is computed at once from the press position.
        UpdateDragTarget();
    }
    ReportSelection();
    return true;
}

// While dragging, each move within one line height of an edge of the rows area scrolls one unit
// that way and then retargets. With a width of 200, a vertical bar 12 wide and a line height of
// 16, ax is 188, so x from 172 on scrolls right and x up to 16 scrolls left.
bool CTreeWidget::OnMouseMove(const misc::Vector<int>& pos, int modifiers, bool pass)
{
    if (m_Dragging) {
        const boost::intrusive_ptr<CTreeWidget> hold(GetRefCount() > 0 ? this : nullptr);
        m_DragPos = misc::Vector<float>(float(pos.x), float(pos.y));
        const int L = int(GetLineHeight());
        const int ax = int(m_Size.x - (m_VerticalScroll ? m_VerticalScroll->GetSize().x : 0.f));
        const int ay = int(m_Size.y - (m_HorizontalScroll ? m_HorizontalScroll->GetSize().y : 0.f));
        if (pos.x <= L)
            SetScrollValue(false, GetScrollValue(false) - 1.f);
        else if (ax - L <= pos.x)
            SetScrollValue(false, GetScrollValue(false) + 1.f);
        if (pos.y <= L)
            SetScrollValue(true, GetScrollValue(true) - 1.f);
        else if (ay - L <= pos.y)
            SetScrollValue(true, GetScrollValue(true) + 1.f);
        UpdateDragTarget();
    }
    return CWidget::OnMouseMove(pos, modifiers, pass);
}

bool CTreeWidget::OnMouseUp(const misc::Vector<int>& pos, int button, int modifiers, bool pass)
{
    if (CWidget::OnMouseUp(pos, button, modifiers, pass))
        return true;
    const boost::intrusive_ptr<CTreeWidget> hold(GetRefCount() > 0 ? this : nullptr);
    const bool wasDragging = m_Dragging;
    // Retargets at the release point; the handler asked there may end the drag.
    UpdateDragTarget();
    const NodePtr dragged(m_DraggedNode), target(m_DropTarget);
    const int position = m_DropPosition;
    // No drop happens without a drag that survived the retarget, a target and a node, or when the
    // release was passed through; every path ends the drag.
    if (!wasDragging || !m_Dragging || !target || !dragged || pass) {
        EndDrag();
        return false;
    }
    // The drag state is cleared before the move; the locals hold the nodes.
    EndDrag();
    const NodePtr previousParent(dragged->m_Parent);
    bool moved = false;
    // Dropped into a group, the node is appended as its last child. If it is already last there,
    // nothing moves; an empty group is expanded so the node shows.
    if (DropParent(target.get(), position) == target.get()) {
        CNode* last = LastChild(*target);
        if (last != dragged.get()) {
            if (!last)
                target->RaiseFlag(CNode::FlagExpanded);
            moved = MoveCore(*dragged, target.get(), last);
        }
    } else if (target->m_Parent) {
        // Beside the target: after the target itself, or after its previous sibling, which means
        // first place when it has none.
        CNode* after = position == DropAfter ? target.get() : target->GetPrevSibling();
        moved = MoveCore(*dragged, target->m_Parent, after);
    }
    if (moved) {
        // The moved node and its whole subtree lose their selection.
        DeselectDescendants(*dragged);
        dragged->ClearFlag(CNode::FlagSelected);
        UpdateScrollBars();
        CallHandler(EventNodeMoved, *dragged, previousParent.get());
        ReportSelection();
    }
    // A drop attempt consumes the release even when nothing moved.
    return true;
}

// On a double-click, a click on the icon goes to the handler and one on the text goes to the
// handler; anything else on the row, or a click the handler declines, toggles expansion.
bool CTreeWidget::OnDoubleClick(const misc::Vector<int>& pos, int modifiers, bool pass)
{
    if (CWidget::OnDoubleClick(pos, modifiers, pass))
        return true;
    const boost::intrusive_ptr<CTreeWidget> hold(GetRefCount() > 0 ? this : nullptr);
    const misc::Vector<float> p(float(pos.x), float(pos.y));
    CNode* found = nullptr;
    misc::Rect<float> hit;
    FindNodeByPos(p, found, hit);
    if (!found)
        return false;
    const NodePtr node(found);
    const float L = GetLineHeight(), I = m_Indent;
    const misc::Rect<float>& icon = node->m_Icon.GetRect();
    if (Contains(misc::Rect<float>(hit.x + I, hit.y + (L - icon.height) / 2.f, icon.width, icon.height), p) &&
        CallHandler(EventIconClicked, *node, nullptr))
        return true;
    // The text area runs from the end of the icon to the end of the row.
    if (Contains(misc::Rect<float>(hit.x + I + icon.width, hit.y, hit.width - I - icon.width, hit.height), p) &&
        CallHandler(EventTextDoubleClick, *node, nullptr))
        return true;
    ToggleExpansion(*node);
    UpdateScrollBars();
    return true;
}

bool CTreeWidget::OnMouseWheel(const misc::Vector<int>& pos, int steps, int modifiers, bool pass)
{
    if (CWidget::OnMouseWheel(pos, steps, modifiers, pass))
        return true;
    const boost::intrusive_ptr<CScrollWidget> bar = m_VerticalScroll;
    if (!bar)
        return false;
    const boost::intrusive_ptr<CTreeWidget> hold(GetRefCount() > 0 ? this : nullptr);
    // Wheel turns go to the vertical bar, and the drag target follows the scrolled rows.
    const bool taken = bar->OnMouseWheel(pos, steps, modifiers, pass);
    UpdateDragTarget();
    return taken;
}

void CTreeWidget::SetSize(float w, float h)
{
    // Page sizes depend on the size, so the bars are updated with it.
    CWidget::SetSize(w, h);
    UpdateScrollBars();
}

misc::Vector<float> CTreeWidget::GetPreferredSize() const
{
    // Width is two indents plus both bars' preferred widths; height is the larger of both bars
    // stacked and one line. Both are zero until the font and the glyph exist.
    if (!HasGeometry())
        return {0.f, 0.f};
    const misc::Vector<float> h = m_HorizontalScroll ? m_HorizontalScroll->GetPreferredSize() : misc::Vector<float>();
    const misc::Vector<float> v = m_VerticalScroll ? m_VerticalScroll->GetPreferredSize() : misc::Vector<float>();
    return {2.f * m_Indent + h.x + v.x, std::max(h.y + v.y, GetLineHeight())};
}

void CTreeWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates)
{
    const std::string& styleId = node.GetValue("tree_template");
    // The style is the template child whose id matches tree_template.
    const core::CSettingsGroup& style = templates.GetChildByAttribute("tree_template", "id", styleId, false);
    if (const core::CSettingsGroup* insets = style.GetNamedChildRef("insets"))
        SetInsets(Insets<float>{insets->GetValue<float>("left"), insets->GetValue<float>("right"),
                                insets->GetValue<float>("top"), insets->GetValue<float>("bottom")});
    const char* colorKeys[] = {"color_text_normal", "color_text_selected", "color_selection", "color_drag_target"};
    // Colour roles 0 to 3 follow the order of the keys.
    for (int role = 0; role < 4; ++role)
        m_Colors[role] = style.GetValue<graphics::Color>(colorKeys[role]);
    m_Font = core::CFontManager::Instance().GetItem(style.GetValue("font").c_str());
    if (!m_Font) {
        diag::CLog::Instance().Write("gui", diag::LogWarning, "CTreeWidget: no font '%s' in tree template '%s'",
                                     style.GetValue("font").c_str(), styleId.c_str());
        // Without rows it still takes its name, place and the rest of its description.
        CWidget::Load(node, templates);
        return;
    }
    m_Indent = style.GetValue<float>("offset");
    m_DragLineLength = style.GetValue<float>("drag_line_length");
    graphics::CTexture* check = core::CTextureManager::Instance().GetItem(style.GetValue("check_texture").c_str());
    // Exactly two frames are needed: DoDraw draws frame 1 for a collapsed group with children and
    // frame 0 otherwise.
    m_CheckTexture = check && check->EnumFrames() == 2 ? check : nullptr;
    if (!m_CheckTexture) {
        // Rows need the glyph's size: a tree without it stays empty and unsized.
        diag::CLog::Instance().Write("gui", diag::LogWarning,
                                     "CTreeWidget: check texture '%s' of tree template '%s' is missing or not two frames",
                                     style.GetValue("check_texture").c_str(), styleId.c_str());
        CWidget::Load(node, templates);
        return;
    }
    const graphics::CImage none;
    // The scroll bars start with empty images and take their look from the style's named children.
    m_VerticalScroll = new CScrollWidget(none, none, none, none, true, WidgetId(), 0, 0);
    m_VerticalScroll->Load(style.GetNamedChild("vertical_scroll"), templates);
    m_HorizontalScroll = new CScrollWidget(none, none, none, none, true, WidgetId(), 0, 0);
    m_HorizontalScroll->Load(style.GetNamedChild("horizontal_scroll"), templates);

    // Lays out the bars inside the preferred size minus the insets: the vertical one along the
    // right edge, above the horizontal one, and the horizontal one along the bottom, left of the
    // vertical one. The vertical bar's wheel factor and button step are one line.
    const float L = GetLineHeight();
    const misc::Vector<float> P = GetPreferredSize();
    const misc::Rect<float> R(m_Insets.left, m_Insets.top, P.x - m_Insets.left - m_Insets.right,
                              P.y - m_Insets.top - m_Insets.bottom);
    const misc::Vector<float> vs = m_VerticalScroll->GetSize(), hs = m_HorizontalScroll->GetSize();
    m_VerticalScroll->SetOffset(R.x + R.width - vs.x, R.y);
    m_VerticalScroll->SetSize(vs.x, R.height - hs.y);
    m_VerticalScroll->SetAnchors(AnchorRight | AnchorTop | AnchorBottom);
    m_VerticalScroll->SetMouseWheelK(L);
    m_VerticalScroll->SetButtonValue(L);
    m_HorizontalScroll->SetOffset(R.x, R.y + R.height - hs.y);
    m_HorizontalScroll->SetSize(R.width - vs.x, hs.y);
    m_HorizontalScroll->SetAnchors(AnchorLeft | AnchorRight | AnchorBottom);

    // The background image fills the widget as a box image and follows all four edges.
    m_Background = new CImageWidget(WidgetId(style.GetValue("background").c_str()), WidgetId(), 0, 0);
    graphics::CImage& image = m_Background->GetImage();
    image.SetFlags(image.GetFlags() | graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest);
    m_Background->SetAnchors(AnchorLeft | AnchorRight | AnchorTop | AnchorBottom);
    m_Background->SetSize(P.x, P.y);
    // The widget takes its preferred size before the children are added.
    SetSize(P.x, P.y);
    AddWidget(m_Background);
    AddWidget(m_VerticalScroll);
    AddWidget(m_HorizontalScroll);
    CWidget::Load(node, templates);
}

// Children draw first, then the rows, clipped to the area inside the insets, left of and above the
// bars, and shifted by the scroll offsets.
void CTreeWidget::DoDraw(graphics::CRenderer* renderer)
{
    CWidget::DoDraw(renderer);
    if (!HasGeometry())
        return;
    const float L = GetLineHeight(), I = m_Indent;
    const misc::Vector<float> t = TextureSize();
    const float vw = m_VerticalScroll ? m_VerticalScroll->GetSize().x : 0.f;
    const float hh = m_HorizontalScroll ? m_HorizontalScroll->GetSize().y : 0.f;
    renderer->PushState();
    renderer->SetClipPoly(misc::Poly4FromRect(
        misc::Rect<float>(m_Insets.left, m_Insets.top, m_Size.x - vw - m_Insets.left - m_Insets.right,
                          m_Size.y - hh - m_Insets.top - m_Insets.bottom)));
    const misc::Vector<float> origin = ContentOrigin();
    renderer->ApplyMatrix(misc::MatrixTranslation(origin.x, origin.y));
    const bool dropInside = m_Dragging && m_DropTarget && DropParent(m_DropTarget, m_DropPosition) == m_DropTarget;
    // x is the icon and text column of the current depth; the glyph sits one indent to its left,
    // which matches FindNodeByPos, where the row starts at the glyph column.
    float x = I, y = 0.f;
    WalkNodes(
        m_Root->GetFirstChild(), false,
        [&](CNode& n) {
            const misc::Rect<float>& icon = n.m_Icon.GetRect();
            const bool isTarget = m_Dragging && &n == m_DropTarget;
            const bool drawnSelected = n.ReadFlag(CNode::FlagSelected) || (isTarget && dropInside);
            // A drop beside the target shows a line m_DragLineLength long, starting where the text
            // starts: at the top of the row for before and at the bottom for after. A drop inside
            // highlights the target like a selection, but in the drag colour.
            if (isTarget && !dropInside) {
                const misc::Vector<float> a(x + icon.width, y + (m_DropPosition == DropBefore ? 0.f : L));
                renderer->RenderLine(a, a + misc::Vector<float>(m_DragLineLength, 0.f), GetTreeColor(ColorDragTarget));
            }
            if (n.ReadFlag(CNode::FlagGroup)) {
                // Frame 1 for a collapsed group with children, frame 0 for an expanded or empty
                // group.
                const unsigned frame = n.GetFirstChild() && !n.ReadFlag(CNode::FlagExpanded) ? 1u : 0u;
                renderer->RenderTexture(m_CheckTexture, x - I + (I - t.x) / 2.f, y + (L - t.y) / 2.f, frame, kWhite);
            }
            n.m_Icon.Draw(renderer, x, y + (L - icon.height) / 2.f);
            if (drawnSelected)
                renderer->RenderFilledPoly4(misc::Poly4FromRect(misc::Rect<float>(x + icon.width, y, TextWidth(n), L)),
                                            GetTreeColor(isTarget && dropInside ? ColorDragTarget : ColorSelection));
            graphics::Color color = GetTreeColor(drawnSelected ? ColorTextSelected : ColorTextNormal);
            // A node's own colour replaces the normal text colour only while the node is not drawn
            // selected; all-zero means it has none.
            if (!drawnSelected && !IsNoColor(n.m_Color))
                color = n.m_Color;
            renderer->RenderString(m_Font, n.m_Text, x + icon.width, y, -1, -1, 1.f, color, kNoColor);
            y += L;
            return false;
        },
        [&] { x += I; }, [&] { x -= I; });
    renderer->PopState();
}

} // namespace qz::gui
