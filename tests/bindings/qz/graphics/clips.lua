local a, g, m = qz.misc.anim, qz.graphics, qz.misc
local O = a.CClipObject

-- Class constants and the helpers in the class tables.
local constants = {
  {O.AnimationStatePlaying, 0}, {O.AnimationStatePaused, 1}, {O.AnimationStateStopped, 2},
  {O.AnimationTypeOnce, 0}, {O.AnimationTypeLoop, 1}, {O.AnimationTypePingPong, 2},
  {O.AnimationDirectionForward, 0}, {O.AnimationDirectionBackward, 1},
  {O.FlipHorizontal, 1}, {O.FlipVertical, 2}, {a.CClip.FlipHorizontal, 1}, {a.CClip.FlipVertical, 2},
}
for i, row in ipairs(constants) do check_eq(row[1], row[2], "constant row " .. i) end
check_eq(a.CImageObject.GetClassType(), "image")
check_eq(a.CClipViewObject.GetClassType(), "clip")
check_eq(type(O.LoadPathHelper), "table")
check_eq(a.CClip.ReloadClips(), nil)

-- Objects made by scripts have no record: an empty id, no path, the position set directly.
local img = a.CImageObject()
check_eq(img.GetType(), "image")
check_eq(tostring(img.GetImageId()), "")
check_eq(tostring(img.GetId()), "")
check_eq(img.IsSnapToPath(), false)
img.SetPos(m.FloatVector(12, 34))
check_eq(img.GetPos().X, 12)
check_eq(img.GetPath(), nil)
img.SetImage("red")
check_eq(tostring(img.GetImageId()), "red")
check_eq(tostring(img.GetResourceId()), "red")
img.SetImage(nil)
check_eq(tostring(img.GetImageId()), "")
check_eq(tostring(a.CImageObject("nosuch").GetImageId()), "")
check_eq(tostring(a.CImageObject(nil).GetImageId()), "")

-- Animation type 3 and direction 2 change nothing.
img.SetAnimationType(O.AnimationTypeLoop)
img.SetAnimationType(3)
img.SetAnimationDirection(O.AnimationDirectionBackward)
img.SetAnimationDirection(2)
check_eq(img.GetAnimationDirection(), 1)
check_eq(img.GetAnimationState(), O.AnimationStateStopped)
img.Play()
check_eq(img.GetAnimationState(), O.AnimationStatePlaying)
img.Pause()
img.Stop()
img.SetTime(10, true)
check_eq(type(img.GetTime()), "number")
check_eq(img.GetPeriodTime(), 0)
check_eq(tostring(img.GetSound(0)), "")

-- Appearance, flags and geometry.
img.SetColor(g.Color(1, 2, 3))
check_eq(img.GetColor().Green, 2)
img.SetAdditiveBlend(true)
check_eq(img.IsAdditiveBlend(), true)
img.SetVisible(false)
check_eq(img.IsVisible(), false)
img.SetVisible(true)
img.SetFlipFlags(O.FlipHorizontal)
img.AddFlipFlags(O.FlipVertical)
check_eq(img.GetFlipFlags(), 3)
img.RemFlipFlags(O.FlipHorizontal)
check_eq(img.GetFlipFlags(), 2)
img.SetCustomFlags(4)
img.AddCustomFlags(1)
img.RemCustomFlags(1)
check_eq(img.GetCustomFlags(), 0, "an image keeps no custom flags")
img.SetUserFlags(9)
check_eq(img.GetUserFlags(), 9)
img.SetPoly(m.Poly4FromRect(m.FloatRect(-5, -5, 10, 10)))
check_eq(img.GetPoly().Point(2).X, 5)
img.SetAngle(0.5)
check_near(img.GetAngle(), 0.5)
check_near(img.GetLocation().Angle, 0.5)
img.SetAngle(0)
check_eq(img.IsContains(m.FloatVector(12, 34)), true)
check_eq(img.IsContains(m.FloatVector(100, 100)), false)
img.SetImage("red")
img.ResetPoly()
img.SnapToPath(true)
img.DisableSounds(true)
img.StopAllSounds()
img.Reload()
img.Update()
img.Draw(renderer)
check(drawn_vertices() > 0, "an image object draws its image")

