-- What the main state and a state handed to __QEBindGame each hold, the helpers of the main state,
-- and the singletons both states share.
local main_only = {"game.CharToInt", "game.misc.CreateGUIDString", "game.misc.CalcTextDrawRect",
                   "game.g_RecordTable.Instance", "game.g_GameOptions.Instance", "game.RecordInfo",
                   "game.CRecordTable.RecordsIteratorT", "game.ScreenModeInfo"}
local level_only = {"game.MyStringFormatW", "game.GetDificultyLevel", "game.SetDificultyLevel",
                    "game.GetSoundVolume", "game.GetMusicVolume", "game.AddEffectToWidget",
                    "game.AddRemoveEffectToWidget", "game.CBackgroundSounds",
                    "game.g_BackgroundSounds.Instance", "game.misc.RenderBorderedClip"}
local common = {"game.misc.ReplaceTextInClipW", "game.CTrackManager", "game.g_TrackManager.Instance",
                "game.CApp", "game.CGameQuest", "game.CProfileAchievementsStats", "game.CProfile",
                "game.CProfileManager", "game.g_ProfileManager.Instance", "game.IsValidProfileName",
                "game.GetNextClipPhraseTime", "game.CGameOptions"}

local function lookup(dotted)
  local t = _G
  for part in string.gmatch(dotted, "[^.]+") do
    if type(t) ~= "table" then return nil end
    t = t[part]
  end
  return t
end

check_eq(type(__QEBindGame), "function")
for _, name in ipairs(main_only) do check(lookup(name) ~= nil, name .. " in the main state") end
for _, name in ipairs(common) do check(lookup(name) ~= nil, name .. " in the main state") end
for _, name in ipairs(level_only) do check(lookup(name) == nil, name .. " not in the main state") end
check_eq(game.CGameOptions.DificultyLevelHard, 1)

-- A state given the game interface from a script.
local level = qz.lua.CLua("case_level", false)
qz.lua.BindQZ(level)
__QEBindGame(level)
local function in_level(condition)
  return level.Run(std.string("assert(" .. condition .. ")"))
end
for _, name in ipairs(level_only) do check(in_level(name .. " ~= nil"), name .. " in the level state") end
for _, name in ipairs(common) do check(in_level(name .. " ~= nil"), name .. " in the level state") end
for _, name in ipairs(main_only) do
  local first = string.match(name, "^(.-)%.[^.]+$")
  check(in_level(first .. " == nil or " .. name .. " == nil"), name .. " not in the level state")
end
check(in_level("game.CGameOptions.DificultyLevelHard == 1 and game.CGameOptions.DificultyLevelNoirmal == 0"))
check(in_level("game.CGameOptions.GetDificultyLevel == nil"), "the constants-only form")
check(in_level("game.g_GameOptions == nil and game.CharToInt == nil"))
check(in_level("__QEBindGame == nil"), "only the main state has the hook")
check(in_level("game.CProfile.LevelStateTypeFinished == 2 and game.CApp.StatePlayback == 2"))

-- One profile manager in every state.
local profiles = game.g_ProfileManager.Instance()
profiles.SetCorruptFlag(true)
check(in_level("game.g_ProfileManager.Instance().GetCorruptFlag()"), "the flag set in the main state")
check(level.Run(std.string("game.g_ProfileManager.Instance().SetCorruptFlag(false)")))
check(not profiles.GetCorruptFlag(), "the flag cleared in the level state")

-- The option shortcuts of the level state read and write the main state's options.
local options = game.g_GameOptions.Instance()
for _, c in ipairs({{100, 100}, {99.99, 99}, {0.5, 0}, {37.9, 37}, {0, 0}}) do
  options.SetSoundVolume(c[1])
  options.SetMusicVolume(c[1])
  check(in_level("game.GetSoundVolume() == " .. c[2]), "sound volume " .. c[1])
  check(in_level("game.GetMusicVolume() == " .. c[2]), "music volume " .. c[1])
end
check(level.Run(std.string("game.SetDificultyLevel(game.CGameOptions.DificultyLevelHard)")))
check_eq(options.GetDificultyLevel(), 1)
options.SetDificultyLevel(0)
check(in_level("game.GetDificultyLevel() == 0"))

-- The hook takes a Lua host only.
__QEBindGame(nil)
expect_error("Can't match function to call __QEBindGame")
__QEBindGame(profiles)
expect_error("Can't match function to call __QEBindGame")
level = nil
collectgarbage()

-- CharToInt: the byte as a signed 8-bit value.
for _, c in ipairs({{65, 65}, {0, 0}, {127, 127}, {128, -128}, {233, -23}, {255, -1}}) do
  check_eq(game.CharToInt(string.char(c[1])), c[2], "byte " .. c[1])
end

-- Two GUIDs: different texts of 32 lower-case hexadecimal digits.
local a, b = game.misc.CreateGUIDString(), game.misc.CreateGUIDString()
check_eq(__get_type(a), "std.wstring")
a, b = tostring(a), tostring(b)
check(a ~= b)
for _, g in ipairs({a, b}) do
  check(string.match(g, "^[0-9a-f]+$") ~= nil, g)
  check(#g == 32, g)
end

-- The text measure needs a text.
game.misc.CalcTextDrawRect(nil, nil, nil, qz.misc.FloatRect(0, 0, 10, 10), 0, 0)
expect_error("Can't match function to call")
