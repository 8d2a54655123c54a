-- The transformation widget: flags and drag kinds, the edited location and pivot, attached
-- locations, and its handles as presses reach them.
local gui = qz.gui
local misc = qz.misc
local T = gui.CTransformationWidget

local constants = {FlagCanResize = 1, FlagCanRotate = 2, FlagCanDistort = 4, FlagMaintainRatio = 8,
                   NoDrag = 0, DragResizePoint = 1, DragRotatePoint = 2, DragPivotPoint = 3, DragAll = 4}
for name, value in pairs(constants) do check_eq(T[name], value, name) end
check_eq(T.FlagHidden, gui.CBaseWidget.FlagHidden, "the widget bases' constants are copied in")
check_eq(gui.CTransformationWidgetPtrT, nil, "no pointer class of its own")

-- Both constructors: resize, rotate and distort allowed, no drag running.
for _, w in ipairs({T(), T("frame")}) do
  check_eq(__get_typeex(w), "qz.gui.CTransformationWidget owned")
  check_eq(w.GetTransformFlags(), 7)
  check_eq(w.GetDragType(), T.NoDrag)
  check_eq(w.GetBroadcastMask(), gui.CWidget.BroadcastOnMouseMove + gui.CWidget.BroadcastOnMouseUp)
end
check_eq(T("frame").GetId().c_str(), "frame")
check_eq(T().GetId().c_str(), "")

-- A square 100 wide at (100, 100)-(200, 200), handles 16 wide from the template.
local function square(x, y, size)
  return misc.Location(misc.Poly4FromRect(misc.FloatRect(x, y, size, size)))
end
local w = T()
w.Load(settings([[<transformation_widget transformation_template="tt"/>]]),
       settings([[<t><transformation_template id="tt" resize_point_image="red" pivot_point_image="red"/></t>]]))
w.SetLocation(square(100, 100, 100))
check_near(w.GetLocation().Pos.X, 150)
check_near(w.GetLocation().Pos.Y, 150)
w.PivotToCenter()
check_near(w.GetPivot().X, 150)
check_near(w.GetPivot().Y, 150)
w.SetPivot(misc.FloatVector(120, 130))
check_near(w.GetPivot().X, 120)

-- Which handle a press takes, by flags: a table of (flags, point, drag kind).
local left = gui.CBaseWidget.LeftButton
local presses = {
  {7, {100, 100}, T.DragResizePoint, "a corner resizes"},
  {7, {150, 100}, T.DragResizePoint, "an edge's middle resizes"},
  {T.FlagCanResize + T.FlagMaintainRatio, {150, 100}, T.NoDrag, "keeping the ratio hides the edges' handles"},
  {T.FlagCanRotate, {100, 100}, T.DragRotatePoint, "without resizing a corner rotates"},
  {T.FlagCanRotate, {120, 130}, T.DragPivotPoint, "the pivot"},
  {T.FlagCanResize, {120, 130}, T.NoDrag, "without rotating the pivot is hidden"},
  {0, {100, 100}, T.NoDrag, "no handles at all"},
}
for _, case in ipairs(presses) do
  local flags, at, kind, label = case[1], case[2], case[3], case[4]
  w.SetTransformFlags(flags)
  check_eq(w.GetTransformFlags(), flags, label)
  local taken = w.OnMouseDown(misc.IntVector(at[1], at[2]), left, 0, true)
  check_eq(w.GetDragType(), kind, label)
  check_eq(taken, kind ~= T.NoDrag, label)
  w.EndMoving()
  check_eq(w.GetDragType(), T.NoDrag)
end
w.SetTransformFlags(7)

-- Moving the whole: a drag of kind DragAll, and Move shifts the location and the pivot.
w.BeginMoving(misc.FloatVector(150, 150))
check_eq(w.GetDragType(), T.DragAll)
w.Move(misc.FloatVector(10, -5))
check_near(w.GetLocation().Pos.X, 160)
check_near(w.GetLocation().Pos.Y, 145)
check_near(w.GetPivot().X, 130)
w.EndMoving()
check_eq(w.GetDragType(), T.NoDrag)

-- Attached locations: walked as the edit has moved them; fitting to a single one takes it over.
local out = misc.Location()
check_eq(w.GetFirstTransformingLocation(out), false, "none attached")
w.AddTransformingLocation(square(0, 0, 10))
w.AddTransformingLocation(square(40, 0, 10))
w.FitLocation(false)
check_near(w.GetLocation().Pos.X, 25, "the bounding box of both")
check_near(w.GetLocation().Pos.Y, 5)
check_near(w.GetPivot().X, 25, "the pivot goes to the centre")
w.Move(misc.FloatVector(100, 0))
check(w.GetFirstTransformingLocation(out))
check_near(out.Pos.X, 105, "the first follows the edit")
check(w.GetNextTransformingLocation(out))
check_near(out.Pos.X, 145)
check_eq(w.GetNextTransformingLocation(out), false, "then the end")
w.ResetTransformingLocations()
w.AddTransformingLocation(square(300, 300, 20))
w.FitLocation(false)
check_near(w.GetLocation().Pos.X, 310, "a single location is taken as it is")
w.AdaptTransformingLocations()
check(w.GetFirstTransformingLocation(out))
check_near(out.Pos.X, 310)
w.ResetTransformingLocations()
check_eq(w.GetFirstTransformingLocation(out), false)

-- Misuse is refused with the kit's reports and changes nothing.
w.SetTransformFlags("7")
expect_exact_error("Can't match method to call 'qz.gui.CTransformationWidget.SetTransformFlags', candidates are:\n" ..
                   "SetTransformFlags(int)\nParameters are:\n* string\nCaused by: no one can be used.\n")
check_eq(w.GetTransformFlags(), 7)
T(5)
expect_exact_error("Can't match constructor to create qz.gui.CTransformationWidget, candidates are:\n" ..
                   "qz.gui.CTransformationWidget()\nqz.gui.CTransformationWidget(const qz.StringA88&)\n" ..
                   "Parameters are:\n* number\nCaused by: no one can be used.")
__const(__cast(w, "qz.gui.CTransformationWidget")).SetLocation(square(0, 0, 1))
expect_error("Can't match method to call 'qz.gui.CTransformationWidget.SetLocation const'")
check_near(w.GetLocation().Pos.X, 310)
w:GetDragType()
expect_error("Caused by: no one can be used.")
