-- The event handler: what each answer does, a replaced handler, a missing function, a nil name.
local host = qz.lua.CLua.GetLua("tree_cases")
local T = qz.gui.CTreeWidget
local N = qz.gui.CTreeWidget.CNode
local icon = qz.graphics.CImage(nil)

calls = {}
answer = nil
function record(tree, event, node, other)
  calls[#calls + 1] = { event = event, node = node, other = other }
  return answer
end
function second(tree, event, node, other)
  calls[#calls + 1] = { event = event, second = true }
  return true
end

local tree = T()
-- Without a handler everything works and nothing is called.
local g = tree.AddNode(icon, "group", 0, 1)
g.RaiseFlag(N.FlagGroup)
local a = tree.AddNode(icon, "a", 0, 2)
check(tree.MoveNode(a, g, nil))
check_eq(a.GetParent().GetUserData(), 1)
check_eq(#calls, 0)
expect_no_error()

-- The node added is passed with other nil; the tree passes itself first.
tree.SetEventHandler(host, "record")
local b = tree.AddNode(icon, "b", g, 5, 6)
check_eq(#calls, 1)
check_eq(calls[1].event, T.EventNodeAdded)
check_eq(calls[1].node.GetUserData(), 6)
check_eq(b.GetUserType(), 5)
check_eq(calls[1].other, nil)
expect_exact_error("CallLuaFunction: return value can't be converted to desired type.")

-- Nothing, 0, 2, false, true as the answer to a check before a move.
local cases = {
  { nil, false, "CallLuaFunction: return value can't be converted to desired type." },
  { 0, false }, { 0.5, false }, { 2, true }, { -1.5, true }, { false, false }, { true, true }, { "yes", false, "CallLuaFunction: return value can't be converted to desired type." },
}
for i, c in ipairs(cases) do
  answer = c[1]
  calls = {}
  local moved = tree.MoveNode(a, (a.GetParent().GetParent() == nil) and g or nil, nil)
  check_eq(moved, c[2], "case " .. i)
  check_eq(calls[1].event, T.EventCheckNodeParent, "case " .. i)
  if c[3] then expect_exact_error(c[3]) end
  if moved then
    check_eq(calls[2].event, T.EventNodeMoved, "case " .. i)
    -- EventNodeMoved's answer is ignored; with true there is no report either.
    if c[3] then expect_exact_error(c[3]) end
  end
  expect_no_error()
end

-- A second SetEventHandler replaces the first.
tree.SetEventHandler(host, "second")
calls = {}
tree.AddNode(icon, "c", 0, 7)
check_eq(#calls, 1)
check_eq(calls[1].second, true)

-- A nil name removes the handler.
tree.SetEventHandler(host, nil)
calls = {}
tree.AddNode(icon, "d", 0, 8)
check_eq(#calls, 0)
expect_no_error()

-- A missing global: reported at the first event with its name, counted as false; the tree works on.
tree.SetEventHandler(host, "no_such_handler")
expect_no_error()
local e = tree.AddNode(icon, "e", 0, 9)
check_eq(e.GetUserData(), 9)
expect_exact_error("CallLuaFunction: error - can't find function no_such_handler.")
check_eq(tree.MoveNode(e, g, nil), false)
expect_exact_error("CallLuaFunction: error - can't find function no_such_handler.")
check_eq(e.GetParent().GetParent(), nil)

-- A Lua error is reported unchanged and counts as false; the stack is left as found.
function failing() error("handler broke") end
tree.SetEventHandler(host, "failing")
check_eq(tree.MoveNode(e, g, nil), false)
expect_error("handler broke")
expect_no_error()
