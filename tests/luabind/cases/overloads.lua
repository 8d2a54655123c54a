-- Overload choice by cost, exact argument counts, and the texts of a failed choice.
local o = test.Over()

check_eq(o.F(true), "F(bool)", "boolean picks the bool overload (1 against 2)")
check_eq(o.F(1), "F(int)", "number picks the int overload")

check_eq(o.G(1), nil, "a tie calls nothing")
expect_exact_error("Can't match method to call 'test.Over.G', candidates are:\n" ..
  "G(int)\nG(float)\nParameters are:\n* number\nCaused by: ambiguity.\n")

check_eq(o.H("text"), "H(const char*)")
check_eq(o.H(test.Vec(1, 2)), "H(Vec)")

-- A choice is remembered for the argument types only where they decide it: an object argument
-- is costed by its class, a text by whether it converts (a one-character text to a Glyph).
for round = 1, 3 do
  check_eq(o.Find("ab", 1), "Find(const char*)", "a text takes the text overload, not a conversion")
  check_eq(o.Find(test.Id("ab"), 1), "Find(Id)")
  check_eq(o.Find(test.Vec(), 1), nil)
  expect_error("Caused by: no one can be used.")
  check_eq(o.Spell("x", 1), "Spell(Glyph)")
  check_eq(o.Spell("xy", 1), nil)
  expect_error("Caused by: no one can be used.")
  check_eq(o.Spell(true, 1), "Spell(bool)")
end

-- Colon form passes the object as an extra first argument: nothing matches.
check_eq(o:Pair(1, 2), nil)
expect_exact_error("Can't match method to call 'test.Over.Pair', candidates are:\n" ..
  "Pair(int, float)\nParameters are:\n* custom class: test.Over\n* number\n* number\n" ..
  "Caused by: no one can be used.\n")

-- Too few, too many: no default arguments, no extra arguments.
check_eq(o.Pair(1), nil)
expect_error("Caused by: no one can be used.")
check_eq(o.Pair(1, 2, 3), nil)
expect_error("Caused by: no one can be used.")
check_eq(o.Pair(1, 2), "Pair(int,float)")

-- Free functions.
check_eq(test.Pick(1), "Pick(int)")
check_eq(test.Pick("a"), "Pick(const char*)")
check_eq(test.Pick(true), "Pick(int)", "a boolean passes for an int at cost 2")
check_eq(test.Pick(), nil)
expect_exact_error("Can't match function to call test.Pick, candidates are:\n" ..
  "test.Pick(int)\ntest.Pick(const char*)\nParameters are:\nNone\nCaused by: no one can be used.\n")

-- Constructors.
check_eq(test.Vec("x"), nil)
expect_exact_error("Can't match constructor to create test.Vec, candidates are:\n" ..
  "test.Vec()\ntest.Vec(float, float)\ntest.Vec(const test.Vec&)\nParameters are:\n* string\n" ..
  "Caused by: no one can be used.")
local copy = test.Vec(test.Vec(3, 4))
check_eq(copy.x, 3, "copy constructor")

-- Conversions.
check_eq(o.Truncate(2.9), 2)
check_eq(o.Truncate(-2.9), -2)
check_eq(o.Truncate(true), 1)
check_eq(o.Truncate(1e300), -1, "out-of-range numbers keep the low bits of a 64-bit integer")
check_eq(o.Truth(0), false)
check_eq(o.Truth(0.5), false, "a number is truncated before it becomes a bool")
check_eq(o.Truth(2), true)
check_eq(o.Big(), 4294967295)
check_eq(o.Letter("a"), "a")
check_eq(o.Letter("ab"), nil)
expect_error("Letter(char)")
check_eq(o.Text(nil), "(null)")
check_eq(o.WideLength("h\195\169llo"), 5)
check_eq(o.WideLength(nil), -1)
check_eq(o.WideLength(string.rep("x", 2000)), 2000, "a long text arrives whole")
check_eq(o.Text(5), nil, "a number is not a string")
expect_error("* number")
