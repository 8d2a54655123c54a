-- A handler that changes the tree during each kind of event: it removes the node it got, clears
-- the tree, moves the node or adds one. Nothing crashes, the node passed reads until the handler
-- returns, and the tree ends consistent with no drag left.
local T = qz.gui.CTreeWidget
local N = T.CNode
local host = qz.lua.CLua.GetLua("tree_cases")
local none = qz.graphics.CImage(nil)

local function text(n)
  local s = n.GetText()
  return s.c_str and s.c_str() or s
end

-- Every link agrees with its neighbours and every node is reachable once.
local function consistent()
  local seen = {}
  local function walk(first, parent)
    local prev = nil
    local n = first
    while n ~= nil do
      local key = text(n) .. n.GetUserData()
      if seen[key] then return false end
      seen[key] = true
      if not same(n.GetParent(), parent) then return false end
      if prev == nil then
        if n.GetPrevSibling() ~= nil then return false end
      elseif not same(n.GetPrevSibling(), prev) then
        return false
      end
      if not walk(n.GetFirstChild(), n) then return false end
      prev = n
      n = n.GetNextSibling()
    end
    return true
  end
  local first = tree.GetFirstNode()
  return first == nil or walk(first, first.GetParent())
end

local g, a, b, c, h, p
-- g (a b c), h (empty group), p with an icon: rows 0 to 5.
local function build()
  tree.SetEventHandler(host, nil)
  tree.Clear()
  g = tree.AddNode(none, "g", 0, 1)
  g.RaiseFlag(N.FlagGroup + N.FlagExpanded)
  a = tree.AddNode(none, "a", g, 0, 2)
  b = tree.AddNode(none, "b", g, 0, 3)
  c = tree.AddNode(none, "c", g, 0, 4)
  h = tree.AddNode(none, "h", 0, 5)
  h.RaiseFlag(N.FlagGroup)
  p = tree.AddNode(qz.graphics.CImage("icon"), "p", 0, 6)
  tree.UpdateNodes()
  tree.SetEventHandler(host, "meddle")
end

local actions = {
  remove = function(t, node) t.RemoveNode(node) end,
  clear = function(t) t.Clear() end,
  move = function(t, node) t.MoveNode(node, h, nil) end,
  add = function(t) t.AddNode(none, "new", 0, 99) end,
}
local at = function(row, depth, dx) return point(depth * 10 + (dx or 11), row * 12 + 6) end
local triggers = {
  { T.EventNodeAdded, "added", function() tree.AddNode(none, "n", g, 0, 50) end },
  { T.EventNodeMoved, "moved", function() tree.MoveNode(b, nil, nil) end },
  { T.EventNodeRemoved, "removed", function() tree.RemoveNode(b) end },
  { T.EventCheckNodeParent, "check by MoveNode", function() tree.MoveNode(b, h, nil) end },
  { T.EventCheckNodeParent, "check by a drag", function()
      send(WM_LBUTTONDOWN, 0, at(2, 1))
      send(WM_MOUSEMOVE, 0, at(4, 0))
      send(WM_MOUSEMOVE, 0, at(5, 0, 25))
      send(WM_LBUTTONUP, 0, at(5, 0, 25))
    end },
  { T.EventIconClicked, "icon click", function() send(WM_LBUTTONDOWN, 0, at(5, 0, 13)) send(WM_LBUTTONUP, 0, at(5, 0, 13)) end },
  { T.EventTextDoubleClick, "double click", function() send(WM_LBUTTONDBLCLK, 0, at(2, 1)) send(WM_LBUTTONUP, 0, at(2, 1)) end },
  { T.EventOnNodeSelection, "plain click", function() send(WM_LBUTTONDOWN, 0, at(2, 1)) send(WM_LBUTTONUP, 0, at(2, 1)) end },
  { T.EventOnNodeSelection, "control click", function() send(WM_LBUTTONDOWN, MK_CONTROL, at(2, 1)) send(WM_LBUTTONUP, MK_CONTROL, at(2, 1)) end },
  { T.EventOnNodeSelection, "shift click", function()
      local armed = want
      want = nil
      send(WM_LBUTTONDOWN, 0, at(1, 1))
      send(WM_LBUTTONUP, 0, at(1, 1))
      want = armed
      send(WM_LBUTTONDOWN, MK_SHIFT, at(3, 1))
      send(WM_LBUTTONUP, MK_SHIFT, at(3, 1))
    end },
}

-- The handler acts once, on the first event of the kind under test, then reads the node it got.
function meddle(t, event, node, other)
  if event == want and action ~= nil then
    local act = action
    action = nil
    act(t, node)
    read_back = text(node)
  end
  -- Icons and double clicks go on to their default after a false.
  return event ~= T.EventIconClicked and event ~= T.EventTextDoubleClick
end

for _, trigger in ipairs(triggers) do
  for what, act in pairs(actions) do
    local label = trigger[2] .. " / " .. what
    build()
    want, action, read_back = trigger[1], act, nil
    trigger[3]()
    check_eq(action, nil, label .. ": the event came")
    check(read_back ~= nil and read_back ~= "", label .. ": the node read during the call")
    check(consistent(), label .. ": links")
    check_eq(tree_dragging(), false, label .. ": no drag left")
    -- The tree goes on working: a row is added and found.
    tree.SetEventHandler(host, nil)
    check_eq(tree.AddNode(none, "after", 0, 77).GetUserData(), 77, label)
    check_eq(tree.FindNodeByUserData(77).GetUserData(), 77, label)
    check(consistent(), label .. ": links after")
    expect_no_error()
  end
end

tree.Clear()
check_eq(tree.GetFirstNode(), nil)
