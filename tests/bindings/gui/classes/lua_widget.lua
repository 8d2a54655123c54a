-- The Lua widget and the tool-tip helper.
local gui = qz.gui
local lw = gui.CLuaWidget("lua", 0, 0)
check_eq(lw.GetOverloadTable(), "")
check_eq(gui.CLuaWidgetPtrT, nil)
local held = gui.CWidgetPtrT(lw)
check_eq(__get_typeex(lw), "qz.gui.CLuaWidget", "a CWidgetPtrT holds a Lua widget")

-- A table set before the state: stored, nothing called.
created = 0
T = { __CreateInstance = function() created = created + 1 return "T_1" end }
T_1 = {}
lw.SetOverloadTable("T")
check_eq(created, 0)
check_eq(lw.GetOverloadTable(), "T")
-- With the state, __CreateInstance renames and every handler goes to the new table.
lw.SetLua("gui_class_cases")
lw.SetOverloadTable("T")
check_eq(created, 1)
check_eq(lw.GetOverloadTable(), "T_1")
local seen = {}
local function types(name)
  return function(...)
    local t = {}
    for i = 1, select("#", ...) do t[#t + 1] = __get_type((select(i, ...))) end
    seen[name] = table.concat(t, " ")
    return true
  end
end
for _, h in ipairs({ "OnChildAction", "DoDraw", "DoUpdate", "Load", "OnChar", "OnMouseWheel" }) do T_1[h] = types(h) end
lw.OnChildAction("pressed", lw)
lw.Draw(renderer)
lw.Update()
lw.Load(settings([[<lua_widget lua="gui_class_cases" lua_overload_table="T"/>]]), settings("<t/>"))
check_eq(seen.OnChildAction, "qz.gui.CLuaWidget string qz.gui.CWidget")
check_eq(seen.DoDraw, "qz.gui.CLuaWidget qz.graphics.CRenderer")
check_eq(seen.DoUpdate, "qz.gui.CLuaWidget")
check_eq(seen.Load, "qz.gui.CLuaWidget qz.core.CSettingsGroup qz.core.CSettingsGroup")
check_eq(T.Load, nil, "the first table is not called")
check_eq(lw.GetOverloadTable(), "T_1", "the description named T again")

-- An empty name from __CreateInstance keeps the table given.
K = { __CreateInstance = function() return "" end }
lw.SetLua("gui_class_cases")
lw.SetOverloadTable("K")
check_eq(lw.GetOverloadTable(), "K")

-- A DoDraw that answers true after BaseDoDraw: the built-in drawing once.
local picture = gui.CImageWidget("red", "picture", 0, 0)
picture.SetSize(16, 16)
picture.RemFlags(gui.CWidget.FlagDisabled)
lw.AddWidget(picture)
drawn_vertices()
lw.Draw(renderer)
local plain = drawn_vertices()
check(plain > 0)
function K.DoDraw(w, r) w.BaseDoDraw(r) return true end
lw.SetOverloadTable("K")
lw.Draw(renderer)
check_eq(drawn_vertices(), plain)
function K.DoDraw(w, r) return true end
lw.SetOverloadTable("K")
lw.Draw(renderer)
check_eq(drawn_vertices(), 0, "taken over without the base drawing")

-- A handler answering nothing or a string: reported, and the built-in handler runs.
local clicks = 0
Inner = { __CreateInstance = function() return "" end, OnMouseDown = function() clicks = clicks + 1 return true end }
local inner = gui.CLuaWidget("inner", 0, 0)
inner.SetLua("gui_class_cases")
inner.SetOverloadTable("Inner")
inner.SetSize(10, 10)
lw.AddWidget(inner)
lw.SetSize(50, 50)
for _, answer in ipairs({ "nothing", "a string" }) do
  function K.OnMouseDown() if answer == "a string" then return "yes" end end
  lw.SetOverloadTable("K")
  check_eq(lw.OnMouseDown(qz.misc.IntVector(5, 5), 0, 0, false), true, answer)
  expect_exact_error("CallLuaFunction: return value can't be converted to desired type.")
end
check_eq(clicks, 2, "the built-in routing reached the child both times")
-- A number counts as true unless its integer part is 0.
function K.OnMouseDown() return 0.5 end
lw.SetOverloadTable("K")
lw.OnMouseDown(qz.misc.IntVector(5, 5), 0, 0, false)
check_eq(clicks, 3)
function K.OnMouseDown() return 2 end
lw.SetOverloadTable("K")
lw.OnMouseDown(qz.misc.IntVector(5, 5), 0, 0, false)
check_eq(clicks, 3)

-- A state named but missing: a plain widget.
local orphan = gui.CLuaWidget("orphan", 0, 0)
orphan.SetLua("no such state")
orphan.SetOverloadTable("K")
check_eq(orphan.GetOverloadTable(), "K")
check_eq(orphan.OnMouseDown(qz.misc.IntVector(1, 1), 0, 0, false), false)

-- Tool tips: StopShowToolTip stops a pending tip and leaves a shown one.
local helper = gui.CToolTipHelperWidget()
check_eq(helper.GetId().c_str(), "ToolTipHelperWidget")
check_eq(helper.GetFlags(), gui.CWidget.FlagHidden)
check_eq(helper.GetBroadcastMask(), gui.CWidget.BroadcastOnMouseMove)
local w = gui.CWindowPtrT(gui.CWindow())
w.SetSize(300, 200)
set_main_window(w)
local target = gui.CWidgetPtrT(gui.CWidget("target", 0, 0))
target.SetSize(100, 100)
w.AddWidget(target)
local tip = gui.CToolTipHelperWidgetPtrT(helper)
target.AddWidget(tip)
tip.SetSize(100, 100)
advance(10)
send(WM_MOUSEMOVE, 0, point(10, 10))
tip.StopShowToolTip()
advance(5000)
w.Update()
check_eq(tool_tip_shown(tip.get()), false, "stopped before it showed")
send(WM_MOUSEMOVE, 0, point(11, 10))
advance(5000)
w.Update()
check_eq(tool_tip_shown(tip.get()), true)
tip.StopShowToolTip()
w.Update()
check_eq(tool_tip_shown(tip.get()), true, "a shown tip stays")
