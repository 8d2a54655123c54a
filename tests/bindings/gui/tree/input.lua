-- Clicks, double clicks and drags on the described tree through the widget manager, reaching a
-- Lua handler that logs every event and vetoes what the table `vetoes` names; what the handler
-- lets through shows in the selected-nodes vector. Also the row under a point.
local T = qz.gui.CTreeWidget
local N = T.CNode
local host = qz.lua.CLua.GetLua("tree_cases")
local none = qz.graphics.CImage(nil)
local names = { [0] = "added", "moved", "removed", "check", "icon", "dbl", "select" }

local function text(n)
  local s = n.GetText()
  return s.c_str and s.c_str() or s
end
local function name(n)
  if n == nil then return "nil" end
  if n.GetParent() == nil then return "root" end
  return text(n)
end

journal = {}
vetoes = {}
function on_tree(t, event, node, other)
  local entry = names[event] .. " " .. text(node)
  if other ~= nil or event == T.EventCheckNodeParent or event == T.EventNodeMoved then
    entry = entry .. ">" .. name(other)
  end
  journal[#journal + 1] = entry
  return not (vetoes[names[event]] == true or vetoes[names[event] .. " " .. text(node)] == true)
end
local function take()
  local s = table.concat(journal, ", ")
  journal = {}
  return s
end
local function selected()
  local v = T.SelectedNodesT()
  tree.GetSelectedNodes(v)
  local out = {}
  for i = 0, v.size() - 1 do out[#out + 1] = text(v.at(i)) end
  return table.concat(out, " ")
end

-- g (a b c), x, h (empty), p with an icon: rows 0 to 6, a to c at depth 1.
local function group(n) n.RaiseFlag(N.FlagGroup + N.FlagExpanded) return n end
local g = group(tree.AddNode(none, "g", 0, 1))
local a = tree.AddNode(none, "a", g, 0, 2)
local b = tree.AddNode(none, "b", g, 0, 3)
local c = tree.AddNode(none, "c", g, 0, 4)
local x = tree.AddNode(none, "x", 0, 5)
local h = tree.AddNode(none, "h", 0, 6)
h.RaiseFlag(N.FlagGroup)
local p = tree.AddNode(qz.graphics.CImage("icon"), "p", 0, 7)
tree.UpdateNodes()
tree.SetEventHandler(host, "on_tree")

local function at(row, depth, dx) return point(depth * 10 + (dx or 11), row * 12 + 6) end
local function click(row, depth, mods, dx)
  send(WM_LBUTTONDOWN, mods or 0, at(row, depth, dx))
  send(WM_LBUTTONUP, mods or 0, at(row, depth, dx))
end

-- The row under a point and its rectangle; the node argument is not read.
local r = qz.misc.FloatRect(1, 2, 3, 4)
check(same(tree.FindNodeByPos(qz.misc.FloatVector(11, 18), nil, r), a))
check_eq(r.X, 10)
check_eq(r.Y, 12)
check_eq(r.Width, 20)
check_eq(r.Height, 13)
check(same(tree.FindNodeByPos(qz.misc.FloatVector(5, 80), g, r), p))
check_eq(tree.FindNodeByPos(qz.misc.FloatVector(5, 200), a, r), nil)
check_eq(r.X + r.Y + r.Width + r.Height, 0)
check_eq(take(), "")

-- Plain, Control and Shift clicks: one selection event per node, Shift asking for each sibling.
local cases = {
  { "plain click on a", function() click(1, 1) end, "select a", "a" },
  { "control click on c", function() click(3, 1, MK_CONTROL) end, "select c", "a c" },
  { "control click on selected a: no question", function() click(1, 1, MK_CONTROL) end, "", "c" },
  { "shift click from a to c", function() click(3, 1, MK_SHIFT) end, "select a, select b, select c", "a b c" },
  { "shift click with b vetoed", function() vetoes["select b"] = true click(3, 1, MK_SHIFT) end,
    "select a, select b, select c", "a c" },
  { "plain click on vetoed b", function() vetoes["select b"] = true click(2, 1) end, "select b", "" },
  { "icon click consumed", function() click(6, 0, 0, 13) end, "icon p", "" },
  { "icon click let through", function() vetoes.icon = true click(6, 0, 0, 13) end, "icon p, select p", "p" },
}
for _, case in ipairs(cases) do
  vetoes = {}
  case[2]()
  check_eq(take(), case[3], case[1])
  check_eq(selected(), case[4], case[1])
  check_eq(tree_dragging(), false, case[1])
end
vetoes = {}
expect_no_error()

-- A double click on a text: consumed when the handler says true, else the group folds.
send(WM_LBUTTONDBLCLK, 0, at(0, 0))
send(WM_LBUTTONUP, 0, at(0, 0))
check_eq(take(), "dbl g")
check(g.ReadFlag(N.FlagExpanded))
vetoes.dbl = true
send(WM_LBUTTONDBLCLK, 0, at(0, 0))
send(WM_LBUTTONUP, 0, at(0, 0))
check_eq(take(), "dbl g")
check_eq(g.ReadFlag(N.FlagExpanded), false)
send(WM_LBUTTONDBLCLK, 0, at(0, 0))
send(WM_LBUTTONUP, 0, at(0, 0))
check(g.ReadFlag(N.FlagExpanded))
vetoes = {}
take()
tree.ClearSelection()

-- Drag x into h: refused by the check (no move, no drop target), then allowed with EventNodeMoved,
-- whose other is the hidden root x came from.
local function drag(fromRow, fromDepth, toRow, toDepth, dy)
  send(WM_LBUTTONDOWN, 0, at(fromRow, fromDepth))
  send(WM_MOUSEMOVE, 0, point(toDepth * 10 + 11, toRow * 12 + dy))
  send(WM_LBUTTONUP, 0, point(toDepth * 10 + 11, toRow * 12 + dy))
end
vetoes.check = true
drag(4, 0, 5, 0, 6)
check_eq(take(), "select x, check x>h", "asked once while the parent under the pointer stays")
check(same(x.GetParent(), g.GetParent()))
check_eq(tree_dragging(), false)
vetoes = {}
drag(4, 0, 5, 0, 6)
check_eq(take(), "select x, check x>h, moved x>root")
check(same(x.GetParent(), h))
check(h.ReadFlag(N.FlagExpanded), "a drop into an empty group opens it")
check_eq(selected(), "", "the dropped node is deselected")
-- Rows now: g a b c h x(depth 1) p. Drag a below p: to the top level, so the check passes nil.
drag(1, 1, 6, 0, 10)
check_eq(take(), "select a, check a>nil, moved a>g")
check(same(a.GetParent(), g.GetParent()))
check(same(p.GetNextSibling(), a))
check_eq(tree_dragging(), false)
expect_no_error()

tree.SetEventHandler(host, nil)
tree.Clear()
