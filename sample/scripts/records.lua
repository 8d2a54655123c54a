-- The high-score table. The game keeps it in memory only: each start fills it anew from the
-- profiles' finished games, and the end of a level adds the player's score. The menu's "records"
-- button shows it in the "records" window.

Records = {}

local function Log(text)
  qz.diag.LogA("lua", qz.diag.LogInfo, text)
end

-- The default entries, then each profile's last finished game.
function Records.Load()
  local table = game.g_RecordTable.Instance()
  table.Clear()
  local profiles = game.g_ProfileManager.Instance()
  for i = 0, profiles.EnumProfiles() - 1 do
    local profile = profiles.GetProfile(i)
    if profile.GetLevelState() == game.CProfile.LevelStateTypeFinished and profile.GetPointsCount() > 0 then
      table.AddRecord(profile, profile.GetPointsCount())
    end
  end
end

-- A level is done: `found` objects taken after `wrong` clicks beside every object. Each object
-- counts 100 and each wrong click takes 10 off; the hard level doubles it. The score goes into the
-- profile, its save file and the table.
function Records.OnLevelEnd(level, found, wrong)
  local profiles = game.g_ProfileManager.Instance()
  local profile = profiles.GetCurrentProfile()
  if profile == nil then
    qz.diag.LogA("lua", qz.diag.LogWarning, "Records: no current profile; the score of " .. level .. " is not kept")
    return
  end
  local difficulty = game.g_GameOptions.Instance().GetDificultyLevel()
  local hard = difficulty == game.CGameOptions.DificultyLevelHard
  local score = math.max(0, found * 100 - wrong * 10) * (hard and 2 or 1)
  profile.SetStepType(game.CProfile.GameStepTypeLevel)
  profile.SetStep(level)
  profile.SetLevelState(game.CProfile.LevelStateTypeFinished)
  profile.SetPointsCount(score)
  local stats = profile.GetAchievementsStats()
  if hard then
    stats.AddHardLevel(level)
  else
    stats.AddEasyLevel(level)
  end
  -- The save file and the list that holds its checksum go together.
  Profiles.WriteSave(profile, {level = level, state = "finished", found = found, wrong_clicks = wrong,
                               difficulty = difficulty, score = score})
  local position = game.g_RecordTable.Instance().AddRecord(profile, score)
  Log("Records: " .. tostring(profile.GetName()) .. " scored " .. score .. " in " .. level .. ", position " .. position)
end

-- The "records" window: one row of labels per entry, best first.
RecordsWindow = {}

function RecordsWindow.Fill(window)
  local it = game.g_RecordTable.Instance().GetRecords()
  local row = 1
  while not it.IsEnd() do
    local record = it.Get()
    local name = window.GetWidget("name" .. row, true)
    local score = window.GetWidget("score" .. row, true)
    if name and score then
      __cast(name, qz.gui.CLabelWidget).SetText(record.Name)
      __cast(score, qz.gui.CLabelWidget).SetText(tostring(record.Score))
    end
    Log("Records: " .. row .. ". " .. tostring(record.Name) .. " " .. record.Score)
    row = row + 1
    it.Next()
  end
  window.UpdateLayout()
end

function RecordsWindow.OnChildAction(window, name, sender)
  if name == "pressed" and sender and sender.GetId().c_str() == "close" then
    window.EndModal(1)
  end
end

-- Shows the table over the given window until its "Close" button ends it.
function ShowRecords(parent)
  local window = LoadWindow("records")
  RecordsWindow.Fill(window)
  local result = parent.DoModal(window)
  Log("MainMenu: records closed " .. result)
end
