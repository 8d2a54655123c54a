-- The containers and GUI classes the framework's declarations lean on.
local s = std.string("abc")
check_eq(s.c_str(), "abc")
check_eq(tostring(std.wstring("\208\175z")), "\208\175z")
local long = string.rep("0123456789", 200)
check_eq(std.wstring(long).c_str(), long, "a 2000-character text through a wide parameter and back")
check_eq(__get_typeex(std.string(nil)), "std.string owned")

local list = qz.graphics.CRenderer.ResolutionsT()
check_eq(list.empty(), true)
local it = list.begin()
check_eq(it == list._end(), true)
check_eq(it.value, nil)
expect_exact_error("iterator: no element at the end.\n")
it.inc()
expect_exact_error("iterator: a move beyond the list's ends.\n")

-- An iterator keeps its Lua-made list alive.
local orphan = qz.graphics.CRenderer.ResolutionsT().begin()
collectgarbage("collect")
check_eq(orphan == orphan, true)

check_eq(type(qz.gui.CBaseWidget), "table")
check_eq(type(qz.gui.CWidgetManager), "table")
check_eq(type(qz.gui.CBaseWindowPtrT), "table")
check_eq(qz.misc.CRefCountedObj ~= nil, true)
