-- What scripts keep of a timeline when it changes under them: pairs that outlive their bar's
-- removal, iterators refused once their list changed, values of released parts refused with the
-- dead-object report, and key-point state pictures.
local gui = qz.gui
local TL = gui.CTimeLineWidget

local window = gui.CWindow()
window.Load(settings("<window>" .. timeline_xml() .. "</window>"), settings(editor_templates_xml))
local tl = __cast(window.GetWidget("timeline", true), "qz.gui.CTimeLineWidget")
local changed = "Get: the iterator is at its end or its container has changed.\n"
local function dead(class) return "Can't use qz.gui.CTimeLineWidget." .. class .. ": the object has been deleted by the program.\n" end

-- A pair from the bar iterator holds both counted references: it outlives RemoveAnimationBar.
tl.AddAnimationBar("kept", 3)
tl.AddAnimationBar("other", 4)
local pair = tl.GetAnimationBars().Get()
check_eq(__get_typeex(pair), "qz.gui.CTimeLineWidget. owned")
check(tl.RemoveAnimationBar(pair.first))
window.Update()
collectgarbage("collect")
check_eq(pair.first.GetUserData(), 3, "the bar lives on in the pair")
check_eq(pair.second.GetText().c_str(), "kept")
check_eq(pair.first.InsertKeyPoint(4, true, 0).GetFrame(), 4, "a bar off its timeline still works")
check_eq(tl.GetAnimationBarByUserData(3), nil)
check_eq(tl.RemoveAnimationBar(pair.first), false, "not on the timeline any more")
-- Writing to a pair changes the copy only.
local listed = tl.GetAnimationBars().Get()
listed.first = pair.first
check_eq(tl.GetAnimationBars().Get().first.GetUserData(), 4, "the timeline's list is left alone")
listed.second = nil
check(tl.GetAnimationBars().Get().second.get() ~= nil)
pair, listed = nil, nil
collectgarbage("collect")

-- Iterators after their list changed are refused, even when its length came back.
local bars = tl.GetAnimationBars()
local bar = tl.AddAnimationBar("third", 5)
check_eq(bars.Get(), nil)
expect_exact_error(changed)
bars = tl.GetAnimationBars()
tl.RemoveAnimationBar(bar)
tl.AddAnimationBar("fourth", 6)
check_eq(bars.Get(), nil, "a removal and an addition")
expect_exact_error(changed)
check(bars.IsEnd() == false)
bars.Next()
bar = tl.GetAnimationBarByUserData(6)
local k1, k2 = bar.InsertKeyPoint(1, false, 0), bar.InsertKeyPoint(9, false, 0)
local keys, spans = bar.GetKeyPoints(), bar.GetAnimations()
check(bar.RemoveKeyPoint(k2))
bar.InsertKeyPoint(5, false, 0)
check_eq(bar.EnumKeyPoints(), 2, "the same length again")
check_eq(keys.Get(), nil)
expect_exact_error(changed)
check_eq(spans.Get(), nil)
expect_exact_error(changed)
local constKeys = __const(__cast(bar, __get_type(bar))).GetKeyPoints()
bar.Clear()
check_eq(constKeys.Get(), nil)
expect_exact_error(changed)

-- Values of released parts: refused with the dead-object report, never read.
local k = bar.InsertKeyPoint(3, false, 0)
local k8 = bar.InsertKeyPoint(8, false, 0)
-- A press on the span 3-8 of the second bar selects it (labels 100 wide, the scale strip 20 high,
-- bars 30 high, 5 pixels a frame after 20): its raw value comes from the bar, which holds it.
-- The bar places its key points after its spans have updated: the second update places the span.
window.Update()
window.Update()
tl.OnMouseDown(qz.misc.IntVector(100 + 48, 20 + 30 + 5), gui.CBaseWidget.LeftButton, 0, false)
tl.OnMouseUp(qz.misc.IntVector(100 + 48, 20 + 30 + 5), gui.CBaseWidget.LeftButton, 0, false)
local span = bar.GetSelectedAnimation()
check_eq(__get_typeex(span), "qz.gui.CTimeLineWidget.CAnimationWidget")
check(same(span.GetLeft(), k))
check(bar.RemoveKeyPoint(k))
window.Update()
collectgarbage("collect")
check_eq(k.GetFrame(), nil)
expect_exact_error(dead("CKeyPointWidget"))
check_eq(span.GetLeft(), nil, "the span went with it")
expect_exact_error(dead("CAnimationWidget"))
check_eq(k8.GetFrame(), 8, "the other key point stays")
-- A pointer keeps its key point: the removal does not release it.
local raw = bar.InsertKeyPoint(12, false, 0)
local held = TL.CKeyPointWidgetPtrT(raw)
check(bar.RemoveKeyPoint(raw))
window.Update()
check_eq(raw.GetFrame(), 12, "held by a pointer")
held = nil
collectgarbage("collect")
check_eq(raw.GetFrame(), nil)
expect_exact_error(dead("CKeyPointWidget"))
-- Clearing the bar, and removing or clearing bars.
bar.Clear()
window.Update()
check_eq(k8.IsLock(), nil)
expect_exact_error(dead("CKeyPointWidget"))
local gone = tl.AddAnimationBar("gone", 7)
local gk = gone.InsertKeyPoint(1, false, 0)
check(tl.RemoveAnimationBar(gone))
window.Update()
collectgarbage("collect")
check_eq(gone.GetUserData(), nil)
expect_exact_error(dead("CAnimationBarWidget"))
check_eq(gk.GetFrame(), nil)
expect_exact_error(dead("CKeyPointWidget"))
local cleared = tl.AddAnimationBar("cleared", 8)
local ck = cleared.InsertKeyPoint(2, false, 0)
tl.Clear()
window.Update()
collectgarbage("collect")
check_eq(cleared.EnumKeyPoints(), nil)
expect_exact_error(dead("CAnimationBarWidget"))
check_eq(ck.GetFrame(), nil)
expect_exact_error(dead("CKeyPointWidget"))
check_eq(bar.GetUserData(), nil, "every bar went with Clear")
expect_exact_error(dead("CAnimationBarWidget"))

-- An iterator dies with its timeline.
local lastBars = tl.GetAnimationBars()
window, tl = nil, nil
collectgarbage("collect")
collectgarbage("collect")
check_eq(lastBars.IsEnd(), nil)
expect_error("the object has been deleted by the program")

-- State pictures: only a stored state draws; a negative or unknown one draws nothing.
local w2 = gui.CWindow()
w2.Load(settings("<window>" .. timeline_xml() .. "</window>"), settings(editor_templates_xml))
local t2 = __cast(w2.GetWidget("timeline", true), "qz.gui.CTimeLineWidget")
local b2 = t2.AddAnimationBar("states", 1)
local sk = b2.InsertKeyPoint(10, false, 0)
w2.Update()
local function vertices() drawn_vertices() t2.Draw(renderer) return drawn_vertices() end
local plain = vertices()
sk.AddStateImage(0, "red")
sk.AddStateImage(-3, "red")
sk.AddStateImage(1, "no such picture")
local results = {}
for _, state in ipairs({-1, 0, 1, 2, -3, -100}) do
  sk.SetState(state)
  results[#results + 1] = tostring(state) .. "=" .. (vertices() - plain)
end
check_eq(table.concat(results, " "), "-1=0 0=6 1=0 2=0 -3=0 -100=0")
sk.ClearStates()
sk.SetState(0)
check_eq(vertices() - plain, 0, "cleared")