-- The classes the interface leaves undeclared: their members report and give nothing.
check_eq(img.GetState(), nil)
expect_error("CreateCustomLuaVariable<ByVal> can't find GenericClass")
img.SetPath(nil)
local reports = {}
for e in take_error do reports[#reports + 1] = e end
check(string.find(reports[1], "can't find generic class for 'qz::misc::anim::CPathObject'", 1, true))
check(string.find(reports[#reports], "Can't match method to call 'qz.misc.anim.CClipObject.SetPath'", 1, true))

-- Clip views.
local view = a.CClipViewObject()
check_eq(view.GetType(), "clip")
check_eq(tostring(view.GetClipId()), "")
view.SetClip("small")
check_eq(tostring(view.GetClipId()), "small")
check_eq(tostring(a.CClipViewObject("small").GetResourceId()), "small")
view.Update()
view.Draw(renderer)
check(drawn_vertices() > 0, "a clip view draws its clip")

-- Clips.
local clip = a.CClip()
check_eq(clip.Load("nosuch", true), false)
check_eq(clip.FindObject("star"), nil)
check_eq(clip.Load("nosuch"), nil)
check_eq(clip.Load("title", true), true)
local star = clip.FindObject("star")
check_eq(__get_typeex(star), "qz.misc.anim.CClipObject")
check_eq(tostring(star.GetId()), "star")
check_eq(star.GetType(), "image")
check_eq(clip.FindObject("inner").GetType(), "clip")
check_eq(clip.FindObject(nil), nil)
check_eq(clip.FindObject("nosuch"), nil)
check_eq(clip.GetViewSize().X, 200)
clip.SetPos(m.FloatVector(100, 50))
check_eq(clip.GetPos().Y, 50)
clip.SetSize(m.FloatVector(400, 200))
check_eq(clip.GetSize().X, 400)
clip.SetAngle(0.25)
check_near(clip.GetAngle(), 0.25)
clip.SetColor(g.Color(10, 20, 30))
check_eq(clip.GetColor().Blue, 30)
clip.DisableSounds(true)
clip.Play()
clip.Pause()
clip.Stop()
clip.SetTime(100)
clip.MoveTime(10)
clip.Update()
clip.Draw(renderer)
check(drawn_vertices() > 0, "a clip draws its objects")
local copy = a.CClip(clip)
check(copy.FindObject("star") ~= nil, "a copy clones the objects")
check(copy.FindObject("star") ~= star)
a.CClip.ReloadClips()
check_eq(tostring(clip.FindObject("star").GetId()), "star", "ReloadClips changes nothing")

-- The one-argument Load resets the clip's own transform.
clip.SetPos(m.FloatVector(7, 8))
check_eq(clip.Load("title"), nil)
check_eq(clip.GetPos().X, 0)
clip.SetPos(m.FloatVector(7, 8))
check_eq(clip.Load("title", false), true)
check_eq(clip.GetPos().X, 7, "no reset")

-- An object on a path: snapped, and its path is of a class scripts do not know.
local road = a.CClip()
check_eq(road.Load("road", true), true)
local walker = road.FindObject("walker")
check_eq(walker.IsSnapToPath(), true)
check_eq(walker.GetPath(), nil)
expect_exact_error("CreateCustomLuaVariable<ByPtr> can't find GenericClass for qz::misc::anim::CPathObject!\n")
walker.Load(nil, nil)
reports = {}
for e in take_error do reports[#reports + 1] = e end
check(string.find(reports[1], "can't find generic class for", 1, true))
check(string.find(reports[#reports], "Can't match method to call 'qz.misc.anim.CClipObject.Load'", 1, true))

-- Script-made objects are accepted where a clip object is expected.
local function describe(o) return o.GetType() end
check_eq(describe(img), "image")
check_eq(__cast(img, "qz.misc.anim.CClipObject").GetType(), "image")
check_eq(__cast(view, "qz.misc.anim.CClipObject").GetType(), "clip")
