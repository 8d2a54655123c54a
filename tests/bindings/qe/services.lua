-- The engine's services as scripts reach them: the quest data before loading, the thread
-- manager's clock, effects in the game's list, cursors of the scripts' own and the game's.
local V = qz.misc.FloatVector

-- No level comes for an id the quest data lacks.
check_eq(qe.g_QuestData.Instance().CreateLevel("no such level"), nil)

-- An alpha effect in the game's list, on the program's clock: a long fade-in starts transparent,
-- a long fade-out opaque; an effect that has ended leaves the object as it was and the list.
local list = qe.g_EffectsList.Instance()
list.Clear()
local object = qe.CBaseSceneObjectPtrT(qe.CImageObject())
list.AddEffect(qe.CAlphaEffect(object, true, false, 1e7, nil))
list.Update()
check(object.GetTransparency() < 0.01, "fading in from transparent")
list.Clear()
list.AddEffect(qe.CAlphaEffectPtrT(qe.CAlphaEffect(object, false, false, 1e7, nil)))
list.Update()
check(object.GetTransparency() > 0.99, "fading out from opaque")
list.Clear()
list.AddEffect(qe.CAlphaEffect(object, true, false, -1, nil))
list.Update()
check_near(object.GetTransparency(), -1, "an ended fade leaves the object as it was")
object.SetTransparency(0.5)
list.Update()
check_near(object.GetTransparency(), 0.5, "the ended effect is out of the list")

-- Clear drops every effect at once.
list.AddEffect(qe.CAlphaEffect(object, true, false, 1e7, nil))
list.AddEffect(qe.CAlphaEffect(object, true, true, 1e7, nil))
list.Clear()
object.SetTransparency(0.25)
list.Update()
check_near(object.GetTransparency(), 0.25)

-- Nil where an effect or its object is needed is refused.
list.AddEffect(nil)
expect_error("Can't match method to call")
qe.CAlphaEffect(nil, true, false, 1000, nil)
expect_error("Can't match constructor to create")

-- A script's own cursor starts as the engine's does.
local cursor = qe.CCursor()
check_eq(cursor.GetShowHints(), true)
check_eq(cursor.GetIsDrag(), false)
check_eq(cursor.GetDisableHints(), false)
check_eq(cursor.GetHintOffset().X, 10)
check_eq(cursor.GetHintOffset().Y, 10)
check_eq(tostring(cursor.GetHintText()), "")
check_eq(cursor.GetCursorObject(), nil)

-- ClearCursor(false) drops the object and keeps the hint settings; ClearCursor(true) resets them.
local key = qe.CBaseSceneObjectPtrT(qe.CImageObject())
for _, case in ipairs({ { false, false, true }, { true, true, false } }) do
  cursor.SetCursorObject(key)
  cursor.SetShowHints(false)
  cursor.SetDisableHints(true)
  cursor.ClearCursor(case[1])
  check_eq(cursor.GetCursorObject(), nil)
  check_eq(cursor.GetShowHints(), case[2], "ClearCursor(" .. tostring(case[1]) .. ")")
  check_eq(cursor.GetDisableHints(), case[3], "ClearCursor(" .. tostring(case[1]) .. ")")
end

-- The game's cursor is one object, never the GUI's, and a pointer to it leaves it alive.
qe.g_Cursor.Instance().SetIsDrag(true)
check_eq(qe.g_Cursor.Instance().GetIsDrag(), true, "both calls reach one cursor")
check(__get_type(qe.g_Cursor.Instance()) == "qe.CCursor")
qe.g_Cursor.Instance().SetIsDrag(false)
local held = qe.CCursorPtrT(qe.g_Cursor.Instance())
held = nil
collectgarbage("collect")
collectgarbage("collect")
check_eq(qe.g_Cursor.Instance().GetShowHints(), true)

-- Without shader support the surface calls change nothing.
local draw = qe.CShaderDraw()
if not draw.IsShadersEnabled() then
  draw.StartSurface(nil)
  draw.SetTargetShaderSurface(nil, true)
  draw.FlushSurface(nil)
  check_eq(draw.IsShadersEnabled(), false)
end
