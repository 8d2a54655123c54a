local g = qz.graphics
local Color = g.Color

local function channels(c) return c.Red .. "," .. c.Green .. "," .. c.Blue .. "," .. c.Alpha end

check_eq(g.BlendNormal, 2)
check_eq(g.BlendAdditive, 3)

-- Constructors: alpha first in the four-channel form; nothing is clamped until Clamp.
local rows = {
  {Color(), "255,255,255,255"},
  {Color(0x80FF0000), "255,0,0,128"},
  {Color(1, 2, 3, 4), "2,3,4,1"},
  {Color(1, 2, 3), "1,2,3,255"},
  {Color(300, -5, 20), "300,-5,20,255"},
  {Color(65536 + 7, 2, 3), "7,2,3,255"},
  {Color(Color(9, 8, 7)), "9,8,7,255"},
}
for i, row in ipairs(rows) do check_eq(channels(row[1]), row[2], "constructor row " .. i) end

local c = Color(300, -5, 20)
c.Red = 400
check_eq(c.Red, 400, "a property stores what it is given")
c.Clamp()
check_eq(channels(c), "255,0,20,255")

-- The operators clamp their copies and leave the operands alone.
local a, b = Color(200, 100, 50), Color(100, 100, 100)
local ops = {
  {Color(255, 255, 255, 255) * 0.5, "127,127,127,127"},
  {a + b, "255,200,150,255"},
  {Color(10, 20, 30) - Color(20, 20, 20), "0,0,10,0"},
  {Color(255, 128, 0) * Color(128, 128, 128, 128), "128,64,0,128"},
  {Color(300, -5, 20) * 1, "255,0,20,255"},
}
for i, row in ipairs(ops) do check_eq(channels(row[1]), row[2], "operator row " .. i) end
check_eq(channels(a), "200,100,50,255")

-- Equality compares the packed words.
check_eq(Color(1, 2, 3) == Color(1, 2, 3), true)
check_eq(Color(1, 2, 3) == Color(254, 1, 2, 3), false, "alpha differs")
check_eq(Color(0xFF010203) == Color(1, 2, 3), true)

-- A number on the left finds no operator; a wrong argument matches nothing.
check_eq(Color(1, 2) , nil)
expect_error("Can't match constructor to create qz.graphics.Color")
