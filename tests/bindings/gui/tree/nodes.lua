-- Adding, finding, moving and flagging nodes, and nodes that their tree released.
local host = qz.lua.CLua.GetLua("tree_cases")
local T = qz.gui.CTreeWidget
local N = qz.gui.CTreeWidget.CNode
local icon = qz.graphics.CImage(nil)

local tree = T()
local top = tree.AddNode(icon, "top", 3, 7)
check_eq(top.GetUserType(), 3)
check_eq(top.GetUserData(), 7)
check_eq(top.GetText().c_str and top.GetText().c_str() or top.GetText(), "top")
check_eq(tree.FindNodeByUserData(7).GetUserType(), 3)

-- A node inside a collapsed branch is found too.
local g = tree.AddNode(icon, "group", 0, 1)
g.RaiseFlag(N.FlagGroup)
local h = tree.AddNode(icon, "inner", g, 0, 2)
h.RaiseFlag(N.FlagGroup)
local deep = tree.AddNode(icon, "deep", h, 4, 40)
check_eq(g.ReadFlag(N.FlagExpanded), false)
check_eq(tree.FindNodeByUserData(40).GetUserType(), 4)
check_eq(tree.FindNodeByUserData(99), nil)

-- The links come in pairs: from a const node only to const nodes, which read but never change.
local N_ = "qz.gui.CTreeWidget.CNode"
-- (__const marks the value it is given, so each const view is a fresh value of the node.)
local cg = __const(tree.FindNodeByUserData(1))
check_eq(__get_typeex(g.GetFirstChild()), N_)
check_eq(__get_typeex(cg.GetFirstChild()), N_ .. " const")
check_eq(cg.GetFirstChild().GetFirstChild().GetUserData(), 40)
check_eq(__get_typeex(cg.GetParent()), N_ .. " const")
check_eq(__get_typeex(__const(tree.FindNodeByUserData(7)).GetNextSibling()), N_ .. " const")
check_eq(__get_typeex(cg.GetPrevSibling()), N_ .. " const")
check_eq(__get_typeex(g.GetPrevSibling()), N_)
check_eq(__const(tree.FindNodeByUserData(2)).GetNextSibling(), nil)
cg.GetFirstChild().SetUserData(5)
expect_error("Can't match method to call")
check_eq(h.GetUserData(), 2)
expect_no_error()

-- Under a parent without FlagGroup: nil and no event.
events = 0
function count() events = events + 1 return true end
tree.SetEventHandler(host, "count")
check_eq(tree.AddNode(icon, "x", top, 0, 0), nil)
check_eq(events, 0)

-- MoveNode refusals: nothing moves and no EventNodeMoved follows.
moved = 0
function count_moves(tree, event) if event == T.EventNodeMoved then moved = moved + 1 end return true end
tree.SetEventHandler(host, "count_moves")
function refuse(tree, event) events = events + 1 return event ~= T.EventCheckNodeParent end
local root = g.GetParent()
check_eq(root.GetParent(), nil)
local refusals = {
  { "hidden root", function() return tree.MoveNode(root, g, nil) end },
  { "itself as parent", function() return tree.MoveNode(g, g, nil) end },
  { "its subtree as parent", function() return tree.MoveNode(g, h, nil) end },
  { "after not a child", function() return tree.MoveNode(top, g, deep) end },
  { "parent without FlagGroup", function() return tree.MoveNode(g, top, nil) end },
  { "same place", function() return tree.MoveNode(deep, h, nil) end },
}
for _, r in ipairs(refusals) do
  check_eq(r[2](), false, r[1])
  check_eq(moved, 0, r[1])
end
tree.SetEventHandler(host, "refuse")
events = 0
check_eq(tree.MoveNode(top, g, nil), false, "handler says false")
check_eq(events, 1, "only the check was asked")
check_eq(top.GetParent().GetParent(), nil)

-- What the moves pass: the hidden root as the former parent of a top-level node, nil for the top level.
seen = {}
function watch(tree, event, node, other)
  seen[#seen + 1] = { event, other }
  return true
end
tree.SetEventHandler(host, "watch")
check(tree.MoveNode(top, g, nil))
check_eq(seen[1][1], T.EventCheckNodeParent)
check_eq(seen[1][2].GetUserData(), 1)
check_eq(seen[2][1], T.EventNodeMoved)
check_eq(seen[2][2].GetParent(), nil, "the hidden root was the former parent")
seen = {}
check(tree.MoveNode(top, nil, nil))
check_eq(seen[1][1], T.EventCheckNodeParent)
check_eq(seen[1][2], nil, "nil for the top level")
check_eq(seen[2][2].GetUserData(), 1)

-- Flags: ReadFlag of a sum is true when either is set; RaiseFlag of that sum changes nothing
-- on a selected collapsed node.
local sum = N.FlagSelected + N.FlagExpanded
top.RaiseFlag(N.FlagSelected)
check_eq(top.ReadFlag(sum), true)
top.RaiseFlag(sum)
check_eq(top.ReadFlag(N.FlagExpanded), false)
top.ClearFlag(sum)
check_eq(top.ReadFlag(sum), false)
expect_no_error()

-- Nodes released by their tree are refused, never read.
tree.SetEventHandler(host, nil)
tree.RemoveNode(h)
check_eq(deep.GetUserData(), nil)
expect_error("")
check_eq(h.GetText(), nil)
expect_error("")
tree.Clear()
check_eq(top.GetUserType(), nil)
expect_error("")
check_eq(tree.GetFirstNode(), nil)
expect_no_error()

-- A node removed by the handler while it is being added: AddNode gives nil.
function remove_new(t, event, node) if event == T.EventNodeAdded then t.RemoveNode(node) end return true end
tree.SetEventHandler(host, "remove_new")
check_eq(tree.AddNode(icon, "gone", 0, 5), nil)
check_eq(tree.GetFirstNode(), nil)
expect_no_error()
