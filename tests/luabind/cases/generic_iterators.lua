-- Generic iterators over an owner's list, and pair results.
local shelf = test.Shelf()
for i = 1, 3 do
  local w = test.Widget()
  w.SetValue(i)
  shelf.Add(w)
end

-- The loop scripts write; each element reaches Lua as a pointer of its own.
local values = {}
local it = shelf.GetItems()
check_eq(__get_typeex(it), "test.Shelf.ItemIteratorT owned")
while not it.IsEnd() do
  local p = it.Get()
  check_eq(__get_typeex(p), "test.WidgetPtrT owned")
  values[#values + 1] = p.GetValue()
  it.Next()
end
check_eq(table.concat(values, ","), "1,2,3")
it.Next()
check(it.IsEnd(), "Next at the end does nothing")
check_eq(it.Get(), nil, "Get at the end is refused")
expect_exact_error("Get: the iterator is at its end or its container has changed.\n")

-- The read-only kind: on a const owner, Get gives const pointers.
local cit = __const(shelf).GetItems()
check_eq(__get_type(cit), "test.Shelf.ConstItemIteratorT")
check_eq(__get_typeex(cit.Get()), "test.WidgetPtrT const owned")
check_eq(cit.Get().GetValue(), 1)
__const(shelf, false)

-- A pointer from Get is a copy: swapping it leaves the list alone, and it keeps its widget.
local first = shelf.GetItems().Get()
local other = test.WidgetPtrT(test.Widget())
first.swap(other)
check_eq(shelf.GetItems().Get().GetValue(), 1, "the list still holds its first widget")
local kept = shelf.GetItems().Get()
local deleted = counter("Widget.deleted")
check(shelf.Remove(kept.get()))
collectgarbage("collect")
check_eq(counter("Widget.deleted"), deleted, "the copy keeps the removed widget alive")
check_eq(kept.GetValue(), 1)
kept, first, other = nil, nil, nil
collectgarbage("collect")

-- An iterator after its list changed: Get is refused, never a read of a stale node.
local stale = shelf.GetItems()
stale.Next()
shelf.Remove(stale.Get().get())
check_eq(stale.Get(), nil)
expect_exact_error("Get: the iterator is at its end or its container has changed.\n")
stale = shelf.GetItems()
local w = test.Widget()
shelf.Add(w)
shelf.Remove(shelf.GetItems().Get().get())
check_eq(stale.Get(), nil, "a removal and an addition change it too")
expect_error("its container has changed")

-- An iterator keeps a Lua-owned owner alive.
local walk = test.Shelf()
walk.Add(test.Widget())
local witer = walk.GetItems()
walk = nil
collectgarbage("collect")
check_eq(witer.Get().GetValue(), 0)

-- A pair result: the class with the empty name, first and second.
local pair = shelf.Front()
check_eq(pair.first, 1)
check_eq(__get_type(pair.second), "test.WidgetPtrT")
check_eq(pair.second.GetValue(), 0)

-- Iterators that hand out copies: a pair from Get holds its own counted references, so it
-- outlives the list's element, and writing to it leaves the list alone.
local labelled = test.Shelf()
local lw = test.Widget()
lw.SetValue(7)
labelled.AddLabelled(3, lw)
lw = nil
local lit = labelled.GetLabelled()
check_eq(__get_typeex(lit), "test.Shelf.LabelledIteratorT owned")
local copy = lit.Get()
check_eq(__get_typeex(copy), "test.Shelf. owned")
check_eq(copy.first, 3)
copy.first = 4
check_eq(labelled.GetLabelled().Get().first, 3, "the list keeps its own pair")
local cget = __const(labelled).GetLabelled().Get()
check_eq(__get_typeex(cget), "test.Shelf. const owned")
__const(labelled, false)
local deletedBefore = counter("Widget.deleted")
labelled.ClearLabelled()
collectgarbage("collect")
check_eq(counter("Widget.deleted"), deletedBefore, "the copies keep the widget alive")
check_eq(copy.second.GetValue(), 7)
check_eq(cget.second.GetValue(), 7)
check_eq(lit.Get(), nil, "the iterator itself is refused once the list changed")
expect_exact_error("Get: the iterator is at its end or its container has changed.\n")
copy, cget = nil, nil
collectgarbage("collect")
check_eq(counter("Widget.deleted"), deletedBefore + 1, "the last copy releases the widget")
