#include <memory>
#include <string>

#include "bindings/containers/selected_nodes.h"
#include "bindings/gui/gui_groups.h"
#include "diag/log.h"
#include "graphics/image.h"
#include "gui/tree_widget.h"
#include "lua/lua.h"
#include "luabind/call_lua.h"
#include "misc/script_liveness.h"

namespace qz::lua {

namespace {

using gui::CTreeWidget;
using CNode = gui::CTreeWidget::CNode;

// Holds one liveness count on a Lua host, so a handler can tell that its host was closed.
class HostWatch {
public:
    explicit HostWatch(CLua& host) : m_Host(&host), m_Token(host.AcquireLivenessToken()) {}
    HostWatch(const HostWatch&) = delete;
    HostWatch& operator=(const HostWatch&) = delete;
    ~HostWatch() { misc::ReleaseLivenessToken(m_Token); }

    CLua* Get() const { return m_Token->alive ? m_Host : nullptr; }

private:
    CLua* m_Host;
    misc::LivenessToken* m_Token;
};

// Reports the tree's events to a global Lua function of one host and passes its answer back.
// The name is a copy of its own (a Lua string may be collected); the host is checked before
// every call, so a tree that outlives its host's state answers false instead of calling into it.
class LuaTreeEventHandler {
public:
    LuaTreeEventHandler(CLua& host, const char* name)
        : m_Name(name), m_Host(std::make_shared<HostWatch>(host))
    {
    }

