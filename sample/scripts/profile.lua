-- The player's profile. A first start asks for a name in the "profile" window and makes the
-- profile; later starts continue the profile that saves.xml names as current, with its options
-- and its save file (what the last game reached, written when a level ends).

Profiles = {}

local KEY_RETURN = 10012

local function Log(text)
  qz.diag.LogA("lua", qz.diag.LogInfo, text)
end

local function Text(wide)
  return tostring(wide)
end

-- The save file of the profile's current slot, as a path for Lua's files (the game's paths may
-- use "\\" between folders, which the game's own file access turns into "/").
local function SavePath(profile)
  return (string.gsub(Text(profile.GetSaveFileName()), "\\", "/"))
end

-- The save file: a few "key=value" lines; nil when there is none.
function Profiles.ReadSave(profile)
  local values = {}
  local file = io.open(SavePath(profile), "rb")
  if file == nil then
    return nil
  end
  for line in file:lines() do
    local key, value = string.match(line, "^([%w_]+)=(.*)$")
    if key then
      values[key] = value
    end
  end
  file:close()
  return values
end

-- Writes the save file of the profile's current slot and the profile list that holds its checksum,
-- as one commit (a crash leaves the old pair or the new one), so a changed or damaged file is told
-- at the next start. False when they could not be written (the game has told the player).
function Profiles.WriteSave(profile, values)
  local keys = {}
  for key in pairs(values) do
    keys[#keys + 1] = key
  end
  table.sort(keys)
  local lines = {}
  for _, key in ipairs(keys) do
    lines[#lines + 1] = key .. "=" .. tostring(values[key]) .. "\n"
  end
  if not game.g_ProfileManager.Instance().WriteSaveFile(profile, table.concat(lines)) then
    qz.diag.LogA("lua", qz.diag.LogError, "Profiles: the save of " .. Text(profile.GetName()) .. " was not written")
    return false
  end
  return true
end

-- The current profile goes on: its options apply (the menu's start-up volumes are the
-- defaults) and its save is read when its checksum holds.
local function Continue(profile)
  local state = profile.GetLevelState()
  Log("Profiles: continuing " .. Text(profile.GetName()) .. ", step '" .. Text(profile.GetStep()) .. "' state " ..
      state .. ", " .. profile.GetPointsCount() .. " points")
  game.g_GameOptions.Instance().ApplyMusicChanges()
  local save = Profiles.ReadSave(profile)
  if save == nil then
    return
  end
  if not profile.CheckSaveFileCRC() then
    qz.diag.LogA("lua", qz.diag.LogWarning, "Profiles: the save of " .. Text(profile.GetName()) ..
                 " does not match its checksum and is not used")
    return
  end
  Log("Profiles: save of " .. Text(profile.GetName()) .. ": level " .. tostring(save.level) .. ", found " ..
      tostring(save.found) .. ", score " .. tostring(save.score))
end

-- Makes the named profile current, creating it when no profile has that name, and saves the list.
function Profiles.Select(name)
  local profiles = game.g_ProfileManager.Instance()
  if profiles.GetProfile(name) ~= nil then
    profiles.SetCurrentProfile(name)
    Log("Profiles: selected " .. Text(profiles.GetCurrentProfile().GetName()))
  else
    profiles.CreateProfile(name, true)
    Log("Profiles: created " .. name)
  end
  profiles.Save()
end

-- A level starts a new game of the current profile: a game guid of its own names its entry in
-- the record table.
function Profiles.OnLevelStart(level)
  local profiles = game.g_ProfileManager.Instance()
  local profile = profiles.GetCurrentProfile()
  if profile == nil then
    return
  end
  profile.SetGameGUID(game.misc.CreateGUIDString())
  profile.SetStepType(game.CProfile.GameStepTypeLevel)
  profile.SetStep(level)
  profile.SetLevelState(game.CProfile.LevelStateTypeInGame)
  profiles.Save()
end

-- Called by Run: `next` shows the main menu once a profile is current.
function Profiles.Start(next)
  local profiles = game.g_ProfileManager.Instance()
  if profiles.EnumProfiles() > 0 then
    if profiles.GetCurrentProfile() == nil then
      profiles.SetCurrentProfile(0)
    end
    Continue(profiles.GetCurrentProfile())
    next()
    return
  end
  Profiles.next = next
  local window = LoadWindow("profile")
  qz.core.g_Application.SetMainWindow(window)
  -- The name box takes the keys at once.
  window.SetChildFocused(window.GetWidget("name", true))
  Log("Profiles: asking for a name")
end

-- The "profile" window: Return or its "Start" button takes the typed name.
ProfileWindow = {}

function ProfileWindow.Accept(window)
  local edit = __cast(window.GetWidget("name", true), qz.gui.CEditWidget)
  local name = edit and edit.GetText() or std.wstring()
  if not game.IsValidProfileName(name) then
    Log("Profiles: a name is needed")
    return
  end
  Profiles.Select(Text(name))
  local next = Profiles.next
  Profiles.next = nil
  if next then
    next()
  end
end

function ProfileWindow.OnKeyDown(window, key, modifiers, data, pass)
  if key == KEY_RETURN and not pass then
    ProfileWindow.Accept(window)
    return true
  end
  return window.SuperOnKeyDown(key, modifiers, data, pass)
end

function ProfileWindow.OnChildAction(window, name, sender)
  if name == "pressed" and sender and sender.GetId().c_str() == "start" then
    ProfileWindow.Accept(window)
  end
end
