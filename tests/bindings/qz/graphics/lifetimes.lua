local a, g = qz.misc.anim, qz.graphics
local dead = "Can't use qz.misc.anim.CClipObject: the object has been deleted by the program.\n"

-- The object FindObject gives belongs to its clip: cleared, reloaded or destroyed, it is gone.
local clip = a.CClip()
clip.Load("title", true)
local o = clip.FindObject("star")
clip.Clear()
check_eq(o.GetType(), nil)
expect_exact_error(dead)

clip.Load("title")
o = clip.FindObject("star")
check_eq(clip.Load("small", true), true)
check_eq(o.GetType(), nil)
expect_exact_error(dead)

clip.Load("title")
o = clip.FindObject("inner")
clip.Load("title")
o.Play()
expect_exact_error(dead)

-- An object still held keeps its script-made clip.
o = clip.FindObject("star")
clip = nil
collectgarbage()
check_eq(tostring(o.GetId()), "star")

-- References into a script-made sprite or clip keep their owner alive.
local r = g.CImage(tex_red).GetRect()
local c = g.CImage(tex_red).GetColor()
local mtx = g.CImage(tex_red).GetTransformationMatrix()
local src = g.CImage(tex_red).GetSourceRect()
local size = a.CClip().GetSize()
local tint = a.CClip().GetColor()
collectgarbage()
collectgarbage()
check_eq(r.Width, 16)
check_eq(c.Alpha, 255)
check_eq(mtx.Elem(0, 0), 1)
check_eq(src.Width, 16)
check_eq(size.X, 0)
check_eq(tint.Red, 255)

-- Script-made objects go with their holders, through the right destructors.
for i = 1, 20 do
  local v = a.CClipViewObject("small")
  local img = a.CImageObject("red")
  local copy = a.CClip(a.CClip())
  local p = g.CImage("frames")
end
collectgarbage()
