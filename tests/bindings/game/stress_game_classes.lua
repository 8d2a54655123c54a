-- Garbage-collection stress of the main state's game classes: with the collector running at every
-- allocation, seeded random rounds make stand-alone and listed profiles, keep their statistics,
-- names and const views, walk the record table and keep its entries, make quest indexes, then
-- delete profiles, clear the list and the table and drop what was kept. A value whose object the
-- program deleted meanwhile is refused with a report, which is taken; the sanitizers watch the
-- rest. Runs after the other main-state cases: it leaves the list and the table cleared.
collectgarbage("setpause", 0)
collectgarbage("setstepmul", 1000)
math.randomseed(4110)
local profiles = game.g_ProfileManager.Instance()
local records = game.g_RecordTable.Instance()
local options = game.g_GameOptions.Instance()
profiles.Clear()
records.Clear()

local kept = {}
local refused = 0
local function keep(value)
  if value ~= nil then
    kept[#kept + 1] = value
  end
  if #kept > 32 then
    table.remove(kept, math.random(#kept))
  end
end

-- One use of a kept value, whatever it is; a dead one is refused.
local uses = {
  ["game.CProfile"] = function(v) return v.GetName() end,
  ["game.CProfileAchievementsStats"] = function(v) return v.GameTime + v.EnumEasyLevels() end,
  ["game.CRecordTable.RecordsIteratorT"] = function(v) if not v.IsEnd() then v.Next() end end,
  ["game.RecordInfo"] = function(v) return v.Score end,
  ["std.wstring"] = function(v) return v.size() end,
  ["game.CGameQuest"] = function(v) return v.GetLevelById("none") end,
}

local stand_alone = setmetatable({}, {__mode = "v"})
local made = 0
for round = 1, 150 do
  local action = math.random(1, 10)
  if action <= 2 then
    made = made + 1
    local solo = game.CProfile()
    solo.SetName("solo" .. made)
    solo.SetGameGUID("game-" .. made)
    solo.GetAchievementsStats().AddEasyLevel("level" .. math.random(3))
    stand_alone[#stand_alone + 1] = solo
    if math.random(2) == 1 then keep(solo) end
    keep(solo.GetAchievementsStats())
    records.AddRecord(solo, math.random(0, 500))
  elseif action == 3 then
    made = made + 1
    local listed = profiles.CreateProfile("p" .. made, math.random(2) == 1)
    keep(listed)
    keep(listed.GetName())
    keep(profiles.GetProfile(profiles.EnumProfiles() - 1))
    keep(profiles.GetCurrentProfile())
    keep(listed.GetAchievementsStats())
  elseif action == 4 then
    local it = records.GetRecords()
    keep(it)
    for _ = 1, math.random(0, 9) do it.Next() end
    if not it.IsEnd() then
      local entry = it.Get()
      keep(entry)
      keep(entry.Name)
      if math.random(3) == 1 then entry.Name = "renamed" end
    end
  elseif action == 5 and profiles.EnumProfiles() > 0 then
    local victim = profiles.GetProfile(math.random(0, profiles.EnumProfiles() - 1))
    profiles.DeleteProfile(tostring(victim.GetName()))
  elseif action == 6 then
    if math.random(4) == 1 then profiles.Clear() else records.Clear() end
  elseif action == 7 then
    keep(game.CGameQuest())
    options.SetMusicVolume(math.random(0, 100))
    options.UpdateLocalSettings()
  elseif action == 8 and #kept > 0 then
    table.remove(kept, math.random(#kept))
  else
    local v = kept[math.random(math.max(1, #kept))]
    local use = v and uses[__get_type(v)]
    if use then use(v) end
  end
  while take_error() do refused = refused + 1 end
end

check(refused > 0, "kept values outlived their objects and were refused")
kept = nil
profiles.Clear()
records.Clear()
collectgarbage("collect")
for i = 1, made do
  check(stand_alone[i] == nil, "a stand-alone profile is gone once collected")
end
check_eq(profiles.EnumProfiles(), 0)
collectgarbage("setpause", 200)
collectgarbage("setstepmul", 200)
