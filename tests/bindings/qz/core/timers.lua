-- Timers, group timers, their wrappers and the time manager.
local core = qz.core
-- Holders are new userdata at every push: two point at one timer when a time set through one
-- reads back through the other.
local mark = 900000
local function same(a, b)
  mark = mark + 1
  local old = a.GetTime()
  a.SetTime(mark)
  local r = b.GetTime() == mark
  a.SetTime(old)
  return r
end
local tm = core.g_Application.GetTimeManager()
check_eq(__get_typeex(tm), "qz.core.CTimeManager")

-- The speed factor is a signed 8-bit integer: truncated toward zero, held to -128..127.
local t = tm.AttachTimer(nil)
for _, c in ipairs({{1.9, 1}, {-0.5, 0}, {-1.9, -1}, {200, 127}, {-300, -128}, {3, 3}}) do
  t.SetK(c[1])
  check_eq(t.GetK(), c[2], "SetK(" .. c[1] .. ")")
end
local g = tm.AttachGroupTimer("core_case_group", nil)
g.SetK(1.9)
check_eq(g.GetK(), 1)
g.SetK(200)
check_eq(g.GetK(), 127, "a group's factor is held the same way")

-- Pauses are counted; resuming a running timer leaves it running; the count stops at 255.
t.Pause(false)
check_eq(t.IsPaused(), false)
t.Pause(true) t.Pause(true) t.Pause(false)
check_eq(t.IsPaused(), true, "two pauses need two resumes")
t.Pause(false)
check_eq(t.IsPaused(), false)
for i = 1, 256 do t.Pause(true) end
check_eq(t.IsPaused(), true, "256 pauses leave the timer paused")
for i = 1, 254 do t.Pause(false) end
check_eq(t.IsPaused(), true)
t.Pause(false)
check_eq(t.IsPaused(), false, "255 resumes end 255 counted pauses")
for i = 1, 256 do g.Pause(true) end
check_eq(g.IsPaused(), true, "the same for a group")

t.SetTime(1234)
check_eq(t.GetTime(), 1234)
g.SetTime(-5)
check_eq(g.GetTime(), -5)
check_eq(t.GetFrameDelta(), 0)

-- Names: misses are nil, a group is found by its name, the last one attached under a name wins.
check_eq(tm.GetTimer(""), nil)
check_eq(tm.GetTimer("core_case_none"), nil)
check_eq(same(tm.GetTimer("core_case_group"), g), true)
check_eq(same(tm.GetTimer(qz.StringA24("core_case_group")), g), true)
check_eq(g.GetId().c_str(), "core_case_group")
local child = g.AttachGroupTimer("kid")
check_eq(same(g.GetChildGroupTimer("kid"), child), true)
check_eq(g.GetChildGroupTimer(""), nil)
check_eq(g.GetChildGroupTimer("nobody"), nil)
check_eq(same(tm.GetTimer("kid"), child), true, "a child group's name is in the manager's map too")

local first = tm.AttachGroupTimer("core_case_dup", nil)
local second = tm.AttachGroupTimer("core_case_dup", nil)
check_eq(same(tm.GetTimer("core_case_dup"), second), true, "the later group takes the name")
second.Destroy()
check_eq(tm.GetTimer("core_case_dup"), nil, "the name goes with the group")
first.Destroy()

-- A name longer than 23 characters is refused, not cut into another name.
check_eq(tm.GetTimer(string.rep("k", 24)), nil)
expect_error("does not fit (at most 23)")
check_eq(g.AttachGroupTimer(string.rep("n", 30)), nil)
expect_error("does not fit (at most 23)")

-- Holders of removed timers refuse every use.
local gone = tm.AttachTimer(nil)
gone.Destroy()
check_eq(gone.GetTime(), nil)
expect_exact_error("Can't use qz.core.CTimer: the object has been deleted by the program.\n")
local removed = tm.AttachTimer(nil)
tm.RemoveTimer(removed)
check_eq(removed.IsPaused(), nil)
expect_error("deleted by the program")
local sub = g.AttachGroupTimer("sub")
local inG, inSub = g.AttachTimer(), sub.AttachTimer()
tm.RemoveGroupTimer(g)
for _, h in ipairs({g, sub, child, inG, inSub}) do
  check_eq(h.GetTime(), nil)
  expect_error("deleted by the program")
end
check_eq(tm.GetTimer("core_case_group"), nil)
local grp = tm.AttachGroupTimer("core_case_gone", nil)
local kid = grp.AttachTimer()
grp.Destroy()
check_eq(kid.GetK(), nil)
expect_error("deleted by the program")
-- The root group stays.
local root = tm.AttachTimer(nil)
t.Destroy()
root.Destroy()

-- Wrappers own their timer; a copy clones it.
local empty = core.CTimerWrapper(nil)
check_eq(empty.Get(), nil)
check_eq(core.CTimerWrapper(empty).Get(), nil)
check_eq(__get_typeex(empty), "qz.core.CTimerWrapper owned")

advance(0)
local held = tm.AttachTimer(nil)
local w = core.CTimerWrapper(held)
held.SetTime(100)
local copy = core.CTimerWrapper(w)
check(not same(copy.Get(), held), "a copy holds a timer of its own")
check_eq(copy.Get().GetTime(), 100)
w = nil
collectgarbage("collect")
check_eq(held.GetTime(), nil, "collecting the wrapper removed its timer")
expect_error("deleted by the program")
advance(100)
check_eq(copy.Get().GetTime(), 200, "the copy runs on")
check_eq(__get_typeex(__const(copy).Get()), "qz.core.CTimer const")

-- A wrapper whose timer was removed elsewhere holds nothing and leaves the manager alone.
local lost = core.CTimerWrapper(tm.AttachTimer(nil))
lost.Get().Destroy()
check_eq(lost.Get(), nil)
lost = nil
collectgarbage("collect")

-- Group wrappers: a copy clones the group with its timers; releasing removes everything below.
local wrapped = tm.AttachGroupTimer("core_case_wrapped", nil)
local inner = wrapped.AttachTimer()
local gw = core.CGroupTimerWrapper(wrapped)
inner.SetTime(7)
local gcopy = core.CGroupTimerWrapper(gw)
check(not same(gcopy.Get(), gw.Get()))
check_eq(gcopy.Get().GetId().c_str(), "", "a clone is unnamed")
gcopy.Get().SetTime(3)
check_eq(wrapped.GetTime(), 0)
gw = nil
collectgarbage("collect")
check_eq(inner.GetTime(), nil)
expect_error("deleted by the program")
check_eq(wrapped.GetTime(), nil)
expect_error("deleted by the program")
check_eq(tm.GetTimer("core_case_wrapped"), nil)
check_eq(core.CGroupTimerWrapper(nil).Get(), nil)

-- Application time runs while the manager is paused; the root group's time stops.
local appTime, rootTime = tm.GetTime(), tm.GetAppTime()
tm.Pause(true)
advance(200)
check_eq(tm.GetTime(), appTime + 200)
check_eq(tm.GetAppTime(), rootTime)
tm.Pause(false)
advance(50)
check_eq(tm.GetAppTime(), rootTime + 50, "the paused time is skipped")
local onRoot = tm.AttachTimer(nil)
advance(10)
check_eq(onRoot.GetTime(), 10, "nil attaches to the root group")
