-- SetOverloadTable calls "<table>.__CreateInstance" each time; a non-empty string answer becomes
-- the table, and the handler cache starts again.
Class = {}
made = 0
function Class.__CreateInstance()
  made = made + 1
  local name = "Instance" .. made
  _G[name] = { OnKeyUp = function() hit = name .. ".OnKeyUp" return true end }
  return name
end
local function key(kind)
  hit = nil
  fire(kind, 0, 0, false, 1)
  return hit
end
lw.SetLua("lua_widget_cases")
lw.SetOverloadTable("Class")
check_eq(made, 1)
check_eq(lw.GetOverloadTable(), "Instance1")
check_eq(key("keyup"), "Instance1.OnKeyUp")

-- A handler defined after the first lookup is found only after the cache is cleared.
check_eq(key("keydown"), nil)
Instance1.OnKeyDown = function() hit = "late" return true end
check_eq(key("keydown"), nil, "the absence is cached")
lw.SetOverloadTable("Class")
check_eq(made, 2)
check_eq(lw.GetOverloadTable(), "Instance2")
Instance2.OnKeyDown = function() hit = "Instance2.OnKeyDown" return true end
check_eq(key("keydown"), "Instance2.OnKeyDown", "a new table looks again")

-- An empty answer keeps the given name.
Plain = { __CreateInstance = function() return "" end }
lw.SetOverloadTable("Plain")
check_eq(lw.GetOverloadTable(), "Plain")

-- Called without looking first: a table without it is reported, and its name stays.
Bare = { OnKeyDown = function() hit = "Bare.OnKeyDown" return true end }
lw.SetOverloadTable("Bare")
expect_exact_error("CallLuaFunction: error - can't find function Bare.__CreateInstance.")
check_eq(lw.GetOverloadTable(), "Bare")
check_eq(key("keydown"), "Bare.OnKeyDown")

-- Any length of table name.
local long = string.rep("n", 300)
_G[long] = { __CreateInstance = function() return "" end, OnKeyUp = function() hit = "long" return true end }
lw.SetOverloadTable(long)
check_eq(key("keyup"), "long")

-- A table set before the state is stored as it is; nothing is called.
lw.SetLua("no such state")
lw.SetOverloadTable("Class")
check_eq(made, 2)
check_eq(lw.GetOverloadTable(), "Class")
check_eq(key("keyup"), nil, "without a state the widget is plain")
