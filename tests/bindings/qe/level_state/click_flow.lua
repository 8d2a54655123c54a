-- The scene widget's click flow driven from the level's own state: the recording quest script
-- (fixtures/recording_quest.lua) writes each call the engine makes into its journal.
local room = qe.CScenePtrT(qe.CScene())
room.SetId("room")
room.SetSize(qz.misc.FloatVector(400, 300))
local level = qe.CLevelPtrT(qe.CLevel())
level.InsertScene(room, nil)
local cup = qe.CBaseSceneObjectPtrT(qe.CImageObject())
cup.SetId("cup")
cup.SetLuaScript("note('cup clicked') take()", qe.CBaseSceneObject.ScriptMouseClick)
cup.SetLuaScript("note('cup used')", qe.CBaseSceneObject.ScriptInventoryClick)
check_eq(qe.CBaseSceneObject.ScriptInventoryClick, 3)

local widget = qe.CSceneWidgetPtrT(qe.CSceneWidget())
widget.SetScene(room)
check_eq(tostring(widget.GetSceneId()), "room")
take_journal()

-- A click on an object: the engine's whole sequence, the object's script wrapped and started
-- through CreateScript, the right-click answer because the script set the modify flag.
widget.RunMouseCickScript(cup, qz.misc.FloatVector(5, 6))
check_eq(take_journal(), table.concat({
  "IsClikThread", "quest.SetModifyFlag false", "quest.SetClickPos 5,6",
  "quest.SetScriptObject cup", "CreateScript __object_script cup",
  "pre_click_event", "cup clicked", "wrone_item_click", "post_click_event",
  "quest.GetModifyFlag", "quest.right_click 5,6", "clear_cursor"}, "|"))

-- An object without a click script: the empty function stands in, and the click is a wrong one.
local plain = qe.CImageObject()
plain.SetId("plain")
widget.RunMouseCickScript(plain, qz.misc.FloatVector(1, 2))
check_eq(take_journal(), table.concat({
  "IsClikThread", "quest.SetModifyFlag false", "quest.SetClickPos 1,2",
  "quest.SetScriptObject plain", "CreateScript empty_script_function plain", "empty_script_function plain",
  "quest.GetModifyFlag", "wrong_click 1,2", "clear_cursor"}, "|"))

-- The inventory click runs script 3 with the click events and no wrong-item call.
widget.RunIventoryClickScript(cup)
check_eq(take_journal(), table.concat({
  "quest.SetScriptObject cup", "CreateScript __object_script cup",
  "pre_click_event", "cup used", "post_click_event"}, "|"))

-- While a click thread runs nothing more happens.
busy = true
widget.RunMouseCickScript(cup, qz.misc.FloatVector(5, 6))
check_eq(take_journal(), "IsClikThread")
busy = false

-- The object is required: nil calls nothing.
widget.RunMouseCickScript(nil, qz.misc.FloatVector(5, 6))
expect_error("Can't match")
widget.RunIventoryClickScript(nil)
expect_error("Can't match")
check_eq(take_journal(), "")

-- A press called from Lua is real input: on the room's empty floor it is a wrong click at the
-- pressed point.
widget.OnMouseDown(qz.misc.IntVector(30, 40), 0, 0, false)
local pressed = take_journal()
check(string.find(pressed, "^IsClikThread|AllowChangeCursor|wrong_click [%d.]+,[%d.]+|clear_cursor$") ~= nil, pressed)

-- A click script that drops its own widget and every script value of it: the widget lives until
-- the flow ends.
g_parent = qz.gui.CWindowPtrT(qz.gui.CWindow())
g_parent.AddWidget(widget)
g_widget = widget
cup.SetLuaScript("note('dropping') g_parent.RemoveWidget(g_widget) g_widget = nil collectgarbage('collect')",
                 qe.CBaseSceneObject.ScriptMouseClick)
local w = widget.get()
widget = nil
w.RunMouseCickScript(cup, qz.misc.FloatVector(7, 8))
local dropped = take_journal()
check(string.find(dropped, "dropping", 1, true) ~= nil, dropped)
check(string.find(dropped, "clear_cursor$") ~= nil, dropped)
w = nil
g_parent = nil
collectgarbage("collect")
