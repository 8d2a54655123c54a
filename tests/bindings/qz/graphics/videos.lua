local g = qz.graphics

-- Opaque videos: no sound before a load; a released video draws nothing.
local v = g.COpaqueVideo()
check_eq(v.AttachSound("music"), false)
check_eq(v.LoadFromFile("video/nosuch.ogv"), false)
check_eq(v.LoadFromFile("video/colour.ogv"), true)
check_eq(v.GetWidth(), 64)
check_eq(v.GetHeight(), 48)
check(v.GetDuration() >= 200, "six frames at 30 a second")
local t = v.GetTexture()
check_eq(__get_typeex(t), "qz.graphics.CTexture")
v.Update()
v.Draw(renderer, 0, 0)
v.Draw(renderer, 0, 0, 32, 24)
check(drawn_vertices() > 0, "a loaded video draws")
v.MoveToTime(100000)
check(v.GetTime() <= v.GetDuration(), "a time beyond the duration is ignored")
v.Pause()
v.Resume()
v.CycleAfterEnd(true)
v.Release()
v.Update()
v.Draw(renderer, 0, 0)
v.Draw(renderer, 0, 0, 32, 24)
check_eq(drawn_vertices(), 0, "released")
v.Release()

-- Translucent videos: a colour stream and an alpha stream.
local tv = g.CTranslucentVideo()
check_eq(tv.AttachSound("music"), false)
check_eq(tv.LoadFromFile("video/colour.ogv", "video/alpha.ogv"), true)
check_eq(tv.GetWidth(), 64)
tv.Update()
tv.Draw(renderer, 0, 0)
check(drawn_vertices() > 0)
tv.Release()
tv.Draw(renderer, 0, 0)
check_eq(drawn_vertices(), 0)
check_eq(g.CTranslucentVideo().LoadFromFile("video/colour.ogv", nil), false)

-- Collected without a Release.
for i = 1, 3 do
  local w = g.COpaqueVideo()
  w.LoadFromFile("video/colour.ogv")
end
collectgarbage()
