-- Objects made by Lua are deleted exactly once when collected; borrowed ones never.
collectgarbage("collect")
local deleted = counter("Tracked.deleted")
local alive = counter("Tracked.alive")

local t = test.Tracked(1)
check_eq(__get_typeex(t), "test.Tracked owned")
check_eq(counter("Tracked.alive"), alive + 1)
t = nil
collectgarbage("collect")
collectgarbage("collect")
check_eq(counter("Tracked.deleted"), deleted + 1, "deleted once")
check_eq(counter("Tracked.alive"), alive)

-- Borrowed (by reference) and pointer constants are never deleted by Lua.
local b = test.BorrowTracked()
check_eq(__get_typeex(b), "test.Tracked")
check_eq(__get_typeex(test.TheBorrowed), "test.Tracked")
b = nil
collectgarbage("collect")
check_eq(counter("Tracked.deleted"), deleted + 1)

-- A by-value result is an owned copy; an adopted result is owned too.
local before = counter("Tracked.deleted")
local m = test.MakeTracked(5)
check_eq(m.GetId(), 5)
check_eq(__get_typeex(m), "test.Tracked owned")
local a = test.NewTrackedAdopted(6)
check_eq(__get_typeex(a), "test.Tracked owned")
before = counter("Tracked.deleted")
m, a = nil, nil
collectgarbage("collect")
check_eq(counter("Tracked.deleted"), before + 2)

-- Adoption: the keeper takes the object; collecting its Lua value no longer deletes it.
local k = test.Keeper()
local kept = test.Tracked(3)
k.Take(kept)
check_eq(__get_typeex(kept), "test.Tracked", "no longer owned by Lua")
check_eq(k.Count(), 1)
before = counter("Tracked.deleted")
kept = nil
collectgarbage("collect")
check_eq(counter("Tracked.deleted"), before, "the keeper still holds it")
k = nil
collectgarbage("collect")
check_eq(counter("Tracked.deleted"), before + 1, "deleted by its keeper, once")

-- Iterators come back as owned copies.
local sum = 0
local it = test.GetItems(3)
while not it.IsEnd() do
  sum = sum + it.Get()
  it.Next()
end
check_eq(sum, 60)

-- A value converted for an adopted argument belongs to the program: it outlives the call.
local k2 = test.Keeper()
local before2 = counter("Tracked.deleted")
k2.Take(7)
check_eq(counter("Tracked.deleted"), before2, "not freed as a temporary")
check_eq(k2.Count(), 1)
k2 = nil
collectgarbage("collect")
check_eq(counter("Tracked.deleted"), before2 + 1, "freed once, by its keeper")
