-- Garbage-collection stress on a state prepared as a level's: profiles and their statistics from
-- the common declaration, the ambience player's entries and the options' constants, with the
-- collector at every allocation. Values of deleted profiles are refused with a report, which is
-- taken. It leaves the list empty and the ambience stopped.
collectgarbage("setpause", 0)
collectgarbage("setstepmul", 1000)
math.randomseed(4111)
local profiles = game.g_ProfileManager.Instance()
local sounds = game.g_BackgroundSounds.Instance()
profiles.Clear()
sounds.Init()
local kept = {}
local refused = 0
for round = 1, 80 do
  local action = math.random(1, 6)
  if action == 1 then
    local p = profiles.CreateProfile("level" .. round, math.random(2) == 1)
    kept[#kept + 1] = p
    kept[#kept + 1] = p.GetAchievementsStats()
    kept[#kept + 1] = profiles.GetProfile(0)
  elseif action == 2 then
    local solo = game.CProfile()
    solo.GetAchievementsStats().HogTime = round
    kept[#kept + 1] = solo.GetAchievementsStats()
  elseif action == 3 and profiles.EnumProfiles() > 0 then
    profiles.DeleteProfile(tostring(profiles.GetProfile(0).GetName()))
  elseif action == 4 then
    local entry = sounds.InsertSound("none", 1, 0, 0, false)
    sounds.AddSceneInfoToSound(entry, "room", 0.5)
    sounds.UpdateSoundsVolume("room")
    check_eq(game.CGameOptions.DificultyLevelHard, 1)
  elseif action == 5 and #kept > 0 then
    local v = table.remove(kept, math.random(#kept))
    if __get_type(v) == "game.CProfile" then v.GetName() else local _ = v.GameTime end
  else
    game.GetDificultyLevel()
    kept[#kept + 1] = game.CProfile()
  end
  if #kept > 24 then table.remove(kept, 1) end
  while take_error() do refused = refused + 1 end
end
check(refused > 0, "kept values outlived their objects and were refused")
kept = nil
profiles.Clear()
sounds.Stop("none")
collectgarbage("collect")
check_eq(profiles.EnumProfiles(), 0)
collectgarbage("setpause", 200)
collectgarbage("setstepmul", 200)
