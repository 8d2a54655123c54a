-- std.string: the rows both string classes share.
local here = debug.getinfo(1, "S").source:match("^@(.*/)") or ""
dofile(here .. "strings/rows.lua")(std.string, "std.string")

-- Bytes pass through unchanged.
check_eq(tostring(std.string("\208\175")), "\208\175")
check_eq(std.string("\208\175").size(), 2)
check_eq(std.string("a\0b").size(), 1, "a Lua string is cut at its NUL")
