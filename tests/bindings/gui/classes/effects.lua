-- Widget effects on the process clock (advance moves it), added to widgets from Lua.
local gui = qz.gui
local V = qz.misc.FloatVector
local function widget(id)
  local w = gui.CWidgetPtrT(gui.CWidget(id, 0, 0))
  w.SetOffset(0, 0)
  return w
end

-- Duration 500, no delay: under way at once, at the target 500 ms after InitWidget. The raw
-- effect goes to AddWidget's pointer parameter as a temporary that takes it over.
local w = widget("moving")
local e = gui.CPositionChangeEffect(V(500, 0), 500, 0, nil)
w.AddEffect(e)
check_eq(__get_typeex(e), "qz.gui.CPositionChangeEffect", "no longer owned by Lua")
advance(250)
w.Update()
check_near(w.GetOffset().X, 250)
advance(250)
w.Update()
check_eq(w.GetOffset().X, 500)
check_eq(e.IsDead(), true)
e = nil
collectgarbage()
w.Update()

-- No duration, delay 500: waits, then jumps.
local jumper = widget("jumper")
local p = gui.CPositionChangeEffectPtrT(gui.CPositionChangeEffect(V(100, 40), 0, 500, nil))
jumper.AddEffect(p)
advance(499)
jumper.Update()
check_eq(jumper.GetOffset().X, 0)
advance(1)
jumper.Update()
check_eq(jumper.GetOffset().Y, 40)

-- UpdateWidget through a value known only as a qz.gui.CEffect runs the colour effect's update.
local tinted = widget("tinted")
local colour = gui.CColorChangeEffectPtrT(gui.CColorChangeEffect(qz.graphics.Color(255, 10, 20, 30), 100, 0, nil))
local base = __cast(colour, "qz.gui.CEffect")
check_eq(__get_type(base), "qz.gui.CEffect")
base.InitWidget(tinted.get())
advance(100)
base.UpdateWidget(tinted.get())
check_eq(tinted.GetColor().Blue, 30)
check_eq(colour.IsDead(), true)

-- A dead effect is dropped at the widget's next update without running.
local still = widget("still")
local stop = gui.CPositionChangeEffectPtrT(gui.CPositionChangeEffect(V(300, 0), 100, 0, nil))
still.AddEffect(stop)
check_eq(stop.IsDead(), false)
stop.SetDead(true)
check_eq(stop.IsDead(), true)
advance(100)
still.Update()
check_eq(still.GetOffset().X, 0)

-- The pointer class hands back the very effect it was made from.
local plain = gui.CEffect()
local ptr = gui.CEffectPtrT(plain)
check(same(ptr.get(), plain))
plain = nil
collectgarbage()
check_eq(ptr.IsDead(), false, "the pointer keeps the effect")
check_eq(select("#", gui.CPositionChangeEffect("x", 1, 2, nil)), 0)
expect_error("Can't match constructor to create qz.gui.CPositionChangeEffect, candidates are:\n")

-- An effect whose timer group a script destroys reads its clock no more: it finishes at its
-- target instead of touching the freed timer.
local group = time_manager.AttachGroupTimer("effects_case", nil)
local orphan = widget("orphan")
local fx = gui.CPositionChangeEffectPtrT(gui.CPositionChangeEffect(V(70, 0), 1000, 0, group))
orphan.AddEffect(fx)
advance(10)
group.Destroy()
orphan.Update()
check_eq(orphan.GetOffset().X, 70)
check_eq(fx.IsDead(), true)
