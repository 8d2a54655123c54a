-- The timeline loaded from an editor's description: its time model, bars added, found, walked and
-- removed, key points and the spans between them, and the refusals of misuse.
local gui = qz.gui
local TL = gui.CTimeLineWidget

local function load_timeline(fps, step)
  local window = gui.CWindow()
  window.Load(settings("<window>" .. timeline_xml(fps, step) .. "</window>"), settings(editor_templates_xml))
  return window, __cast(window.GetWidget("timeline", true), "qz.gui.CTimeLineWidget")
end
-- A const view of its own (__const marks the value it is given).
local function const_view(v) return __const(__cast(v, __get_type(v))) end

-- What the namespace holds: the nested classes in the class table, no constructors, no pointer
-- class for the timeline.
check_eq(gui.CTimeLineWidgetPtrT, nil)
check_eq(getmetatable(TL), nil, "no constructor")
for _, name in ipairs({"CAnimationBarWidget", "CAnimationWidget", "CKeyPointWidget", "CAnimationBarWidgetPtrT",
                       "CKeyPointWidgetPtrT", "CAnimationWidgetPtrT", "KeyPointIteratorT", "ConstKeyPointIteratorT",
                       "AnimationIteratorT", "ConstAnimationIteratorT", "AnimationBarIteratorT",
                       "ConstAnimationBarIteratorT"}) do
  check_eq(type(TL[name]), "table", name)
end

local window, tl = load_timeline()
check(tl ~= nil, "the description makes a timeline")

-- Time: 30 frames a second, 10 seconds; 33 ms a frame in whole numbers.
check_eq(tl.GetFramesPerSecond(), 30)
check_eq(tl.GetTotalFrames(), 300)
check_eq(tl.FrameToTime(30), 990)
check_eq(tl.TimeToFrame(1000), 30)
check_eq(tl.FrameToTime(0), 0)
check_eq(tl.TimeToFrame(-1000), -30)
check_near(tl.GetPosByFrame(10), 70, "5 pixels a frame after 20")
check_eq(tl.GetFrameByPos(70), 10)
check_eq(tl.GetFrameByPos(72.9), 10, "truncated")
check_eq(tl.GetCurrentFrame(), 0)
tl.SetCurrentFrame(12, false)
check_eq(tl.GetCurrentFrame(), 12)
check(tl.IsDraggable())
tl.SetDraggable(false)
check_eq(tl.IsDraggable(), false)
tl.SetScrollValue(false, 5)
check_near(tl.GetScrollValue(false), 5)

-- A description without a frame rate, or with 0 or a step below a pixel, never divides by zero:
-- the rate is taken as 20 and the step as 1.
local _, slow = load_timeline("0", "0")
check_eq(slow.GetFramesPerSecond(), 20)
check_eq(slow.FrameToTime(20), 1000)
check_eq(slow.TimeToFrame(1000), 20)
check_eq(slow.GetFrameByPos(25), 5)

-- Bars: added with a name and a user data; the first of two with the same user data is found.
check_eq(tl.EnumAnimationBars(), 0)
local first = tl.AddAnimationBar("first", 7)
local second = tl.AddAnimationBar("second", 7)
local third = tl.AddAnimationBar("third", 9)
check_eq(__get_typeex(first), "qz.gui.CTimeLineWidget.CAnimationBarWidget")
check_eq(tl.EnumAnimationBars(), 3)
check(same(tl.GetAnimationBarByUserData(7), first))
check(same(tl.GetAnimationBarByUserData(9), third))
check_eq(tl.GetAnimationBarByUserData(8), nil)
check_eq(second.GetUserData(), 7)
local constFound = const_view(tl).GetAnimationBarByUserData(9)
check_eq(__get_typeex(constFound), "qz.gui.CTimeLineWidget.CAnimationBarWidget const")
check(same(constFound, third))

