-- PtrT classes: Lua's ownership of a counted object is one counted reference.
collectgarbage("collect")
local deleted = counter("Widget.deleted")

local w = test.Widget()
check_eq(test.RefCount(w), 1, "Lua holds one reference")
local p = test.WidgetPtrT(w)
check_eq(test.RefCount(w), 1, "the pointer holds the one reference; Lua gave its own up")
check_eq(__get_typeex(w), "test.Widget")
check_eq(__get_typeex(p), "test.WidgetPtrT owned")
p.SetValue(7)
check_eq(p.GetValue(), 7, "methods of the held class apply through the up-cast link")
check_eq(p.get().GetValue(), 7)
check_eq(__get_typeex(p.get()), "test.Widget")
w = nil
collectgarbage("collect")
check_eq(counter("Widget.deleted"), deleted, "the pointer keeps it alive")
p = nil
collectgarbage("collect")
check_eq(counter("Widget.deleted"), deleted + 1, "released with the last reference")

-- A Widget passed for an intrusive_ptr parameter: a temporary pointer adopts it.
local w2 = test.Widget()
test.HoldWidget(w2)
check_eq(counter("held"), 1)
check_eq(test.RefCount(w2), 1, "only the program's pointer holds it now")
w2 = nil
collectgarbage("collect")
check_eq(counter("Widget.deleted"), deleted + 1)
test.ReleaseHeldWidgets()
check_eq(counter("Widget.deleted"), deleted + 2)

-- A native code reference through a raw pointer leaves no dangling reference behind.
local w3 = test.Widget()
local owner = test.NewWidgetPtr(5)
check_eq(owner.GetValue(), 5)
check_eq(test.RefCount(owner.get()), 1)
owner.swap(test.WidgetPtrT(w3))
check_eq(owner.GetValue(), 0, "swap exchanged the held objects")

-- A pointer made from another pointer shares the object; the first stays Lua's to delete.
local first = test.WidgetPtrT(test.Widget())
local second = test.WidgetPtrT(first)
check_eq(__get_typeex(first), "test.WidgetPtrT owned")
check_eq(test.RefCount(first.get()), 2)
first = nil
collectgarbage("collect")
check_eq(test.RefCount(second.get()), 1)
second = nil
collectgarbage("collect")

-- An empty pointer: get gives nil and methods refuse to run.
local empty = test.WidgetPtrT(nil)
check(empty, "an empty pointer is still a true value")
check_eq(empty.get(), nil)
check_eq(empty.GetValue(), nil)
expect_error("Caused by: no one can be used.")
