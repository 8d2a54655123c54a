-- The parts of qz.gui that are not a widget class: constants, insets, pointer classes, the
-- widget-list iterators.
local constants = {
  JustifyLeft = -1, JustifyCenterH = 0, JustifyRight = 1,
  JustifyTop = -1, JustifyCenterV = 0, JustifyBottom = 1,
  QZ_NONE = 0, QZ_LEFT = 10000, QZ_RIGHT = 10001, QZ_UP = 10002, QZ_DOWN = 10003,
  QZ_HOME = 10004, QZ_END = 10005, QZ_PGUP = 10006, QZ_PGDOWN = 10007, QZ_INSERT = 10008,
  QZ_DELETE = 10009, QZ_SPACE = 10010, QZ_BACK = 10011, QZ_RETURN = 10012, QZ_TAB = 10013,
  QZ_ESC = 10014, QZ_OEM_2 = 10027,
}
for n = 1, 12 do constants["QZ_F" .. n] = 10014 + n end
for name, value in pairs(constants) do check_eq(qz.gui[name], value, name) end

-- Insets: built left, top, right, bottom; kept and read as properties of those names.
local i = qz.gui.IntInsets(1, 2, 3, 4)
check_eq(i.Left, 1); check_eq(i.Top, 2); check_eq(i.Right, 3); check_eq(i.Bottom, 4)
check_eq(qz.gui.FloatInsets(1, 2, 3, 4).Right, 3)
local zero = qz.gui.FloatInsets()
check_eq(zero.Left + zero.Right + zero.Top + zero.Bottom, 0)
zero.Top = 2.5
check_eq(zero.Top, 2.5)
check_eq(qz.gui.IntInsets(1.9, -1.9, 0, 0).Top, -1, "integers truncate toward zero")
check_eq(__get_typeex(i), "qz.gui.IntInsets owned")

check_eq(__get_typeex(qz.gui.CWindow()), "qz.gui.CWindow owned")

-- Pointer classes: adoption clears the owned flag; an empty pointer is true, get() is nil.
local w = qz.gui.CWidget("child", 0, 0)
check_eq(__get_typeex(w), "qz.gui.CWidget owned")
local p = qz.gui.CWidgetPtrT(w)
check_eq(__get_typeex(w), "qz.gui.CWidget", "the pointer adopted the widget")
check_eq(__get_typeex(p), "qz.gui.CWidgetPtrT owned")
check(same(p.get(), w))
check_eq(p.GetId().c_str(), "child", "methods of the held class apply through the pointer")
local empty = qz.gui.CWidgetPtrT(nil)
check(empty, "an empty pointer is a true value")
check_eq(empty.get(), nil)
check_eq(empty.GetId(), nil)
expect_error("Can't match method to call 'qz.gui.CBaseWidget.GetId', candidates are:\n")
local other = qz.gui.CWidgetPtrT(qz.gui.CWidget("other", 0, 0))
p.swap(other)
check_eq(p.GetId().c_str(), "other")
check_eq(other.GetId().c_str(), "child")

-- The widget-list loop, front (topmost) to back; Get gives pointers of their own.
local window = qz.gui.CWindow()
local names = {"a", "b", "c"}
for _, name in ipairs(names) do window.AddWidget(qz.gui.CWidget(name, 0, 0)) end
local seen = {}
local it = window.GetWidgets()
check_eq(__get_typeex(it), "qz.gui.CBaseWidget.WidgetIteratorT owned")
while not it.IsEnd() do
  local child = it.Get()
  check_eq(__get_typeex(child), "qz.gui.CWidgetPtrT owned")
  seen[#seen + 1] = child.GetId().c_str()
  it.Next()
end
table.sort(seen)
check_eq(table.concat(seen, ","), "a,b,c")
it.Next()
check(it.IsEnd(), "Next at the end does nothing")
check_eq(it.Get(), nil)
expect_exact_error("Get: the iterator is at its end or its container has changed.\n")
local cit = __const(window).GetWidgets()
check_eq(__get_type(cit), "qz.gui.CBaseWidget.ConstWidgetIteratorT")
check_eq(__get_typeex(cit.Get()), "qz.gui.CWidgetPtrT const owned")
check(qz.gui.CBaseWidget.WidgetIteratorT ~= nil and qz.gui.CBaseWidget.ConstWidgetIteratorT ~= nil)
