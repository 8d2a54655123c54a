-- Runs on a state prepared as a level's: the framework, then __QEBindGame. The string formatter,
-- the widget-effect helpers' refusals and the ambience player's entry list.

-- {format, text, result}
local rows = {
  {"Level %s done", "3", "Level 3 done"},
  {"%5s|", "ab", "   ab|"},
  {"%ls!", "x", "x!"},
  {"100%%", "x", "100%"},
  {"plain", "x", "plain"},
  {"", "x", ""},
  {"%s and %s", "one", "one and "},
  {"%d|%i", "7", "|"},
  {"%f|%5.2f", "7", "|"},
  {"%x", "7", "x"},
  {"50%", "x", "50"},
}
for _, r in ipairs(rows) do
  local got = game.MyStringFormatW(r[1], r[2])
  check_eq(__get_type(got), "std.wstring", r[1])
  check_eq(tostring(got), r[3], string.format("%q", r[1]))
end
local long = string.rep("a", 3000)
check_eq(tostring(game.MyStringFormatW(long, "x")), string.sub(long, 1, 2047))
check_eq(tostring(game.MyStringFormatW("%3000s", "b")), string.rep(" ", 2047))
check_eq(tostring(game.MyStringFormatW(std.wstring("%s!"), std.wstring("w"))), "w!")

-- The effect helpers need a widget.
game.AddEffectToWidget(nil, 0, qz.misc.FloatVector(0, 0), qz.misc.FloatVector(1, 1), qz.misc.FloatVector(1, 1))
expect_error("Can't match function to call game.AddEffectToWidget")
game.AddRemoveEffectToWidget(nil, 0)
expect_error("Can't match function to call game.AddRemoveEffectToWidget")

-- The ambience player: entries 0, 1, ... up to sixty; a 61st is refused with -1. Unknown entry
-- indexes change nothing.
local sounds = game.g_BackgroundSounds.Instance()
check_eq(__get_type(sounds), "game.CBackgroundSounds")
sounds.Init()
for i = 0, 59 do
  check_eq(sounds.InsertSound("wind", 1, 1000, 2000, false), i)
end
check_eq(sounds.InsertSound("wind", 1, 1000, 2000, false), -1, "the 61st")
check(log_has("[game][2]: background sound wind not inserted: at most 60 sounds"))
sounds.AddSceneInfoToSound(60, "room", 0.5)
check(log_has("AddSceneInfoToSound: no background sound at 60"))
sounds.AddSceneInfoToSound(-1, "room", 0.5)
check(log_has("AddSceneInfoToSound: no background sound at -1"))
sounds.ReplaySound(60)
check(log_has("ReplaySound: no background sound at 60"))
sounds.ReplaySound(-1)
check(log_has("ReplaySound: no background sound at -1"))
sounds.AddSceneInfoToSound(0, "room", 0.5)
sounds.UpdateSoundsVolume("room")
sounds.Update()
sounds.Stop("wind")
sounds.Init()
check_eq(sounds.InsertSound("wind", 1, 1000, 2000, true), 0, "Init empties the list")
sounds.Init()
