-- A reference into a Lua-owned object keeps that object alive: the owner may be collected only
-- after the last reference into it.
local p = test.Line().from
collectgarbage("collect")
collectgarbage("collect")
p.x = 1
check_eq(p.x, 1, "the member still lives")
p.Scale(3)
check_eq(p.x, 3)

-- The same through a reference of a reference.
local line = test.Line()
local from = line.from
line = nil
collectgarbage("collect")
check_eq(from.y, 0)

-- A reference into a program-owned object links to nothing (the program keeps it).
check_eq(test.ConstLine().from.x, 0)

-- A tracked object that the program deletes refuses every further use with one report.
local t = test.ProgramTimer()
t.Tick()
check_eq(t.GetTicks(), 1)
local tick = t.Tick
test.DeleteProgramTimer()
check_eq(t.GetTicks(), nil, "a call gives no value")
expect_exact_error("Can't use test.Timer: the object has been deleted by the program.\n")
tick()
expect_exact_error("Can't use test.Timer: the object has been deleted by the program.\n")
check_eq(t.ticks, nil, "a property read gives no value")
expect_exact_error("Can't use test.Timer: the object has been deleted by the program.\n")
t.ticks = 5
expect_exact_error("Can't use test.Timer: the object has been deleted by the program.\n")
check_eq(test.TimerTicks(t), nil, "a dead object matches no parameter")
expect_error("Can't match function to call test.TimerTicks")
t = nil
collectgarbage("collect")

-- A new program object reaches Lua alive; Lua-made tracked objects are owned as usual.
local fresh = test.ProgramTimer()
check_eq(fresh.GetTicks(), 0)
local own = test.Timer()
own.Tick()
check_eq(test.TimerTicks(own), 1)
test.DeleteProgramTimer()
own = nil
collectgarbage("collect")

-- The collection that making a pointer's holder may run can free the very object (its only owner
-- was garbage): the pointer then reaches Lua dead, not reading freed memory.
local kept = test.Timer()
collectgarbage("setpause", 0)
collectgarbage("collect")
collectgarbage("setstepmul", 1000000)
kept = nil
local last = test.LastTimer()
collectgarbage("setpause", 200)
collectgarbage("setstepmul", 200)
collectgarbage("collect")
check(last ~= nil, "the timer was alive when it was returned")
check_eq(last.GetTicks(), nil, "the collection freed it while its holder was made")
expect_exact_error("Can't use test.Timer: the object has been deleted by the program.\n")
last = nil

-- Wide texts arrive whole, whatever their length, and each call keeps its own.
local long = string.rep("abcdefghij", 200)
check_eq(test.EchoWide(long), long, "2000 characters through a wide parameter and back")
check_eq(#test.EchoWide(string.rep("\208\175", 700)), 1400, "two-byte characters too")
check_eq(test.EchoWide(nil), nil)
check(test.WideSurvivesNestedCalls(string.rep("q", 900)), "the outer call's text stays intact")

-- A copy that points into its maker (an iterator) keeps a Lua-made maker alive too.
local first = test.Numbers().First()
collectgarbage("collect")
collectgarbage("collect")
check_eq(first.Value(), 4)

-- A reference into a tracked object (a member of it) dies with the object; an owned copy made
-- from it does not.
local timer = test.ProgramTimer()
local origin = timer.origin
origin.x = 3
check_eq(timer.origin.x, 3, "the reference reaches the member itself")
local copy = test.Vec(origin)
test.DeleteProgramTimer()
check_eq(origin.x, nil)
expect_exact_error("Can't use test.Vec: the object has been deleted by the program.\n")
check_eq(copy.x, 3)
origin = nil
collectgarbage("collect")

-- So does a reference a free function hands out into its argument, and a cast of a reference.
local owner = test.ProgramTimer()
local viaFunction = test.OriginOf(owner)
local viaCast = __cast(owner.origin, "test.Vec")
viaFunction.x = 2
check_eq(viaCast.x, 2)
test.DeleteProgramTimer()
check_eq(viaFunction.x, nil)
expect_exact_error("Can't use test.Vec: the object has been deleted by the program.\n")
check_eq(viaCast.x, nil)
expect_exact_error("Can't use test.Vec: the object has been deleted by the program.\n")
viaFunction, viaCast, owner = nil, nil, nil

-- A cast of an object Lua owns keeps that object alive.
local asBase = __cast(test.Derived(), "test.Base")
collectgarbage("collect")
collectgarbage("collect")
check_eq(asBase.Who(), "Derived")
asBase = nil
collectgarbage("collect")

-- Counted objects are tracked: a plain value of one the program freed is refused.
local shelf = test.Shelf()
local w = test.Widget()
shelf.Add(w)
check_eq(__get_typeex(w), "test.Widget", "the shelf's pointer adopted it")
shelf = nil
collectgarbage("collect")
check_eq(w.GetValue(), nil)
expect_exact_error("Can't use test.Widget: the object has been deleted by the program.\n")
