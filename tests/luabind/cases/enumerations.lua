-- An enumeration parameter takes the values its declared constants span, flags in any combination;
-- any other number matches nothing, so the program never sees a value outside the enumeration.
local p = test.Painter()
for _, shade in ipairs({test.Painter.ShadeLight, test.Painter.ShadeMid, test.Painter.ShadeDark}) do
  p.SetShade(shade)
  check_eq(p.GetShade(), shade)
end
p.SetShade(true)
check_eq(p.GetShade(), 1, "a boolean is 1")
for _, bad in ipairs({0, 4, -1, 2^31, 2^32 + 1, false}) do
  check_eq(p.SetShade(bad), nil)
  expect_exact_error("Can't match method to call 'test.Painter.SetShade', candidates are:\n" ..
    "SetShade(int)\nParameters are:\n* " .. type(bad) .. "\nCaused by: no one can be used.\n")
  check_eq(p.GetShade(), 1, "nothing changed")
end

p.SetSides(test.Painter.SideLeft + test.Painter.SideTop)
check_eq(p.GetSides(), 5, "flags combine")
p.SetSides(0)
check_eq(p.GetSides(), 0, "no flag at all")
for _, bad in ipairs({8, 13, -1}) do
  p.SetSides(bad)
  expect_error("Can't match method to call 'test.Painter.SetSides'")
  check_eq(p.GetSides(), 0)
end
