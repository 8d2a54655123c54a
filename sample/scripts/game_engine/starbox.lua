-- The room's star box: a click opens the "find three stars" mini-game as a modal window over the
-- game window; won, the box goes into the inventory. The mini-game's handlers (scripts/minigame.lua)
-- live in this state, the only one with the mini-game interface, as its window's "lua" keys say.

qz.lua.CLua.GetLua("qe_level").LoadScript("scripts/minigame.lua")

local function Log(text)
  qz.diag.LogA("lua", qz.diag.LogInfo, text)
end

local function LoadMiniGameWindow()
  local settings = qz.core.g_Application.GetSettings()
  local gui = settings.GetChild("GUI", true)
  local window = qz.gui.CWindowPtrT(qz.gui.CWindow())
  window.Load(gui.GetChildByAttribute("window", "id", "minigame", false), settings.GetChild("GUITemplates", true))
  return window
end

function quest.on_starbox()
  quest.SetModifyFlag(true)
  -- The next click script names another object: keep this click's own.
  local box = quest.script_object
  if not quest.window or not box then
    return
  end
  Log("quest: star box opened")
  -- In the script's first slice, before any wait: the modal loop's frames resume the other
  -- waiting script threads, never this running one.
  local result = quest.window.DoModal(LoadMiniGameWindow())
  Log("quest: star box mini-game ended " .. result)
  if result == 1 then
    quest.TakeObject(box)
  end
end
