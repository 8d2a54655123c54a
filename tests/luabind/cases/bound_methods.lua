-- obj.Method gives a function bound to obj. Each object keeps its own, whatever order the
-- objects of a class first use their methods in, and gives the same one on every read.
local a, b = test.Vec(3, 4), test.Vec(6, 8)
local aScale = a.Scale
local bLength = b.Length
local aLength, bScale = a.Length, b.Scale
check(aScale ~= bScale and aLength ~= bLength, "two objects never share a bound function")
check(a.Scale == aScale and b.Length == bLength and a.Length == aLength, "the same function on every read")
aScale(2)
check_eq(a.x, 6, "a's Scale runs on a")
check_eq(b.x, 6, "and leaves b alone")
check_eq(aLength(), 10)
check_eq(bLength(), 10)
bScale(0.5)
check_eq(bLength(), 5)
check_eq(a.Length(), 10)

-- A class with more methods than a fresh object has room for at first: every name still gives
-- the function of that name, bound to its object, once all of them have been read.
local names = {"Truth", "Letter", "Truncate", "Big", "WideLength", "Text", "Pair", "OnlyConst", "K", "H", "G", "F"}
local o, other = test.Over(), test.Over()
local seen = {}
for _, name in ipairs(names) do seen[name] = o[name] end
for i = #names, 1, -1 do check(other[names[i]] ~= seen[names[i]], names[i] .. " of another object") end
for _, name in ipairs(names) do check(o[name] == seen[name], name .. " read again") end
check_eq(seen.Truth(false), false)
check_eq(seen.Letter("q"), "q")
check_eq(seen.Truncate(-2.5), -2)
check_eq(seen.Big(), 4294967295)
check_eq(seen.Text("t"), "t")
check_eq(seen.Pair(1, 2), "Pair(int,float)")
check_eq(seen.OnlyConst(), "OnlyConst")
check_eq(seen.K(), "K()")
check_eq(seen.F(true), "F(bool)")
check_eq(other.F(1), "F(int)")

-- A single method called wrongly through its bound function reports as any method does.
check_eq(aLength(1), nil)
expect_exact_error("Can't match method to call 'test.Vec.Length', candidates are:\nLength() const\n" ..
  "Parameters are:\n* number\nCaused by: no one can be used.\n")
check_eq(a.Scale("x"), nil)
expect_exact_error("Can't match method to call 'test.Vec.Scale', candidates are:\nScale(float)\n" ..
  "Parameters are:\n* string\nCaused by: no one can be used.\n")
check_eq(__const(test.Vec(1, 1)).Scale(2), nil)
expect_exact_error("Can't match method to call 'test.Vec.Scale const', candidates are:\nScale(float)\n" ..
  "Parameters are:\n* number\nCaused by: no one can be used.\n")

-- A reference into a Lua-owned object keeps the object alive beside its bound functions.
local from = test.Line().from
local scale, length = from.Scale, from.Length
from.x, from.y = 3, 4
collectgarbage("collect")
collectgarbage("collect")
scale(2)
check_eq(length(), 10, "the line behind the reference is still there")
check_eq(from.Length, length)

-- Each call chooses among overloads by its own arguments and object, also right after the same
-- function made another choice; a tie stays an error however often it is met.
local ov, ov2 = test.Over(), test.Over()
local F, K = ov.F, ov.K
for _ = 1, 3 do
  check_eq(F(1), "F(int)")
  check_eq(F(true), "F(bool)")
  check_eq(ov2.F(true), "F(bool)")
end
check_eq(F("x"), nil)
expect_exact_error("Can't match method to call 'test.Over.F', candidates are:\nF(int)\nF(bool)\n" ..
  "Parameters are:\n* string\nCaused by: no one can be used.\n")
check_eq(F(1), "F(int)")
for _ = 1, 2 do
  check_eq(ov.G(1), nil)
  expect_error("Caused by: ambiguity.")
end
check_eq(K(), "K()")
check_eq(K(), "K()")
__const(ov)
check_eq(K(), "K() const")
check_eq(ov2.K(), "K()")
check_eq(K(), "K() const")
__const(ov, false)
check_eq(K(), "K()")
