-- The sample's own windows: once loading is done, Run makes the main menu the main window.
-- Escape asks "quit?" in a modal window; Return there ends it.

local KEY_RETURN, KEY_ESC = 10012, 10014

local function Log(text)
  qz.diag.LogA("lua", qz.diag.LogInfo, text)
end

local function LoadWindow(id)
  local settings = qz.core.g_Application.GetSettings()
  local gui = settings.GetChild("GUI", true)
  local templates = settings.GetChild("GUITemplates", true)
  local window = qz.gui.CWindowPtrT(qz.gui.CWindow())
  window.Load(gui.GetChildByAttribute("window", "id", id, false), templates)
  window.UpdateLayout()
  return window
end

-- Called once the application's settings are read: the menu's constants, a group timer for the
-- menu's animations and the volumes of the sound groups.
function Init()
  local app = qz.core.g_Application
  local menu = app.GetSettings().GetChild("Constants", false).GetChild("main_menu", false)
  local function number(name, default)
    return tonumber(menu.GetValue(name).c_str()) or default
  end
  UiTimer = app.GetTimeManager().AttachGroupTimer("ui", nil)
  UiTimer.SetK(number("ui_speed", 1))
  local audio = app.GetAudioManager()
  audio.SetGroupVolume("sound", number("sound_volume", 100))
  audio.SetGroupVolume("music", number("music_volume", 100))
  Log("Init: ui timer '" .. UiTimer.GetId().c_str() .. "' at speed " .. UiTimer.GetK() ..
      ", sound volume " .. audio.GetGroupVolume("sound") .. ", music volume " .. audio.GetGroupVolume("music"))
end

-- The menu's texts are "$" references into properties/strings.xml.
local function MenuTexts()
  local menu = qz.misc.g_StringTable.Instance().FormatByStringsID("$1: $4")
  local quit = qz.misc.CLocalString("$5")
  local score = FormatString(std.wstring(qz.misc.CLocalString("$6").c_str()), 0)
  return T_(menu).c_str(), quit.c_str(), T_(score).c_str()
end

function Run()
  local menu, quit, score = MenuTexts()
  qz.diag.LogA("sample", qz.diag.LogInfo, "started: " .. menu .. ", " .. quit .. ", " .. score)
  qz.core.g_Application.SetMainWindow(LoadWindow("main_menu"))
  Log("MainMenu: shown")
end

MainMenu = {}

function MainMenu.OnMouseDown(window, pos, button, modifiers, pass)
  if not pass then
    Log("MainMenu.OnMouseDown " .. pos.X .. "," .. pos.Y)
  end
  -- The menu's buttons take their presses; elsewhere the press drags the menu.
  return window.SuperOnMouseDown(pos, button, modifiers, pass)
end

function MainMenu.OnKeyDown(window, key, modifiers, data, pass)
  if key ~= KEY_ESC then
    -- The "quit?" window, while it is open, gets its keys through the menu's own routing.
    return window.SuperOnKeyDown(key, modifiers, data, pass)
  end
  Log("MainMenu.OnKeyDown escape")
  local result = window.DoModal(LoadWindow("quit"))
  Log("MainMenu: quit? answered " .. result)
  return true
end

QuitDialog = {}

function QuitDialog.OnKeyDown(window, key, modifiers, data, pass)
  if key == KEY_RETURN then
    Log("QuitDialog.OnKeyDown return")
    window.EndModal(1)
    return true
  end
  return false
end

-- The menu's buttons: "Play" starts the first level, "Quit" asks as Escape does.
function MainMenu.OnChildAction(window, name, sender)
  if name ~= "pressed" then
    return
  end
  local id = tostring(sender.GetId())
  Log("MainMenu: " .. id .. " pressed")
  if id == "play" then
    StartGame()
  elseif id == "quit" then
    local result = window.DoModal(LoadWindow("quit"))
    Log("MainMenu: quit? answered " .. result)
  end
end

-- A level runs in a Lua state of its own, "qe_level", with the framework and the game declared
-- in it; qe.StartLevel adds the quest engine and hands the level to its quest script.
function StartGame()
  if g_Level ~= nil then
    return
  end
  g_LevelLua = qz.lua.CLua("qe_level", false)
  qz.lua.BindQZ(g_LevelLua)
  __QEBindGame(g_LevelLua)
  g_Quest = qe.CQuest()
  g_Quest.Load()
  g_Level = g_Quest.GetLevelById("level1")
  local window = LoadWindow("game")
  qz.core.g_Application.SetMainWindow(window)
  local settings = qz.core.g_Application.GetSettings()
  local result = qe.StartLevel(g_LevelLua, window, g_Level, "level1", settings, "", "", "", false)
  Log("Game: level1 started, quest answered " .. result)
end
