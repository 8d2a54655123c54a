-- A press called from Lua on an image object is real input: the scene widget tests the object's
-- picture ("press", written by the test: its left half painted, its right half clear) and runs the
-- object's click flow only where the picture is painted.
local room = qe.CScenePtrT(qe.CScene())
room.SetId("room")
room.SetSize(qz.misc.FloatVector(400, 300))
local level = qe.CLevelPtrT(qe.CLevel())
level.InsertScene(room, nil)
local image = qe.CImageObject()
local cup = qe.CBaseSceneObjectPtrT(image)
cup.SetId("cup")
image.SetTextureId("press")
check_eq(tostring(image.GetSourceId()), "press")
-- 40 x 40 around (100, 100): ten scene units a texel.
cup.SetPos(qz.misc.FloatVector(100, 100))
cup.SetSize(qz.misc.FloatVector(40, 40))
cup.SetLuaScript("note('cup pressed') take()", qe.CBaseSceneObject.ScriptMouseClick)
room.InsertObject(cup, nil)
-- The press tests the scene's list of every object, made anew after the insertion.
room.UpdateTotalChildList()

local widget = qe.CSceneWidgetPtrT(qe.CSceneWidget())
widget.SetScene(room)
take_journal()

-- On the painted half: the object's whole click flow at the pressed point.
check_eq(widget.OnMouseDown(qz.misc.IntVector(85, 95), 0, 0, false), true)
check_eq(take_journal(), table.concat({
  "IsClikThread", "quest.SetModifyFlag false", "quest.SetClickPos 85,95",
  "quest.SetScriptObject cup", "CreateScript __object_script cup",
  "pre_click_event", "cup pressed", "wrone_item_click", "post_click_event",
  "quest.GetModifyFlag", "quest.right_click 85,95", "clear_cursor"}, "|"))

-- Inside the object's rectangle but on the clear half: nothing of the object runs.
check_eq(widget.OnMouseDown(qz.misc.IntVector(115, 95), 0, 0, false), true)
check_eq(take_journal(), "IsClikThread|AllowChangeCursor|wrong_click 115,95|clear_cursor")

-- A removed object is not hit any more, wherever it is painted.
cup.RaiseObjectFlag(qe.CBaseSceneObject.ObjectFlagRemoved)
widget.OnMouseDown(qz.misc.IntVector(85, 95), 0, 0, false)
check_eq(take_journal(), "IsClikThread|AllowChangeCursor|wrong_click 85,95|clear_cursor")
