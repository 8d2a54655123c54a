-- Values of widgets that the program frees, and references into them: refused, never a crash.
local start = live_objects()

-- A child given to a window: its value no longer owns it, and once the window and with it the
-- child are freed, the value refuses every use with the dead-object report, as does a reference
-- into the freed child and a cast of it.
local window = qz.gui.CWindow()
local child = qz.gui.CWidget("gone", 0, 0)
window.AddWidget(child)
check_eq(__get_typeex(child), "qz.gui.CWidget")
local id = child.GetId()
check_eq(id.c_str(), "gone")
window = nil
collectgarbage("collect")
check_eq(child.GetId(), nil)
expect_exact_error("Can't use qz.gui.CWidget: the object has been deleted by the program.\n")
check_eq(id.c_str(), nil)
expect_error("the object has been deleted by the program")
check_eq(__cast(child, "qz.gui.CBaseWidget"), nil)
expect_error("the object has been deleted by the program")
check_eq(__cast_unsafe(child, "qz.gui.CBaseWidget"), nil)
expect_error("the object has been deleted by the program")
qz.gui.CWindow().AddWidget(child)
expect_error("no one can be used")

-- A value from a pointer's get keeps that pointer, and so its widget, alive.
local holder = qz.gui.CWidgetPtrT(qz.gui.CWidget("held", 0, 0))
local plain = holder.get()
holder = nil
collectgarbage("collect")
check_eq(plain.GetId().c_str(), "held")

-- A widget iterator after the list changed.
local list = qz.gui.CWindow()
list.AddWidget(qz.gui.CWidget("one", 0, 0))
list.AddWidget(qz.gui.CWidget("two", 0, 0))
local it = list.GetWidgets()
list.AddWidget(qz.gui.CWidget("three", 0, 0))
check_eq(it.Get(), nil)
expect_exact_error("Get: the iterator is at its end or its container has changed.\n")
it.Next()
it.Next()
it.Next()
check(it.IsEnd())

-- An iterator of a window the program frees dies with it.
local owner = qz.gui.CWindow()
local keep = qz.gui.CWindowPtrT(owner)
owner.AddWidget(qz.gui.CWidget("x", 0, 0))
local walk = owner.GetWidgets()
check_eq(walk.Get().GetId().c_str(), "x")
keep = nil
collectgarbage("collect")
check_eq(walk.IsEnd(), nil)
expect_error("the object has been deleted by the program")

-- A pointer copy from Get keeps its widget alive after the list let go of it.
local keeper = qz.gui.CWindow()
keeper.AddWidget(qz.gui.CWidget("kept", 0, 0))
local kept = keeper.GetWidgets().Get()
keeper = nil
collectgarbage("collect")
check_eq(kept.GetId().c_str(), "kept")
kept.swap(qz.gui.CWidgetPtrT(nil))
check_eq(kept.get(), nil, "swap through the copy changes only the copy")

child, id, list, it, kept, plain, walk, owner = nil
collectgarbage("collect")
check_eq(live_objects(), start, "every counted object made here is gone")
