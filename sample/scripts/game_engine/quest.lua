-- The sample's quest script, run in the level's Lua state "qe_level". It defines what the quest
-- engine calls: the level start, the script threads, the click verdicts, the cursor widget's
-- hooks and the scene and level events.

quest = {}

local function Log(text)
  qz.diag.LogA("lua", qz.diag.LogInfo, text)
end

-- Script threads: each object script runs as a coroutine; ManageThreads resumes the waiting ones
-- once per frame. A click waits while a click script still runs.
local threads = {}
local modify_flag = false

local function Resume(thread)
  local ok, err = coroutine.resume(thread)
  if not ok then
    qe.g_LuaThreadManager.Instance().Error(tostring(err))
  end
  return coroutine.status(thread) ~= "dead"
end

function CreateScript(name, object)
  local f = _G[name]
  if type(f) ~= "function" then
    return
  end
  local thread = coroutine.create(function() f(object) end)
  -- The first slice runs at once: the click's verdict is known when the engine asks for it.
  if Resume(thread) then
    threads[#threads + 1] = thread
  end
end

function IsClikThread()
  return #threads > 0
end

function ManageThreads()
  local waiting = {}
  for _, thread in ipairs(threads) do
    if Resume(thread) then
      waiting[#waiting + 1] = thread
    end
  end
  threads = waiting
  game.g_BackgroundSounds.Instance().Update()
end

-- Gives the rest of the frame back; the thread goes on in the next one.
function quest.Wait(frames)
  for _ = 1, frames or 1 do
    coroutine.yield()
  end
end

function quest.SetModifyFlag(flag)
  modify_flag = flag
end

function quest.GetModifyFlag()
  return modify_flag
end

function quest.SetClickPos(pos)
  quest.click_pos = pos
end

function quest.SetScriptObject(object)
  quest.script_object = object
end

-- Click verdicts.
function quest.right_click(pos)
  Log("quest: right click")
end

-- A click beside every object: with an inventory item on the cursor, that item is used on the
-- scene (its inventory script runs).
function wrong_click(pos)
  local held = qe.g_Cursor.Instance().GetCursorObject()
  if held and quest.scene_widget then
    quest.scene_widget.RunIventoryClickScript(held)
    return
  end
  quest.wrong_clicks = (quest.wrong_clicks or 0) + 1
  Log("quest: wrong click")
end

function clear_cursor()
  qe.g_Cursor.Instance().ClearCursor(false)
end

function pre_click_event()
end

function post_click_event()
end

function wrone_item_click()
end

function empty_script_function(object)
end

-- The level's end turns the whole frame grey through a pixel shader: the game window's DoDraw
-- starts the capture before its widgets draw, and the cursor layer, drawn last, flushes it.
-- Without pixel shaders the frame stays as it is.
local level_end_effect = nil

local function StartLevelEndEffect()
  local effect = qe.CShaderDraw()
  if not effect.IsShadersEnabled() then
    Log("level end: no pixel shaders, the frame keeps its colours")
    return
  end
  if not effect.LoadShader("shaders/greyscale.hlsl") then
    return
  end
  effect.SetShaderValue("amount", 1.0)
  level_end_effect = effect
end

-- The hooks of the cursor under the mouse; the table is also the cursor layer's Lua widget table
-- (see AddCursorLayer).
cursor_lua_widget = {}

-- The widget asks for its instance table without looking first: this one serves every widget.
function cursor_lua_widget.__CreateInstance()
  return ""
end

-- Ends the grey capture, then draws the game cursor in its colours; false lets the widget's own
-- drawing go on.
function cursor_lua_widget.DoDraw(widget, renderer)
  if level_end_effect then
    level_end_effect.FlushSurface(renderer)
  end
  qe.g_Cursor.Instance().Draw(renderer)
  return false
end

function cursor_lua_widget.AllowChangeCursor()
end

function cursor_lua_widget.SetGameCursor(full_id)
end

function cursor_lua_widget.DropGameCursor()
end

-- Takes an object out of the scene and into the inventory box.
function quest.TakeObject(self)
  if self == nil or quest.box == nil then
    return false
  end
  self.RaiseObjectFlag(qe.CBaseSceneObject.ObjectFlagRemoved)
  quest.box.InsertObject(self, nil)
  quest.SetModifyFlag(true)
  -- The taken object was under the pointer: its hint goes with it, and whatever now lies there
  -- takes the focus.
  if quest.scene_widget then
    quest.scene_widget.UpdateFocusedObject()
  end
  Log("quest: took " .. tostring(self.GetFullId()))
  local items = {}
  for i = 0, quest.box.EnumObjects() - 1 do
    items[#items + 1] = tostring(quest.box.GetObject(i).Item.GetFullId())
  end
  Log("quest: inventory " .. table.concat(items, ","))
  return true
end

-- The key's inventory script: the item used on the scene.
function quest.on_used()
  Log("quest: used " .. tostring(quest.script_object.GetFullId()))
end

-- The object scripts of the sample's quest: five objects in the room and one in the close-up.
local objects_to_find = 6
local found = 0

local function Templates()
  return qz.core.g_Application.GetSettings().GetChild("GUITemplates", true)
end

-- The game window's "level_complete" label stays empty, and so unseen, until the last object is
-- found.
local function ShowLevelComplete()
  local label = quest.window and quest.window.GetWidget("level_complete", true)
  if label then
    __cast(label, qz.gui.CLabelWidget).SetText("Level complete")
    quest.window.UpdateLayout()
  end
  Log("level complete")
end

function quest.on_found(id)
  if quest.TakeObject(quest.script_object) then
    found = found + 1
    if found == objects_to_find then
      ShowLevelComplete()
      StartLevelEndEffect()
      -- The main state keeps the profiles and the record table.
      qz.lua.CLua.GetLua("main").Run(std.string(string.format("Records.OnLevelEnd(%q, %d, %d)",
                                                              tostring(quest.level_id), found, quest.wrong_clicks or 0)))
    end
  end
end

-- The drawer slides open once; its open state lets the ring inside be seen and taken.
function quest.on_drawer()
  local drawer = __cast(quest.script_object, qe.CSceneGroup)
  if drawer and drawer.IsCurrent("closed") then
    drawer.SetCurrent("open", false, 300, nil)
    quest.SetModifyFlag(true)
  end
end

-- The level's title belongs to the room: it lies where the close-up opens, so it goes while a
-- close-up is shown.
local function ShowLevelTitle(shown)
  local title = quest.window and quest.window.GetWidget("level_title", true)
  if not title then
    return
  end
  if shown then
    title.RemFlags(qz.gui.CBaseWidget.FlagHidden)
  else
    title.AddFlags(qz.gui.CBaseWidget.FlagHidden)
  end
end

-- The door opens the close-up in a framed scene widget over the room.
function quest.on_door()
  quest.SetModifyFlag(true)
  if quest.closeup or not quest.scene_widget then
    return
  end
  local closeup = qe.CSceneWidgetPtrT(qe.CSceneWidget("closeup_frame", true, Templates()))
  closeup.SetCloseButtonText("Close")
  closeup.SetScene(quest.level.GetSceneById("closeup"))
  quest.scene_widget.AddWidget(closeup)
  quest.closeup = closeup
  ShowLevelTitle(false)
  quest.SetScene("closeup")
end

-- The scenes' ambience: birds now and then, wind all the time, each louder in some scenes.
local function InitAmbience()
  local sounds = game.g_BackgroundSounds.Instance()
  sounds.Init()
  local birds = sounds.InsertSound("birds", 1000, 3000, 8000, false)
  sounds.AddSceneInfoToSound(birds, "room", 1.0)
  sounds.AddSceneInfoToSound(birds, "closeup", 0.3)
  local wind = sounds.InsertSound("wind", 0, 0, 0, true)
  sounds.AddSceneInfoToSound(wind, "room", 0.6)
  sounds.AddSceneInfoToSound(wind, "closeup", 0.2)
  quest.SetScene("room")
end

-- Every scene change sets the ambience's loudness for the scene now shown.
function quest.SetScene(id)
  quest.scene = id
  game.g_BackgroundSounds.Instance().UpdateSoundsVolume(id)
end

-- The game window's cursor layer: a Lua widget over every other widget of the window. It has no
-- size, so it never takes the mouse.
local LAYER_ALWAYS_ON_TOP = 0xFFFFFFFF -- the widgets' "always on top" layer (-1) as a layer number

local function AddCursorLayer(window)
  local layer = qz.gui.CLuaWidget("cursor_layer", LAYER_ALWAYS_ON_TOP, 0)
  layer.SetLua("qe_level")
  layer.SetOverloadTable("cursor_lua_widget")
  window.AddWidget(qz.gui.CWidgetPtrT(layer))
end

function quest.StartLevel(window, level, id, settings, first, second, flag)
  quest.window = window
  quest.level = level
  quest.level_id = id
  local scene = window and window.GetWidget("scene", true)
  if scene then
    quest.scene_widget = __cast(scene, qe.CSceneWidget)
    quest.scene_widget.SetScene(level.GetSceneById("room"))
  end
  quest.box = qe.CObjectsBoxPtrT(qe.CObjectsBox())
  local inventory = window and window.GetWidget("inventory", true)
  if inventory then
    __cast(inventory, qe.CObjectsBoxWidget).SetObjectsBox(quest.box)
  end
  qe.g_LuaThreadManager.Instance().SetLua(qz.lua.CLua.GetLua("qe_level"))
  qe.g_Cursor.Instance().SetHintFont("sample")
  -- The game view shows the scenes as the player sees them: no outlines of their areas.
  level.SetShowChildSceneAreas(false)
  local title = window and window.GetWidget("level_title", true)
  if title then
    -- "level1" reads "Level 1".
    local number = string.match(tostring(id), "%d+$")
    __cast(title, qz.gui.CLabelWidget).SetText(number and ("Level " .. number) or tostring(id))
    window.UpdateLayout()
  end
  if window then
    AddCursorLayer(window)
  end
  game.g_TrackManager.Instance().SetActiveGroup("game_music")
  InitAmbience()
  Log("quest.StartLevel " .. tostring(id))
  return 1
end

function quest._OnCloseScene(widget, flag)
end

function quest.OnCloseScene(widget, flag)
  if quest.closeup then
    quest.scene_widget.RemoveWidget(quest.closeup)
    quest.closeup = nil
  end
  ShowLevelTitle(true)
  quest.SetScene("room")
end

function quest.OnLevelChanged()
  if quest.scene then
    game.g_BackgroundSounds.Instance().UpdateSoundsVolume(quest.scene)
  end
end

function quest.OnClose()
  threads = {}
  game.g_BackgroundSounds.Instance().Stop("wind")
  return true
end

-- The level window: a click on an inventory cell takes that object on the cursor.
GameWindow = {}

function GameWindow.OnChildAction(window, name, sender)
  if name == "object_selected" then
    local object = __cast(sender, qe.CObjectsBoxWidget).GetSelectedObject()
    qe.g_Cursor.Instance().SetCursorObject(object)
  elseif name == "mouse_move" then
    -- The "exit" sign reports the moves over its painted pixels only.
    Log("GameWindow: mouse_move " .. sender.GetId().c_str())
  elseif name == "pressed" and sender.GetId().c_str() == "menu" then
    -- Back to the main menu, which the main state shows.
    qz.lua.CLua.GetLua("main").Run(std.string("LeaveLevel()"))
  end
end

function GameWindow.DoDraw(window, renderer)
  if level_end_effect then
    level_end_effect.StartSurface(renderer)
  end
  return false
end

-- The star box's mini-game has a file of its own.
qz.lua.CLua.GetLua("qe_level").LoadScript("scripts/game_engine/starbox.lua")