-- The bar iterator walks (bar, label) pairs in the order added; each pair is a copy of its own.
local names, it = {}, tl.GetAnimationBars()
check_eq(__get_typeex(it), "qz.gui.CTimeLineWidget.AnimationBarIteratorT owned")
while not it.IsEnd() do
  local pair = it.Get()
  check_eq(__get_type(pair.first), "qz.gui.CTimeLineWidget.CAnimationBarWidgetPtrT")
  check_eq(__get_type(pair.second), "qz.gui.CLabelWidgetPtrT")
  names[#names + 1] = pair.second.GetText().c_str() .. ":" .. pair.first.GetUserData()
  it.Next()
end
check_eq(table.concat(names, ","), "first:7,second:7,third:9")
local cit = const_view(tl).GetAnimationBars()
check_eq(__get_type(cit), "qz.gui.CTimeLineWidget.ConstAnimationBarIteratorT")
check(same(cit.Get().first, first))

-- Key points stay in frame order with a span between each two neighbours; a second insertion at
-- a frame gives the same key point, flag and value unchanged.
local k12 = first.InsertKeyPoint(12, true, 5)
check_eq(__get_typeex(k12), "qz.gui.CTimeLineWidget.CKeyPointWidget")
check_eq(k12.GetFrame(), 12)
check(k12.IsInterpolate())
local again = first.InsertKeyPoint(12, false, 9)
check(same(again, k12))
check(again.IsInterpolate(), "the flag is kept")
check_eq(first.EnumKeyPoints(), 1)
check_eq(first.GetAnimations().IsEnd(), true, "one key point has no span")
local k30 = first.InsertKeyPoint(30, false, 0)
local k20 = first.InsertKeyPoint(20, false, 0)
local k2 = first.InsertKeyPoint(2, 1, 0)
check_eq(first.EnumKeyPoints(), 4)
local frames = {}
local kit = first.GetKeyPoints()
check_eq(__get_type(kit), "qz.gui.CTimeLineWidget.KeyPointIteratorT")
while not kit.IsEnd() do
  check_eq(__get_type(kit.Get()), "qz.gui.CTimeLineWidget.CKeyPointWidgetPtrT")
  frames[#frames + 1] = kit.Get().GetFrame()
  kit.Next()
end
check_eq(table.concat(frames, ","), "2,12,20,30")
-- The inner key point at 20 split the span 12-30: the spans run 2-12, 12-20, 20-30.
local spans = {}
local sit = first.GetAnimations()
check_eq(__get_type(sit), "qz.gui.CTimeLineWidget.AnimationIteratorT")
while not sit.IsEnd() do
  local span = sit.Get()
  check_eq(__get_type(span), "qz.gui.CTimeLineWidget.CAnimationWidgetPtrT")
  check_eq(__get_typeex(span.GetLeft()), "qz.gui.CTimeLineWidget.CKeyPointWidget const")
  spans[#spans + 1] = span.GetLeft().GetFrame() .. "-" .. span.GetRight().GetFrame()
  sit.Next()
end
check_eq(table.concat(spans, ","), "2-12,12-20,20-30")
local csit = const_view(first).GetAnimations()
check_eq(__get_type(csit), "qz.gui.CTimeLineWidget.ConstAnimationIteratorT")
check_eq(__get_typeex(csit.Get()), "qz.gui.CTimeLineWidget.CAnimationWidgetPtrT const owned")
check_eq(__get_type(const_view(first).GetKeyPoints()), "qz.gui.CTimeLineWidget.ConstKeyPointIteratorT")

-- A span's assignment is its left key point's interpolation.
local span = first.GetAnimations().Get()
span.SetAssigned(false)
check_eq(k2.IsInterpolate(), false)
span.SetAssigned(true)
check(k2.IsInterpolate())

-- Look-ups by frame: exact, or the last one not after it; nothing before the first.
check(same(first.GetKeyPointByFrame(20), k20))
check_eq(first.GetKeyPointByFrame(21), nil)
check(same(first.GetNearestKeyPointByFrame(25), k20))
check_eq(first.GetNearestKeyPointByFrame(1), nil)
check_eq(__get_typeex(const_view(first).GetKeyPointByFrame(20)), "qz.gui.CTimeLineWidget.CKeyPointWidget const")
check_eq(__get_typeex(const_view(first).GetNearestKeyPointByFrame(29)), "qz.gui.CTimeLineWidget.CKeyPointWidget const")

-- Key-point state: frames move unless locked; nothing is selected yet.
k30.SetFrame(31, false)
check_eq(k30.GetFrame(), 31)
k30.SetLock(true)
check(k30.IsLock())
k30.SetFrame(40, true)
check_eq(k30.GetFrame(), 31, "locked")
k30.SetLock(false)
k30.SetInterpolate(true)
check(k30.IsInterpolate())
check_eq(k30.IsSelected(), false)
check_eq(first.IsKeyPointSelected(), false)
check_eq(first.GetSelectedKeyPoint(), nil)
check_eq(first.GetSelectedAnimation(), nil)
check_eq(tl.GetSelectedKeyPoint(), nil)
check_eq(tl.GetSelectedAnimation(), nil)

-- Removal: false for a key point of another bar, or none; an inner one joins its two spans.
local elsewhere = second.InsertKeyPoint(1, false, 0)
check_eq(first.RemoveKeyPoint(elsewhere), false)
check_eq(first.RemoveKeyPoint(nil), false)
check(first.RemoveKeyPoint(k12))
check_eq(first.EnumKeyPoints(), 3)
spans = {}
sit = first.GetAnimations()
while not sit.IsEnd() do
  spans[#spans + 1] = sit.Get().GetLeft().GetFrame() .. "-" .. sit.Get().GetRight().GetFrame()
  sit.Next()
end
check_eq(table.concat(spans, ","), "2-20,20-31")

-- Bars go: one of another timeline is refused, a removed one is no longer found.
local _, other = load_timeline()
local foreign = other.AddAnimationBar("foreign", 1)
check_eq(tl.RemoveAnimationBar(foreign), false)
check(tl.RemoveAnimationBar(second))
check_eq(tl.EnumAnimationBars(), 2)
check(same(tl.GetAnimationBarByUserData(7), first))
first.Clear()
check_eq(first.EnumKeyPoints(), 0)
check(first.GetAnimations().IsEnd())
tl.Clear()
check_eq(tl.EnumAnimationBars(), 0)
check(tl.GetAnimationBars().IsEnd())

-- A timeline made without a description has no bar panel: no bar is added.
local bare = gui.CLabelWidget()
local made = qz.gui.CWindow()
made.Load(settings("<window><time_line_widget id='plain'/></window>"), settings("<t/>"))
local plain = __cast(made.GetWidget("plain", true), "qz.gui.CTimeLineWidget")
check_eq(plain.AddAnimationBar("lost", 1), nil)
check_eq(plain.EnumAnimationBars(), 0)
check_eq(__cast(bare, "qz.gui.CTimeLineWidget"), nil, "a label is no timeline")

-- Misuse: the kit's reports, nothing called.
tl.AddAnimationBar(1, 2)
expect_exact_error("Can't match method to call 'qz.gui.CTimeLineWidget.AddAnimationBar', candidates are:\n" ..
                   "AddAnimationBar(const std.wstring&, int)\nParameters are:\n* number\n* number\n" ..
                   "Caused by: no one can be used.\n")
check_eq(tl.EnumAnimationBars(), 0)
local bar = tl.AddAnimationBar("bar", 1)
bar.InsertKeyPoint("12", true, 1)
expect_error("Caused by: no one can be used.")
check_eq(bar.EnumKeyPoints(), 0)
const_view(tl).GetAnimationBarByUserData(1).InsertKeyPoint(1, true, 1)
expect_exact_error("Can't match method to call 'qz.gui.CTimeLineWidget.CAnimationBarWidget.InsertKeyPoint const', " ..
                   "candidates are:\nInsertKeyPoint(int, bool, int)\nParameters are:\n* number\n* boolean\n* number\n" ..
                   "Caused by: no one can be used.\n")
tl.RemoveAnimationBar(nil)
expect_error("Caused by: no one can be used.")
tl.RemoveAnimationBar(TL.CAnimationBarWidgetPtrT(nil))
expect_error("Caused by: no one can be used.")
check_eq(tl.EnumAnimationBars(), 1)
-- The nested widgets have no widget members: no Lua bases.
check_eq(bar.GetSize, nil)
expect_exact_error("MetaOperatorIndex: error - unknown symbol GetSize.\n")
check_eq(bar.InsertKeyPoint(1, true, 1).SetOffset, nil)
expect_exact_error("MetaOperatorIndex: error - unknown symbol SetOffset.\n")
check_eq(__cast(bar, "qz.gui.CWidget"), nil)
tl:GetTotalFrames()
expect_error("Can't match method to call 'qz.gui.CTimeLineWidget.GetTotalFrames'")
window, tl, other, slow = nil, nil, nil, nil
collectgarbage("collect")
