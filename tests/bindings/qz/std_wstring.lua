-- std.wstring: the rows both string classes share, then the text conversions.
local here = debug.getinfo(1, "S").source:match("^@(.*/)") or ""
dofile(here .. "strings/rows.lua")(std.wstring, "std.wstring")

-- UTF-8 in, UTF-16 units inside, UTF-8 out.
local ya = std.wstring("\208\175z")
check_eq(ya.size(), 2)
check_eq(ya.at(0), "\208\175", "a unit reads as its UTF-8 text")
check_eq(ya.begin().value, "\208\175")
local long = string.rep("\208\175bc\226\130\172", 500)
local w = std.wstring(long)
check_eq(w.size(), 2000)
check_eq(tostring(w), long, "a 2,000-character text through std.wstring and back")
check_eq(w.c_str(), long)
check_eq(std.wstring("x").append(long).size(), 2001)
-- A character parameter takes one byte: only ASCII is a whole character.
local p = std.wstring("a")
p.push_back("b")
check_eq(tostring(p), "ab")
local it = p.begin()
it.value = "z"
check_eq(tostring(p), "zb")
-- An unpaired surrogate reads as U+FFFD.
local s = std.wstring("\240\159\152\128")
check_eq(s.size(), 2)
check_eq(s.at(0), "\239\191\189")
check_eq(s.rbegin().value, "\239\191\189")
