-- The simple widgets: label, image, clip, button, check box, flash, radio group, progress bar,
-- tool bar.
local gui = qz.gui
local red = qz.graphics.CImage("red")

-- The constructors without arguments are the factory's: empty id, layer 0, mask 0, no text.
local label = gui.CLabelWidget()
check_eq(label.GetId().c_str(), "")
check_eq(label.GetLayer(), 0)
check_eq(label.GetBroadcastMask(), 0)
check_eq(label.GetText().c_str(), "")
local bar = gui.CProgressBarWidget()
check_eq(bar.GetId().c_str(), "")
check_eq(bar.GetLayer(), 0)
check_eq(bar.GetBroadcastMask(), 0)
bar.SetImages(red, red)
bar.SetValue(2)
check_eq(__get_typeex(gui.CProgressBarWidgetPtrT(gui.CProgressBarWidget("bar", 1, 0))), "qz.gui.CProgressBarWidgetPtrT owned")

-- Labels: nil is a font like any other.
local named = gui.CLabelWidget(nil, "hello", "lbl", 2, 0)
check_eq(named.GetText().c_str(), "hello")
check_eq(__get_typeex(named.GetText()), "std.wstring const")
named.SetText("bye")
check_eq(named.GetText().c_str(), "bye")
named.SetJustifications(gui.JustifyRight or 1, gui.JustifyBottom or 1)
named.SetFontScale(500)
named.SetWordBreak(true)
named.ResizeToFitText(true)

-- Images: the stretch type is a plain number; the non-const GetImage is the widget's own image.
local image = gui.CImageWidget("red", "img", 0, 0)
check_eq(image.GetStretchType(), gui.CImageWidget.StretchMaximum)
image.SetStretchType(gui.CImageWidget.StretchNo)
check_eq(image.GetStretchType(), 3)
check_eq(__get_typeex(image.GetImage()), "qz.graphics.CImage")
image.GetImage().SetColor(qz.graphics.Color(255, 1, 2, 3))
check_eq(image.GetImage().GetColor().Blue, 3, "a change through GetImage shows at once")
check_eq(__get_typeex(__const(image).GetImage()), "qz.graphics.CImage const")
__const(image, false)
image.SetImage(red)
image.SetImage("red")
local fromImage = gui.CImageWidget(red, "img2", 0, 0)
check_eq(fromImage.GetId().c_str(), "img2")

-- Buttons: without a label (nil or an empty pointer) the text is empty and stays so.
for _, none in ipairs({ false, gui.CLabelWidgetPtrT(nil) }) do
  local b = gui.CButtonWidget(red, none or nil, "b", 0, 0)
  check_eq(b.GetText().c_str(), "")
  b.SetText("ignored")
  check_eq(b.GetText().c_str(), "")
end
local button = gui.CButtonWidget(red, gui.CLabelWidget(nil, "OK", "l", 0, 0), "ok", 0, 0)
check_eq(button.GetText().c_str(), "OK")
button.SetText("Fine")
check_eq(button.GetText().c_str(), "Fine")
check_eq(gui.CButtonWidget.StateDisabled, 3)
check_eq(button.GetButtonState(), button.GetButtonStateInt())
button.DisableButton(true)
check_eq(button.GetButtonState(), 3)
check_eq(button.GetButtonStateInt(), 3)
button.DisableButton(false)
check_eq(button.GetButtonStateInt(), 0)
button.SetLabelColor(gui.CButtonWidget.StateOver, qz.graphics.Color(255, 0, 0, 0))
button.SetLabelColor(7, qz.graphics.Color(255, 0, 0, 0))
expect_error("Can't match method to call 'qz.gui.CButtonWidget.SetLabelColor'")
check_eq(button.OnMouseMove(qz.misc.IntVector(1, 1), 0, false), button.OnMouseMove(qz.misc.IntVector(1, 1), 0, false))

-- A button given to a raw-pointer parameter (cost 2) and to a counted one (cost 3, through a
-- temporary pointer that takes it over and is released after the call).
local holder = gui.CWindowPtrT(gui.CWindow())
check_eq(__get_typeex(button), "qz.gui.CButtonWidget owned")
holder.AddWidget(button)
check_eq(__get_typeex(button), "qz.gui.CButtonWidget", "the tree holds it now")
holder.SetChildFocused(button)
check_eq(button.IsFocused(), true)
check_eq(holder.RemoveWidget(button), true)

-- Check boxes and radio groups.
local box = gui.CCheckboxWidget(red, red, nil, "check", "cb", 0, 0)
check_eq(box.IsChecked(), false)
box.Check(true, false)
check_eq(box.IsChecked(), true)
box.SetUnspecifiedState()
check_eq(box.IsChecked(), false)
box.OnCheckChanged()
local radio = gui.CRadioButtonGroupWidget("a", "b", nil, "radio", 0, 0)
check_eq(radio.GetChecked(), -1)
radio.Check(5)
radio.OnChangeChecked()
check_eq(select("#", gui.CRadioButtonGroupWidget("a", "b", nil, "radio", 0)), 0)
expect_error("Can't match constructor to create qz.gui.CRadioButtonGroupWidget, candidates are:\n")

-- Clip and flash widgets hand out their own objects.
local clip = gui.CClipWidget("clip", 0, 0)
check_eq(__get_typeex(clip.GetClip()), "qz.misc.anim.CClip")
local flash = gui.CFlashWidget("none.swf", 10, 10, "movie", "flash", 0, 0)
check_eq(__get_typeex(flash.GetFlash()), "qz.graphics.CFlash")
check_eq(__get_typeex(__const(flash).GetFlash()), "qz.graphics.CFlash const")
__const(flash, false)
flash.LoadMovie("none.swf", 20, 20, "movie")
check_eq(gui.CFlashWidgetPtrT, nil)

-- Tool bars come from descriptions only.
check_eq(pcall(gui.CToolbarWidget), false)
check_eq(gui.CToolbarWidgetPtrT, nil)
local w = gui.CWindowPtrT(gui.CWindow())
w.Load(settings([[<window><toolbar_widget id="tools"/></window>]]), settings("<t/>"))
local tools = w.GetWidget("tools")
check_eq(__get_rtti_type(tools.get()) ~= nil, true)
check(__cast(tools, "qz.gui.CToolbarWidget") ~= nil)
tools.SetOffset(3, 4)
check_eq(tools.GetOffset().X, 3)
