-- The list-like and value widgets: combo box, edit box, list, scroll bar, slider, table, tabs.
local gui = qz.gui
local red = qz.graphics.CImage("red")
local colour = qz.graphics.Color(255, 1, 2, 3)

-- Lists: "not found" is the unsigned 4294967295; no selection is -1.
local list = gui.CListWidget(red, nil, font, "list", 0, 0)
check_eq(list.GetBroadcastMask(), gui.CWidget.BroadcastOnMouseMove + gui.CWidget.BroadcastOnMouseUp)
list.AddLine("one")
list.AddLine("two")
check_eq(list.EnumLines(), 2)
check_eq(list.GetLine(1).c_str(), "two")
check_eq(list.FindLine("two"), 1)
check_eq(list.FindLine("three"), 4294967295)
check_eq(list.GetSelectedLine(), -1)
list.SelectLine(0, false)
check_eq(list.GetSelectedLine(), 0)
list.SetLine(0, "uno")
check_eq(list.GetLine(0).c_str(), "uno")
check_eq(list.GetLine(9).c_str(), "", "out of range: empty")
list.RemoveLine(9)
list.RemoveLine(1)
check_eq(list.EnumLines(), 1)
check(list.CalcHeightToFitLines(3) > 0)
list.SetListHeight(0)
list.SetLineJustifications(gui.JustifyLeft or -1, gui.JustifyTop or -1)
-- Colour slots outside the list's four are ignored, and said so.
list.SetListColors(gui.CListWidget.ListColorSelection, colour)
-- A slot outside the enumeration never reaches the list.
list.SetListColors(4, colour)
expect_error("Can't match method to call 'qz.gui.CListWidget.SetListColors'")
list.SetListColors(-1, colour)
expect_error("Can't match method to call 'qz.gui.CListWidget.SetListColors'")
list.ClearLines()
check_eq(list.EnumLines(), 0)
list.OnLineSelected()

-- Without a scroll bar (nil or an empty pointer) the scroll width is 0; without a font no line
-- is added and no height fits.
for _, none in ipairs({ false, gui.CScrollWidgetPtrT(nil) }) do
  check_eq(gui.CListWidget(red, none or nil, font, "l", 0, 0).GetScrollWidth(), 0)
end
local fontless = gui.CListWidget(red, nil, nil, "l", 0, 0)
fontless.AddLine("lost")
check_eq(fontless.EnumLines(), 0)
check_eq(fontless.CalcHeightToFitLines(3), 0)
local scroll = gui.CScrollWidget(red, red, red, red, true, "scroll", 0, 0)
local scrolled = gui.CListWidget(red, scroll, font, "l", 0, 0)
check_eq(__get_typeex(scroll), "qz.gui.CScrollWidget", "the list holds its scroll bar now")
check(scrolled.GetScrollWidth() > 0)

-- Scroll bars and sliders clamp their values.
scroll.SetMaxValue(10)
scroll.SetPageSize(4)
scroll.SetValue(100)
check_eq(scroll.GetValue(), 6)
check_eq(scroll.GetMaxValue(), 10)
check_eq(scroll.GetPageSize(), 4)
scroll.SetButtonValue(2)
scroll.OnValueChanged()
local slider = gui.CSliderWidget(red, red, "slider", 0, 0)
slider.SetValue(2, false)
check_eq(slider.GetValue(), 1)
slider.SetValue(0.25, true)
check_eq(slider.GetValue(), 0.25)
slider.OnValueChanged()

-- Edit boxes: three colour slots, numbered; anything else is ignored.
if gui.FloatInsets then
  local edit = gui.CEditWidget(red, red, "text", font, gui.FloatInsets(), "edit", 0, 0)
  check_eq(edit.GetText().c_str(), "text")
  edit.SetText("abcdef")
  edit.SelectText(1, 3)
  edit.SetEditColors(2, colour)
  edit.SetEditColors(3, colour)
  check(string.find(log_text(), "SetEditColors: no colour slot 3", 1, true))
  edit.SetMaxChars(3)
  edit.SetTextJustification(gui.JustifyCenterH or 0)
  edit.OnTextChanged()
end

-- A combo box from its constructor has a list without font until it is loaded.
local combo = gui.CComboBoxWidget("combo", 0, 0)
combo.AddLine("easy")
check_eq(combo.EnumLines(), 0)
check_eq(combo.FindLine("easy"), 4294967295)
check_eq(combo.GetSelectedLine(), -1)
check_eq(combo.GetLine(0).c_str(), "")
combo.ShowList(true)
combo.ShowList(false)
combo.ClearLines()

-- Tables: cleared, no cells and no selection.
local t = gui.CTableWidget("table", 0, 0)
t.ClearTable()
local count = t.GetCellsCount()
check_eq(count.X, 0)
check_eq(count.Y, 0)
check_eq(t.GetSelectedRow(), -1)
check_eq(t.GetCell(0, 0), nil)
t.SelectRow(3)
t.FitCells()

-- Tabs: a panel by number and by id; nil for neither.
local tabs = gui.CTabWidget("tabs", 0, 0)
tabs.Load(settings([[<tab_widget><named_object name="tabs"><list>
  <tab id="one" caption="One"/><tab id="two" caption="Two"/></list></named_object></tab_widget>]]), settings("<t/>"))
check_eq(tabs.EnumPanels(), 2)
check(same(tabs.GetPanelContent(1), tabs.GetPanelContent(qz.StringA88("two"))))
check_eq(tabs.GetPanelContent(1).GetId().c_str(), "two")
check_eq(tabs.GetPanelContent(7), nil)
check_eq(tabs.GetPanelContent("none"), nil)
tabs.SelectPanel(1)
check_eq(tabs.GetSelectedPanel(), 1)