    bool operator()(CTreeWidget& tree, const CTreeWidget::Events event, CNode& node, CNode* other) const
    {
        CLua* host = m_Host->Get();
        if (!host) {
            diag::CLog::Instance().Write("lua", diag::LogError,
                                         "CTreeWidget: the Lua state of the event handler %s is closed.",
                                         m_Name.c_str());
            return false;
        }
        bool result = false;
        if (!luabind::CallLuaFunction(*host, m_Name.c_str(), result, &tree, int(event), &node, other))
            return false;
        return result;
    }

private:
    std::string m_Name;
    std::shared_ptr<HostWatch> m_Host;
};

// A nil name removes the tree's handler.
void SetEventHandler(CTreeWidget& tree, CLua& host, const char* name)
{
    if (!name) {
        tree.SetEventHandler(CTreeWidget::EventHandler());
        return;
    }
    tree.SetEventHandler(CTreeWidget::EventHandler(LuaTreeEventHandler(host, name)));
}

// The node under a point of the tree's own coordinates, and its row's rectangle. The tree writes
// the node through a reference to a pointer, which no Lua value can stand for: scripts pass a node
// or nil in its place (it is not read), get the rectangle written into the one they pass, and get
// the node (nil when no row is there) as the call's result.
CNode* FindNodeByPos(const CTreeWidget& tree, const misc::Vector<float>& pos, CNode* /*node*/, misc::Rect<float>& rect)
{
    CNode* found = nullptr;
    tree.FindNodeByPos(pos, found, rect);
    return found;
}

luabind::Class<CTreeWidget> TreeWidgetClass()
{
    using graphics::CImage;
    return luabind::Class<CTreeWidget>("CTreeWidget")
        .Base<gui::CWidget>()
        .Constructor(+[]() { return new CTreeWidget(); })
        .Constant("EventNodeAdded", CTreeWidget::EventNodeAdded)
        .Constant("EventNodeMoved", CTreeWidget::EventNodeMoved)
        .Constant("EventNodeRemoved", CTreeWidget::EventNodeRemoved)
        .Constant("EventCheckNodeParent", CTreeWidget::EventCheckNodeParent)
        .Constant("EventIconClicked", CTreeWidget::EventIconClicked)
        .Constant("EventTextDoubleClick", CTreeWidget::EventTextDoubleClick)
        .Constant("EventOnNodeSelection", CTreeWidget::EventOnNodeSelection)
        .Method("SetEventHandler", &SetEventHandler, luabind::Required{1})
        .Method("AddNode",
                static_cast<CNode* (CTreeWidget::*)(const CImage&, const std::u16string&, CNode*, int, int)>(
                    &CTreeWidget::AddNode))
        .Method("AddNode", static_cast<CNode* (CTreeWidget::*)(const CImage&, const std::u16string&, int, int)>(
                               &CTreeWidget::AddNode))
        .Method("MoveNode", &CTreeWidget::MoveNode, luabind::Required{1})
        .Method("RemoveNode", &CTreeWidget::RemoveNode, luabind::Required{1})
        .Method("UpdateNodes", &CTreeWidget::UpdateNodes)
        .Method("Clear", &CTreeWidget::Clear)
        .Method("ScrollToNode", &CTreeWidget::ScrollToNode, luabind::Required{1})
        .Method("FindNodeByPos", &FindNodeByPos)
        .Method("FindNodeByUserData", &CTreeWidget::FindNodeByUserData)
        .Method("GetFirstNode", static_cast<CNode* (CTreeWidget::*)()>(&CTreeWidget::GetFirstNode))
        .Method("GetFirstNode", static_cast<const CNode* (CTreeWidget::*)() const>(&CTreeWidget::GetFirstNode))
        .Method("GetSelectedNodes", &ReadSelectedNodes)
        .Method("ClearSelection", &CTreeWidget::ClearSelection)
        .Method("SetScrollValue", &CTreeWidget::SetScrollValue)
        .Method("GetScrollValue", &CTreeWidget::GetScrollValue);
}

// Nodes belong to their tree: Lua never owns one, and one released by its tree reads as dead.
luabind::Class<CNode> NodeClass()
{
    using graphics::CImage;
    return luabind::Class<CNode>("CNode")
        .Constant("FlagSelected", CNode::FlagSelected)
        .Constant("FlagExpanded", CNode::FlagExpanded)
        .Constant("FlagGroup", CNode::FlagGroup)
        .Method("GetIcon", static_cast<const CImage& (CNode::*)() const>(&CNode::GetIcon))
        .Method("GetIcon", static_cast<CImage& (CNode::*)()>(&CNode::GetIcon))
        .Method("SetText", &CNode::SetText)
        .Method("GetText", &CNode::GetText)
        .Method("SetUserData", &CNode::SetUserData)
        .Method("GetUserData", &CNode::GetUserData)
        .Method("SetUserType", &CNode::SetUserType)
        .Method("GetUserType", &CNode::GetUserType)
        .Method("SetColor", &CNode::SetColor)
        .Method("GetColor", &CNode::GetColor)
        // The links in pairs: a const node leads only to const nodes.
        .Method("GetParent", +[](CNode& n) { return n.GetParent(); })
        .Method("GetParent", +[](const CNode& n) -> const CNode* { return n.GetParent(); })
        .Method("GetFirstChild", +[](CNode& n) { return n.GetFirstChild(); })
        .Method("GetFirstChild", +[](const CNode& n) -> const CNode* { return n.GetFirstChild(); })
        .Method("GetNextSibling", +[](CNode& n) { return n.GetNextSibling(); })
        .Method("GetNextSibling", +[](const CNode& n) -> const CNode* { return n.GetNextSibling(); })
        .Method("GetPrevSibling", +[](CNode& n) { return n.GetPrevSibling(); })
        .Method("GetPrevSibling", +[](const CNode& n) -> const CNode* { return n.GetPrevSibling(); })
        .Method("RaiseFlag", &CNode::RaiseFlag)
        .Method("ReadFlag", &CNode::ReadFlag)
        .Method("ClearFlag", &CNode::ClearFlag);
}

} // namespace

void DeclareTreeWidget(luabind::Namespace& gui)
{
    gui.Add(TreeWidgetClass());
    gui.Add(luabind::DeclarePtrClass<CTreeWidget>("CTreeWidgetPtrT"));
    luabind::Namespace nested("CTreeWidget");
    nested.Add(NodeClass());
    nested.Add(DeclareSelectedNodesClass("SelectedNodesT"));
    gui.Add(std::move(nested));
}

} // namespace qz::lua
