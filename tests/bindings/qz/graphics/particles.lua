local g, m = qz.graphics, qz.misc
local P = g.CParticleSystem

check_eq(P.IsStopEmit, 32768)
check_eq(P.IsContinuous, 2048)

local ps = P(nil)
check_eq(ps.LoadById("nosuch"), false)
check_eq(ps.GetLifeParticlesCount(), 0)
ps.SetFlags(P.IsContinuous + 5)
check_eq(ps.GetFlags(), P.IsContinuous + 5, "stored unchanged")
ps.SetEmission(40)
check_eq(ps.GetEmission(), 40)

-- The emitter size comes back as a copy.
ps.SetEmiterSize(m.FloatVector(3, 4))
local size = ps.GetEmiterSize()
size.X = 99
check_eq(ps.GetEmiterSize().X, 3)

ps.SetLocation(10, 10)
ps.DropOldPos()
ps.SetLocation(500, 500)
ps.Reset()
ps.Update()
ps.Render(renderer)
check_eq(type(ps.IsDead()), "boolean")
ps.SetTimer(nil)

local copy = P(ps)
check_eq(copy.GetFlags(), P.IsContinuous + 5)
check_eq(copy.GetEmission(), 40)

-- A system takes its timer over: collected, it removes the timer, and the script's holder of the
-- timer dies with it.
local timer = time_manager.AttachTimer(nil)
local timed = P(timer)
timed.Update()
timed = nil
collectgarbage()
check_eq(timer.GetTime(), nil)
expect_exact_error("Can't use qz.core.CTimer: the object has been deleted by the program.\n")
local other = P(nil)
local t2 = time_manager.AttachTimer(nil)
other.SetTimer(t2)
other.SetTimer(nil)
check_eq(t2.GetTime(), nil, "replaced, the old timer goes")
expect_exact_error("Can't use qz.core.CTimer: the object has been deleted by the program.\n")
