-- The widget base, the child widget, the cursor and the widget manager.
local gui = qz.gui

-- Constants: the base's are copied into every derived table; the child widget's are not the
-- windows'.
check_eq(gui.CWidget.FlagHidden, 1)
check_eq(gui.CWindow.FlagHidden, 1)
check_eq(gui.CWindow.AnchorLeft, nil)
check_eq(gui.CButtonWidget.AnchorBottom, 8)
check_eq(gui.CWidget.LayerAlwaysOnTop, -1)
check_eq(gui.CBaseWidget.ControlPressed, 2)
check_eq(gui.CWidget.BroadcastOnMouseWheel, 256)
check_eq(gui.CCursor.CursorNone, 5)

-- Layers read back unsigned; a Lua -1 is the top-most layer.
check_eq(gui.CWidget("w", gui.CWidget.LayerAlwaysOnTop, 0).GetLayer(), 4294967295)
local w = gui.CWidget("w", 3, gui.CWidget.BroadcastOnChar)
check_eq(w.GetLayer(), 3)
check_eq(w.GetBroadcastMask(), 1)
check_eq(__get_typeex(w), "qz.gui.CWidget owned")
check_eq(w.GetId().c_str(), "w")

-- Colon calls match nothing; dot calls work.
check_eq(select("#", w:GetId()), 0)
expect_error("Can't match method to call 'qz.gui.CBaseWidget.GetId', candidates are:\n")
check_eq(w.GetFlags(), 0)

-- Flags, size, offset, colour, rotation.
w.AddFlags(gui.CWidget.FlagHidden + gui.CWidget.FlagDisabled)
w.RemFlags(gui.CWidget.FlagDisabled)
check_eq(w.GetFlags(), 1)
w.SetFlags(0)
w.SetSize(40, 30)
w.SetOffset(5, 6)
check_eq(w.GetSize().X, 40)
check_eq(w.GetOffset().Y, 6)
local p = w.GetPoly()
check_eq(__get_type(p), "qz.misc.Poly4")
check_eq(w.AdaptPos(qz.misc.IntVector(15, 16)).X, 10)
w.SetColor(qz.graphics.Color(10, 20, 30, 40))
check_eq(w.GetColor().Green, 30)
check_eq(__get_typeex(w.GetColor()), "qz.graphics.Color const")
check_eq(w.GetAnchors(), gui.CWidget.AnchorLeft + gui.CWidget.AnchorTop)
w.SetAnchors(gui.CWidget.AnchorRight)
check_eq(w.GetAnchors(), 2)
w.SetLayer(7)
check_eq(w.GetLayer(), 7)

-- The tree: direct children only without the flag, depth first front to back with it.
local root = gui.CWidgetPtrT(gui.CWidget("root", 0, 0))
local a = gui.CWidgetPtrT(gui.CWidget("a", 1, 0))
local b = gui.CWidgetPtrT(gui.CWidget("b", 2, 0))
local deep = gui.CWidgetPtrT(gui.CWidget("deep", 0, 0))
local deep2 = gui.CWidgetPtrT(gui.CWidget("deep", 0, 0))
root.AddWidget(a)
root.AddWidget(b)
a.AddWidget(deep2)
b.AddWidget(deep)
check(root.GetWidget("a").get() ~= nil)
local miss = root.GetWidget("deep")
check_eq(__get_typeex(miss), "qz.gui.CWidgetPtrT owned")
check_eq(miss.get(), nil)
check(miss, "an empty pointer is still a true value")
check(same(root.GetWidget("deep", true).get(), deep.get()), "b is in front (higher layer): its child comes first")
check_eq(root.GetWidget("deep", false).get(), nil)
check(same(deep.GetParentWidget(), b.get()))
check_eq(__get_type(deep.GetParentWidget()), "qz.gui.CBaseWidget")
check_eq(root.GetParentWidget(), nil)
-- A const view: only the const overloads remain.
local parent = __const(deep).GetParentWidget()
check_eq(__get_typeex(parent), "qz.gui.CBaseWidget const")
check(same(parent.GetWidget("deep").get(), deep.get()), "the const one-argument GetWidget")
parent.RemoveAllWidgets()
expect_error("Can't match method to call 'qz.gui.CBaseWidget.RemoveAllWidgets const', candidates are:\n")

-- Children: a removed child is marked dead and dropped at the parent's next update.
check_eq(root.RemoveWidget(b.get()), true)
check_eq(b.GetFlags(), gui.CWidget.FlagDead)
root.Update()
check_eq(b.GetParentWidget(), nil)
check_eq(root.RemoveWidget(b), false, "no longer a child")
-- The widget itself or an ancestor as a child is refused: update and draw would never end.
a.AddWidget(root)
a.AddWidget(a)
local text = log_text()
check(string.find(text, "AddWidget: widget 'root' cannot be a child of itself or of its child", 1, true))
check(string.find(text, "AddWidget: widget 'a' cannot be a child of itself or of its child", 1, true))
check_eq(a.GetWidget("root").get(), nil)
-- The same when the child sits in two lists: its parent pointer names only the last.
local p, q, x = gui.CWidgetPtrT(gui.CWidget("p", 0, 0)), gui.CWidgetPtrT(gui.CWidget("q", 0, 0)), gui.CWidgetPtrT(gui.CWidget("x", 0, 0))
p.AddWidget(x)
q.AddWidget(x)
x.AddWidget(p)
check(string.find(log_text(), "AddWidget: widget 'p' cannot be a child of itself or of its child", 1, true))
check_eq(x.GetWidget("p").get(), nil)
root.Update()
-- Nil or an empty pointer is no widget to add, nor an effect.
root.AddWidget(nil)
expect_error("Can't match method to call 'qz.gui.CBaseWidget.AddWidget', candidates are:\n")
root.AddWidget(gui.CWidgetPtrT(nil))
expect_error("Caused by: no one can be used.")
root.AddEffect(nil)
expect_error("Can't match method to call 'qz.gui.CBaseWidget.AddEffect', candidates are:\n")
root.AddEffect(gui.CEffectPtrT(nil))
expect_error("Caused by: no one can be used.")
-- LayInFront needs a parent: without one it does nothing and says so.
b.LayInFront(a.get())
check(string.find(log_text(), "LayInFront: widget 'b' has no parent", 1, true))
-- Layers order the children: LayInFront and LayChildWidgetInFront move a child before another.
local c = gui.CWidgetPtrT(gui.CWidget("c", 1, 0))
b = gui.CWidgetPtrT(gui.CWidget("b", 2, 0))
root.AddWidget(b)
root.AddWidget(c)
c.LayInFront(b.get())
check_eq(c.GetLayer(), b.GetLayer(), "c takes b's layer, in front of it")

-- A Lua-made widget given to AddWidget as a raw value goes through a temporary pointer: it lives
-- on in the tree after Lua lets it go.
root.AddWidget(gui.CWidget("temp", 0, 0))
collectgarbage()
check_eq(root.GetWidget("temp").GetId().c_str(), "temp")

-- Tool tips add a hidden helper child.
root.AddToolTip("hello")
check_eq(root.GetWidget("ToolTipHelperWidget").GetFlags(), gui.CWidget.FlagHidden)

-- The widget manager: the application hands it out; its keyboard state is the modifier bits.
check_eq(manager.GetKeyboardState(), 0)
