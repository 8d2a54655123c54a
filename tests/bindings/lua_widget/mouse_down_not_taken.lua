-- A press handler answering false, nothing, or a number: the normal routing runs after the Lua
-- code unless the answer converts to true.
T = { __CreateInstance = function() return "" end }
calls = 0
answers = { false, 0, 1, nil }
function T.OnMouseDown(w, pos, button, mods, pass)
  calls = calls + 1
  return answers[calls]
end
lw.SetLua("lua_widget_cases")
lw.SetOverloadTable("T")

check(fire("down", 10, 10, false), "false: the child takes it")
check_eq(journal(), "down@10,10")
check(fire("down", 11, 11, false), "0 counts as false")
check_eq(journal(), "down@11,11")
check(fire("down", 12, 12, false), "1 counts as true")
check_eq(journal(), "")
check(fire("down", 13, 13, false), "no answer: reported, and the child takes it")
expect_exact_error("CallLuaFunction: return value can't be converted to desired type.")
check_eq(journal(), "down@13,13")

-- A Lua error counts as false too.
function T.OnMouseUp() error("broken handler") end
lw.SetOverloadTable("T")
check(fire("up", 14, 14, false))
expect_error("broken handler")
check_eq(journal(), "up@14,14")
check_eq(calls, 4)
