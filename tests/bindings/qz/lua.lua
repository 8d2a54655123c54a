-- The Lua host class: hosts found by name, code run through string objects.
local main = qz.lua.CLua.GetLua("bindqz_cases")
check_eq(main.GetId().c_str(), "bindqz_cases")
check_eq(__get_typeex(main.GetId()), "std.string const")
check_eq(qz.lua.CLua.GetLua("no such host"), nil)

local other = qz.lua.CLua("bindqz_other", false)
check_eq(__get_typeex(other), "qz.lua.CLua owned")
check_eq(qz.lua.CLua.GetLua("bindqz_other").GetId().c_str(), "bindqz_other")
check_eq(other.Run(std.string("x = 1 + 1")), true)
check_eq(other.Run(std.wstring("y = 2")), true)
