-- The alpha-tested image widget as scripts make it: from an image name or from an image object,
-- held by its pointer class, with the image widget's members and constants.
local named = qe.CAlphaImageWidget("exit_sign", "exit", 0, 0)
check_eq(__get_type(named), "qe.CAlphaImageWidget")
check_eq(named.GetId().c_str(), "exit")
check_eq(named.GetStretchType(), qz.gui.CImageWidget.StretchMaximum)
check_eq(qe.CAlphaImageWidget.StretchNo, qz.gui.CImageWidget.StretchNo)

local held = qe.CAlphaImageWidgetPtrT(named)
check_eq(__get_type(held), "qe.CAlphaImageWidgetPtrT")
check_eq(held.get().GetId().c_str(), "exit")
held.SetStretchType(qz.gui.CImageWidget.StretchNo)
check_eq(named.GetStretchType(), qz.gui.CImageWidget.StretchNo)

local from_image = qe.CAlphaImageWidget(qz.graphics.CImage(nil), "sign", 0, 0)
check_eq(from_image.GetId().c_str(), "sign")
local window = qz.gui.CWindowPtrT(qz.gui.CWindow())
window.AddWidget(qe.CAlphaImageWidgetPtrT(from_image))
check_eq(window.GetWidget("sign", false).GetId().c_str(), "sign")

-- Unlike a plain image widget, which its constructors leave disabled, both constructors give an
-- enabled widget: it takes the mouse.
local function disabled(w)
  local bit = qz.gui.CBaseWidget.FlagDisabled
  return w.GetFlags() % (2 * bit) >= bit
end
check_eq(disabled(qz.gui.CImageWidget("exit_sign", "plain", 0, 0)), true)
check_eq(disabled(named), false)
check_eq(disabled(from_image), false)

qe.CAlphaImageWidget(1, 2)
expect_error("Can't match")
held = nil
window = nil
collectgarbage("collect")
