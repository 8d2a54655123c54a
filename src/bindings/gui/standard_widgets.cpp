#include <boost/intrusive_ptr.hpp>

#include "bindings/gui/gui_groups.h"
#include "graphics/flash.h"
#include "graphics/font.h"
#include "graphics/image.h"
#include "gui/button_widget.h"
#include "gui/checkbox_widget.h"
#include "gui/clip_widget.h"
#include "gui/flash_widget.h"
#include "gui/image_widget.h"
#include "gui/label_widget.h"
#include "gui/progress_bar_widget.h"
#include "gui/toolbar_widget.h"
#include "misc/anim/clip.h"
#include "misc/color.h"
#include "misc/vector.h"

namespace qz::lua {

namespace {

using gui::CWidget;
using gui::WidgetId;
using graphics::CFont;
using graphics::CImage;

luabind::Class<gui::CImageWidget> ImageWidgetClass()
{
    using gui::CImageWidget;
    return luabind::Class<CImageWidget>("CImageWidget")
        .Base<CWidget>()
        .Constructor(+[](const WidgetId& image, const WidgetId& id, unsigned layer, int mask) {
            return new CImageWidget(image, id, int(layer), uint32_t(mask));
        })
        .Constructor(+[](const CImage& image, const WidgetId& id, unsigned layer, int mask) {
            return new CImageWidget(image, id, int(layer), uint32_t(mask));
        })
        .Constant("StretchMaximum", CImageWidget::StretchMaximum)
        .Constant("StretchProportional", CImageWidget::StretchProportional)
        .Constant("StretchOnlyDecrease", CImageWidget::StretchOnlyDecrease)
        .Constant("StretchNo", CImageWidget::StretchNo)
        .Method("SetImage", static_cast<void (CImageWidget::*)(const WidgetId&)>(&CImageWidget::SetImage))
        .Method("SetImage", static_cast<void (CImageWidget::*)(const CImage&)>(&CImageWidget::SetImage))
        .Method("GetImage", static_cast<const CImage& (CImageWidget::*)() const>(&CImageWidget::GetImage))
        .Method("GetImage", static_cast<CImage& (CImageWidget::*)()>(&CImageWidget::GetImage))
        .Method("SetStretchType", &CImageWidget::SetStretchType)
        .Method("GetStretchType", &CImageWidget::GetStretchType);
}

luabind::Class<gui::CLabelWidget> LabelWidgetClass()
{
    using gui::CLabelWidget;
    return luabind::Class<CLabelWidget>("CLabelWidget")
        .Base<CWidget>()
        // The factory's label: the one a description without attributes makes.
        .Constructor(+[]() { return static_cast<CLabelWidget*>(gui::CreateLabelWidget()); })
        .Constructor(+[](CFont* font, const std::u16string& text, const WidgetId& id, unsigned layer, int mask) {
            return new CLabelWidget(font, text, id, int(layer), uint32_t(mask));
        })
        .Method("ResizeToFitText", &CLabelWidget::ResizeToFitText)
        .Method("SetText", &CLabelWidget::SetText)
        .Method("GetText", &CLabelWidget::GetText)
        .Method("SetJustifications", +[](CLabelWidget& w, gui::JustificationH h, gui::JustificationV v) {
            w.SetJustifications(h, v);
        })
        .Method("SetFontScale", &CLabelWidget::SetFontScale)
        .Method("SetWordBreak", &CLabelWidget::SetWordBreak);
}

luabind::Class<gui::CClipWidget> ClipWidgetClass()
{
    using gui::CClipWidget;
    return luabind::Class<CClipWidget>("CClipWidget")
        .Base<CWidget>()
        .Constructor(+[](const WidgetId& id, unsigned layer, int mask) {
            return new CClipWidget(id, int(layer), uint32_t(mask));
        })
        .Method("GetClip", static_cast<misc::anim::CClip& (CClipWidget::*)()>(&CClipWidget::GetClip));
}

luabind::Class<gui::CButtonWidget> ButtonWidgetClass()
{
    using gui::CButtonWidget;
    return luabind::Class<CButtonWidget>("CButtonWidget")
        .Base<CWidget>()
        .Constant("StateNormal", CButtonWidget::StateNormal)
        .Constant("StateOver", CButtonWidget::StateOver)
        .Constant("StatePressed", CButtonWidget::StatePressed)
        .Constant("StateDisabled", CButtonWidget::StateDisabled)
        .Constructor(+[](const CImage& image, boost::intrusive_ptr<gui::CLabelWidget> label, const WidgetId& id,
                         unsigned layer, int mask) {
            return new CButtonWidget(image, label, id, int(layer), uint32_t(mask));
        })
        .Method("SetText", &CButtonWidget::SetText)
        .Method("GetText", +[](CButtonWidget& w) { return w.GetText(); })
        .Method("SetLabelColor", &CButtonWidget::SetLabelColor)
        .Method("GetButtonState", &CButtonWidget::GetButtonState)
        .Method("GetButtonStateInt", +[](CButtonWidget& w) { return int(w.GetButtonState()); })
        .Method("DisableButton", &CButtonWidget::DisableButton)
        .Method("OnButtonPressed", &CButtonWidget::OnButtonPressed)
        .Method("OnMouseMove", &CButtonWidget::OnMouseMove);
}

luabind::Class<gui::CCheckboxWidget> CheckboxWidgetClass()
{
    using gui::CCheckboxWidget;
    return luabind::Class<CCheckboxWidget>("CCheckboxWidget")
        .Base<CWidget>()
        .Constructor(+[](const CImage& box, const CImage& check, CFont* font, const std::u16string& text,
                         const WidgetId& id, unsigned layer, int mask) {
            return new CCheckboxWidget(box, check, font, text, id, int(layer), uint32_t(mask));
        })
        .Method("Check", &CCheckboxWidget::Check)
        .Method("IsChecked", &CCheckboxWidget::IsChecked)
        .Method("SetUnspecifiedState", &CCheckboxWidget::SetUnspecifiedState)
        .Method("OnCheckChanged", &CCheckboxWidget::OnCheckChanged);
}

luabind::Class<gui::CFlashWidget> FlashWidgetClass()
{
    using gui::CFlashWidget;
    return luabind::Class<CFlashWidget>("CFlashWidget")
        .Base<CWidget>()
        .Constructor(+[](const std::u16string& movie, unsigned width, unsigned height, const StringA88& name,
                         const WidgetId& id, unsigned layer, int mask) {
            return new CFlashWidget(movie, width, height, name, id, int(layer), uint32_t(mask));
        })
        .Method("LoadMovie", &CFlashWidget::LoadMovie)
        .Method("GetFlash", static_cast<const graphics::CFlash& (CFlashWidget::*)() const>(&CFlashWidget::GetFlash))
        .Method("GetFlash", static_cast<graphics::CFlash& (CFlashWidget::*)()>(&CFlashWidget::GetFlash));
}

luabind::Class<gui::CRadioButtonGroupWidget> RadioButtonGroupWidgetClass()
{
    using gui::CRadioButtonGroupWidget;
    return luabind::Class<CRadioButtonGroupWidget>("CRadioButtonGroupWidget")
        .Base<CWidget>()
        .Constructor(+[](const std::u16string& text1, const std::u16string& text2, CFont* font, const WidgetId& id,
                         unsigned layer, int mask) {
            return new CRadioButtonGroupWidget(text1, text2, font, id, int(layer), uint32_t(mask));
        })
        .Method("GetChecked", +[](CRadioButtonGroupWidget& w) { return w.GetChecked(); })
        .Method("Check", &CRadioButtonGroupWidget::Check)
        .Method("OnChangeChecked", &CRadioButtonGroupWidget::OnChangeChecked);
}

luabind::Class<gui::CProgressBarWidget> ProgressBarWidgetClass()
{
    using gui::CProgressBarWidget;
    return luabind::Class<CProgressBarWidget>("CProgressBarWidget")
        .Base<CWidget>()
        // The factory's progress bar: empty id, layer 0, mask 0.
        .Constructor(+[]() { return static_cast<CProgressBarWidget*>(gui::CreateProgressBarWidget()); })
        .Constructor(+[](const WidgetId& id, unsigned layer, int mask) {
            return new CProgressBarWidget(id, int(layer), uint32_t(mask));
        })
        .Method("SetImages", &CProgressBarWidget::SetImages)
        .Method("SetValue", &CProgressBarWidget::SetValue);
}

// Scripts reach a tool bar from a description only, through its bases.
luabind::Class<gui::CToolbarWidget> ToolbarWidgetClass()
{
    return luabind::Class<gui::CToolbarWidget>("CToolbarWidget").Base<CWidget>();
}

} // namespace

void DeclareStandardWidgets(luabind::Namespace& gui)
{
    gui.Add(ImageWidgetClass());
    gui.Add(luabind::DeclarePtrClass<gui::CImageWidget>("CImageWidgetPtrT"));
    gui.Add(LabelWidgetClass());
    gui.Add(luabind::DeclarePtrClass<gui::CLabelWidget>("CLabelWidgetPtrT"));
    gui.Add(ClipWidgetClass());
    gui.Add(luabind::DeclarePtrClass<gui::CClipWidget>("CClipWidgetPtrT"));
    gui.Add(ButtonWidgetClass());
    gui.Add(luabind::DeclarePtrClass<gui::CButtonWidget>("CButtonWidgetPtrT"));
    gui.Add(CheckboxWidgetClass());
    gui.Add(luabind::DeclarePtrClass<gui::CCheckboxWidget>("CCheckboxWidgetPtrT"));
}

void DeclareFlashAndProgressWidgets(luabind::Namespace& gui)
{
    gui.Add(FlashWidgetClass());
    gui.Add(RadioButtonGroupWidgetClass());
    gui.Add(luabind::DeclarePtrClass<gui::CRadioButtonGroupWidget>("CRadioButtonGroupWidgetPtrT"));
    gui.Add(ProgressBarWidgetClass());
    gui.Add(luabind::DeclarePtrClass<gui::CProgressBarWidget>("CProgressBarWidgetPtrT"));
}

void DeclareToolbarWidget(luabind::Namespace& gui)
{
    gui.Add(ToolbarWidgetClass());
}

} // namespace qz::lua
