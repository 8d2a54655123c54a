#include "bindings/gui/bind_qz_gui.h"

#include <boost/intrusive_ptr.hpp>

#include "core/group_timer.h"
#include "core/settings_group.h"
#include "graphics/flash.h"
#include "graphics/font.h"
#include "graphics/image.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "gui/base_window.h"
#include "gui/button_widget.h"
#include "gui/checkbox_widget.h"
#include "gui/clip_widget.h"
#include "gui/color_change_effect.h"
#include "gui/combo_box_widget.h"
#include "gui/cursor.h"
#include "gui/edit_widget.h"
#include "gui/effect.h"
#include "gui/flash_widget.h"
#include "gui/image_widget.h"
#include "gui/label_widget.h"
#include "gui/list_widget.h"
#include "gui/lua_widget.h"
#include "gui/position_change_effect.h"
#include "gui/progress_bar_widget.h"
#include "gui/scroll_widget.h"
#include "gui/slider_widget.h"
#include "gui/tab_widget.h"
#include "gui/table_widget.h"
#include "gui/tool_tip_helper_widget.h"
#include "gui/toolbar_widget.h"
#include "gui/widget.h"
#include "gui/widget_manager.h"
#include "gui/window.h"
#include "luabind/declare.h"
#include "lua/lua.h"
#include "misc/anim/clip.h"
#include "misc/ref_counted_obj.h"

namespace qz::lua {

namespace {

using gui::CBaseWidget;
using gui::CBaseWindow;
using gui::CWidget;
using gui::CWindow;
using gui::WidgetId;
using graphics::CFont;
using graphics::CImage;
using graphics::Color;
using IntVector = misc::Vector<int>;
using WidgetPtr = boost::intrusive_ptr<CWidget>;
using BaseWindowPtr = boost::intrusive_ptr<CBaseWindow>;
using MouseButtons = CBaseWidget::MouseButtons;

luabind::Class<gui::CCursor> DeclareCursor()
{
    using gui::CCursor;
    return luabind::Class<CCursor>("CCursor")
        .Constant("CursorPointer", CCursor::CursorPointer)
        .Constant("CursorHand", CCursor::CursorHand)
        .Constant("CursorText", CCursor::CursorText)
        .Constant("CursorHourglass", CCursor::CursorHourglass)
        .Constant("CursorCustom", CCursor::CursorCustom)
        .Constant("CursorNone", CCursor::CursorNone)
        // Any kind is stored; the cursor update shows the pointer for a kind it does not know.
        .Method("SetCursor", +[](CCursor& c, int kind) { c.SetCursor(kind); })
        // The cursor keeps the texture without counting it: a texture a script made lives on.
        .Method("SetCustomCursor", &CCursor::SetCustomCursor, luabind::Adopt{1})
        .Method("GetCursor", +[](CCursor& c) { return c.GetCursor(); })
        .Method("IsCustomCursorsEnabled", &CCursor::IsCustomCursorsEnabled)
        .Method("EnableCustomCursors", &CCursor::EnableCustomCursors)
        .Method("HideCursor", &CCursor::HideCursor)
        .Method("IsHidden", &CCursor::IsHidden)
        .Method("GetPosition", +[](const CCursor& c) -> IntVector { return c.GetPosition(); });
}

luabind::Class<gui::CEffect> DeclareEffect()
{
    using gui::CEffect;
    return luabind::Class<CEffect>("CEffect")
        .Constructor(+[]() { return new CEffect; })
        .Method("InitWidget", &CEffect::InitWidget)
        .Method("UpdateWidget", &CEffect::UpdateWidget)
        .Method("SetDead", &CEffect::SetDead)
        .Method("IsDead", &CEffect::IsDead);
}

luabind::Class<gui::CPositionChangeEffect> DeclarePositionChangeEffect()
{
    using gui::CPositionChangeEffect;
    return luabind::Class<CPositionChangeEffect>("CPositionChangeEffect")
        .Base<gui::CEffect>()
        .Constructor(+[](const misc::Vector<float>& target, float duration, float delay, core::CGroupTimer* group) {
            return new CPositionChangeEffect(target, duration, delay, group);
        })
        .Method("InitWidget", &CPositionChangeEffect::InitWidget)
        .Method("UpdateWidget", &CPositionChangeEffect::UpdateWidget);
}

luabind::Class<gui::CColorChangeEffect> DeclareColorChangeEffect()
{
    using gui::CColorChangeEffect;
    return luabind::Class<CColorChangeEffect>("CColorChangeEffect")
        .Base<gui::CEffect>()
        .Constructor(+[](const Color& target, float duration, float delay, core::CGroupTimer* group) {
            return new CColorChangeEffect(target, duration, delay, group);
        })
        .Method("InitWidget", &CColorChangeEffect::InitWidget)
        .Method("UpdateWidget", &CColorChangeEffect::UpdateWidget);
}

luabind::Class<gui::CWidgetManager> DeclareWidgetManager()
{
    return luabind::Class<gui::CWidgetManager>("CWidgetManager")
        .Method("GetKeyboardState", &gui::CWidgetManager::GetKeyboardState);
}

// Only the direct children are searched.
WidgetPtr GetDirectWidget(CBaseWidget& w, const WidgetId& id)
{
    return w.GetWidget(id, false);
}
WidgetPtr GetDirectWidgetConst(const CBaseWidget& w, const WidgetId& id)
{
    return w.GetWidget(id, false);
}

luabind::Class<CBaseWidget> DeclareBaseWidget()
{
    using WidgetList = CBaseWidget::WidgetList;
    return luabind::Class<CBaseWidget>("CBaseWidget")
        .Base<misc::CRefCountedObj>()
        .Constant("FlagHidden", CBaseWidget::FlagHidden)
        .Constant("FlagDisabled", CBaseWidget::FlagDisabled)
        .Constant("FlagClipDraw", CBaseWidget::FlagClipDraw)
        .Constant("FlagDead", CBaseWidget::FlagDead)
        .Constant("FlagDrawFloatRect", CBaseWidget::FlagDrawFloatRect)
        .Constant("LeftButton", CBaseWidget::LeftButton)
        .Constant("RightButton", CBaseWidget::RightButton)
        .Constant("MiddleButton", CBaseWidget::MiddleButton)
        .Constant("ShiftPressed", CBaseWidget::ShiftPressed)
        .Constant("ControlPressed", CBaseWidget::ControlPressed)
        .Constant("AltPressed", CBaseWidget::AltPressed)
        .Method("UpdateLayout", &CBaseWidget::UpdateLayout)
        .Method("UpdateLayoutOffsets", &CBaseWidget::UpdateLayoutOffsets)
        .Method("Update", &CBaseWidget::Update)
        // Drawing changes nothing a script sees; a const view may draw.
        .Method("Draw", +[](const CBaseWidget& w, graphics::CRenderer* r) { const_cast<CBaseWidget&>(w).Draw(r); })
        .Method("SetOffset", &CBaseWidget::SetOffset)
        .Method("GetOffset", &CBaseWidget::GetOffset)
        .Method("SetSize", &CBaseWidget::SetSize)
        .Method("GetSize", &CBaseWidget::GetSize)
        .Method("GetPreferredSize", &CBaseWidget::GetPreferredSize)
        .Method("SetInsets", &CBaseWidget::SetInsets)
        .Method("GetInsets", &CBaseWidget::GetInsets)
        .Method("SetRotation", &CBaseWidget::SetRotation)
        .Method("GetRotation", &CBaseWidget::GetRotation)
        .Method("GetPoly", &CBaseWidget::GetPoly)
        .Method("SetColor", &CBaseWidget::SetColor)
        .Method("GetColor", &CBaseWidget::GetColor)
        .Method("SetChildFocused", &CBaseWidget::SetChildFocused)
        .Method("AddWidget", +[](CBaseWidget& w, const WidgetPtr& child) { w.AddWidget(child); })
        .Method("RemoveWidget", +[](CBaseWidget& w, CWidget* child) { return w.RemoveWidget(child); })
        .Method("RemoveWidget", +[](CBaseWidget& w, WidgetPtr child) { return w.RemoveWidget(child); })
        .Method("RemoveAllWidgets", &CBaseWidget::RemoveAllWidgets)
        .Method("GetWidget", +[](CBaseWidget& w, const WidgetId& id, bool recursive) {
            return w.GetWidget(id, recursive);
        })
        .Method("GetWidget", +[](const CBaseWidget& w, const WidgetId& id, bool recursive) -> const WidgetPtr {
            return w.GetWidget(id, recursive);
        })
        .Method("GetWidget", &GetDirectWidget)
        .Method("GetWidget", &GetDirectWidgetConst)
        .Method("GetWidgets", static_cast<misc::CGenericIterator<WidgetList> (CBaseWidget::*)()>(&CBaseWidget::GetWidgets))
        .Method("GetWidgets", static_cast<misc::CConstGenericIterator<WidgetList> (CBaseWidget::*)() const>(
                                  &CBaseWidget::GetWidgets))
        .Method("LayChildWidgetInFront", &CBaseWidget::LayChildWidgetInFront)
        .Method("AddEffect", &CBaseWidget::AddEffect)
        .Method("RemoveAllEffects", &CBaseWidget::RemoveAllEffects)
        .Method("GetId", &CBaseWidget::GetId)
        .Method("GetFlags", +[](const CBaseWidget& w) { return int(w.GetFlags()); })
        .Method("AddFlags", +[](CBaseWidget& w, int flags) { w.AddFlags(uint32_t(flags)); })
        .Method("RemFlags", +[](CBaseWidget& w, int flags) { w.RemFlags(uint32_t(flags)); })
        .Method("SetFlags", +[](CBaseWidget& w, int flags) { w.SetFlags(uint32_t(flags)); })
        .Method("AdaptPos", &CBaseWidget::AdaptPos)
        .Method("OnChildAction", &CBaseWidget::OnChildAction)
        .Method("Load", &CBaseWidget::Load)
        .Method("OnMouseDown", +[](CBaseWidget& w, const IntVector& p, MouseButtons b, int modifiers, bool pass) {
            return w.OnMouseDown(p, b, modifiers, pass);
        })
        .Method("OnMouseUp", +[](CBaseWidget& w, const IntVector& p, MouseButtons b, int modifiers, bool pass) {
            return w.OnMouseUp(p, b, modifiers, pass);
        })
        .Method("AddToolTip", &CBaseWidget::AddToolTip);
}

luabind::Class<CWidget> DeclareWidget()
{
    return luabind::Class<CWidget>("CWidget")
        .Base<CBaseWidget>()
        .Constant("BroadcastOnChar", CWidget::BroadcastOnChar)
        .Constant("BroadcastOnKeyDown", CWidget::BroadcastOnKeyDown)
        .Constant("BroadcastOnKeyUp", CWidget::BroadcastOnKeyUp)
        .Constant("BroadcastOnMouseMove", CWidget::BroadcastOnMouseMove)
        .Constant("BroadcastOnMouseDrag", CWidget::BroadcastOnMouseDrag)
        .Constant("BroadcastOnMouseDown", CWidget::BroadcastOnMouseDown)
        .Constant("BroadcastOnMouseUp", CWidget::BroadcastOnMouseUp)
        .Constant("BroadcastOnDoubleClick", CWidget::BroadcastOnDoubleClick)
        .Constant("BroadcastOnMouseWheel", CWidget::BroadcastOnMouseWheel)
        .Constant("AnchorLeft", CWidget::AnchorLeft)
        .Constant("AnchorRight", CWidget::AnchorRight)
        .Constant("AnchorTop", CWidget::AnchorTop)
        .Constant("AnchorBottom", CWidget::AnchorBottom)
        .Constant("LayerTop", CWidget::LayerTop)
        .Constant("LayerAlwaysOnTop", CWidget::LayerAlwaysOnTop)
        .Constructor(+[](const WidgetId& id, unsigned layer, int mask) {
            return new CWidget(id, int(layer), uint32_t(mask));
        })
        .Method("SetAnchors", +[](CWidget& w, int anchors) { w.SetAnchors(uint32_t(anchors)); })
        .Method("GetAnchors", +[](const CWidget& w) { return int(w.GetAnchors()); })
        .Method("GetBroadcastMask", +[](const CWidget& w) { return int(w.GetBroadcastMask()); })
        .Method("GetChildrenBroadcastMask", +[](const CWidget& w) { return int(w.GetChildrenBroadcastMask()); })
        .Method("GetLayer", +[](const CWidget& w) { return unsigned(w.GetLayer()); })
        .Method("IsFocused", &CWidget::IsFocused)
        .Method("LayInFront", &CWidget::LayInFront)
        .Method("SetLayer", +[](CWidget& w, unsigned layer) { w.SetLayer(int(layer)); })
        .Method("GetAbsPos", &CWidget::GetAbsPos)
        .Method("GetParentWidget", static_cast<CBaseWidget* (CWidget::*)()>(&CWidget::GetParentWidget))
        .Method("GetParentWidget", static_cast<const CBaseWidget* (CWidget::*)() const>(&CWidget::GetParentWidget));
}

luabind::Class<CBaseWindow> DeclareBaseWindow()
{
    return luabind::Class<CBaseWindow>("CBaseWindow")
        .Base<CBaseWidget>()
        .Constructor(+[](const WidgetId& id) { return new CBaseWindow(id); })
        // Runs a nested message loop inside the call; the window is held until it returns.
        .Method("DoModal", +[](CBaseWindow& w, BaseWindowPtr child) { return w.DoModal(child); })
        .Method("EndModal", &CBaseWindow::EndModal)
        .Method("AddChildWindow", +[](CBaseWindow& w, BaseWindowPtr child) { w.AddChildWindow(child); })
        .Method("RemoveChildWindow", &CBaseWindow::RemoveChildWindow)
        .Method("GetAbsPos", &CBaseWindow::GetAbsPos)
        .Method("GetParentWindow", +[](CBaseWindow& w) { return w.GetParentWindow(); })
        .Method("GetChildWindow", +[](const CBaseWindow& w) -> const BaseWindowPtr { return w.GetChildWindow(); })
        .Method("GetChildWindow", +[](CBaseWindow& w) { return BaseWindowPtr(w.GetChildWindow()); })
        .Method("OnMouseMove", &CBaseWidget::OnMouseMove);
}

luabind::Class<CWindow> DeclareWindow()
{
    return luabind::Class<CWindow>("CWindow")
        .Base<CBaseWindow>()
        .Constructor(+[]() { return new CWindow; })
        .Constructor(+[](const CImage& image, const WidgetId& id) { return new CWindow(image, id); })
        .Method("SetCanDrag", &CWindow::SetCanDrag)
        .Method("IsCanDrag", &CWindow::IsCanDrag)
        .Method("HideToolTip", &CWindow::HideToolTip)
        // The window's own routing, for Lua handlers that pass on what they do not take.
        .Method("SuperOnChar", +[](CWindow& w, int ch, int modifiers, int data, bool pass) {
            return w.SuperOnChar(char16_t(ch & 0xFFFF), modifiers, data, pass);
        })
        .Method("SuperOnKeyDown", +[](CWindow& w, int key, int modifiers, int data, bool pass) {
            return w.SuperOnKeyDown(key, modifiers, data, pass);
        })
        .Method("SuperOnKeyUp", +[](CWindow& w, int key, int modifiers, int data, bool pass) {
            return w.SuperOnKeyUp(key, modifiers, data, pass);
        })
        .Method("SuperOnMouseMove", +[](CWindow& w, const IntVector& p, int modifiers, bool pass) {
            return w.SuperOnMouseMove(p, modifiers, pass);
        })
        .Method("SuperOnMouseUp", +[](CWindow& w, const IntVector& p, MouseButtons b, int modifiers, bool pass) {
            return w.SuperOnMouseUp(p, b, modifiers, pass);
        })
        .Method("SuperOnMouseDown", +[](CWindow& w, const IntVector& p, MouseButtons b, int modifiers, bool pass) {
            return w.SuperOnMouseDown(p, b, modifiers, pass);
        })
        .Method("SuperOnDoubleClick", +[](CWindow& w, const IntVector& p, int modifiers, bool pass) {
            return w.SuperOnDoubleClick(p, modifiers, pass);
        })
        .Method("SuperOnMouseWheel", +[](CWindow& w, const IntVector& p, int steps, int modifiers, bool pass) {
            return w.SuperOnMouseWheel(p, steps, modifiers, pass);
        })
        .Method("SuperOnChildAction", +[](CWindow& w, const char* action, CWidget* sender) {
            w.SuperOnChildAction(action, sender);
        });
}

luabind::Class<gui::CImageWidget> DeclareImageWidget()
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

luabind::Class<gui::CLabelWidget> DeclareLabelWidget()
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

luabind::Class<gui::CClipWidget> DeclareClipWidget()
{
    using gui::CClipWidget;
    return luabind::Class<CClipWidget>("CClipWidget")
        .Base<CWidget>()
        .Constructor(+[](const WidgetId& id, unsigned layer, int mask) {
            return new CClipWidget(id, int(layer), uint32_t(mask));
        })
        .Method("GetClip", static_cast<misc::anim::CClip& (CClipWidget::*)()>(&CClipWidget::GetClip));
}

luabind::Class<gui::CButtonWidget> DeclareButtonWidget()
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

luabind::Class<gui::CCheckboxWidget> DeclareCheckboxWidget()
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

luabind::Class<gui::CComboBoxWidget> DeclareComboBoxWidget()
{
    using gui::CComboBoxWidget;
    return luabind::Class<CComboBoxWidget>("CComboBoxWidget")
        .Base<CWidget>()
        .Constructor(+[](const WidgetId& id, unsigned layer, int mask) {
            return new CComboBoxWidget(id, int(layer), uint32_t(mask));
        })
        .Method("ClearLines", &CComboBoxWidget::ClearLines)
        .Method("EnumLines", &CComboBoxWidget::EnumLines)
        .Method("AddLine", &CComboBoxWidget::AddLine)
        .Method("GetLine", &CComboBoxWidget::GetLine)
        .Method("FindLine", &CComboBoxWidget::FindLine)
        .Method("SetLine", &CComboBoxWidget::SetLine)
        .Method("RemoveLine", &CComboBoxWidget::RemoveLine)
        .Method("SelectLine", &CComboBoxWidget::SelectLine)
        .Method("GetSelectedLine", &CComboBoxWidget::GetSelectedLine)
        .Method("ShowList", &CComboBoxWidget::ShowList);
}

luabind::Class<gui::CEditWidget> DeclareEditWidget()
{
    using gui::CEditWidget;
    return luabind::Class<CEditWidget>("CEditWidget")
        .Base<CWidget>()
        .Constructor(+[](const CImage& back, const CImage& caret, const std::u16string& text, CFont* font,
                         const gui::Insets<float>& insets, const WidgetId& id, unsigned layer, int mask) {
            return new CEditWidget(back, caret, text, font, insets, id, int(layer), uint32_t(mask));
        })
        .Method("SetEditColors", +[](CEditWidget& w, CEditWidget::EditColors slot, const Color& color) {
            w.SetEditColors(slot, color);
        })
        .Method("SelectText", &CEditWidget::SelectText)
        .Method("SetText", &CEditWidget::SetText)
        .Method("GetText", &CEditWidget::GetText)
        .Method("SetTextJustification", +[](CEditWidget& w, gui::JustificationH h) { w.SetTextJustification(h); })
        .Method("SetMaxChars", &CEditWidget::SetMaxChars)
        .Method("OnTextChanged", &CEditWidget::OnTextChanged);
}

luabind::Class<gui::CListWidget> DeclareListWidget()
{
    using gui::CListWidget;
    return luabind::Class<CListWidget>("CListWidget")
        .Base<CWidget>()
        .Constant("ListColorTextNormal", CListWidget::ListColorTextNormal)
        .Constant("ListColorTextSelected", CListWidget::ListColorTextSelected)
        .Constant("ListColorTextOver", CListWidget::ListColorTextOver)
        .Constant("ListColorSelection", CListWidget::ListColorSelection)
        .Constructor(+[](const CImage& back, boost::intrusive_ptr<gui::CScrollWidget> scroll, CFont* font,
                         const WidgetId& id, unsigned layer, int mask) {
            return new CListWidget(back, scroll, font, id, int(layer), uint32_t(mask));
        })
        .Method("CalcHeightToFitLines", +[](CListWidget& w, unsigned lines) { return w.CalcHeightToFitLines(lines); })
        .Method("SetListHeight", &CListWidget::SetListHeight)
        .Method("EnumLines", &CListWidget::EnumLines)
        .Method("ClearLines", &CListWidget::ClearLines)
        .Method("AddLine", &CListWidget::AddLine)
        .Method("GetLine", &CListWidget::GetLine)
        .Method("FindLine", &CListWidget::FindLine)
        .Method("SetLine", &CListWidget::SetLine)
        .Method("RemoveLine", &CListWidget::RemoveLine)
        .Method("SelectLine", &CListWidget::SelectLine)
        .Method("GetSelectedLine", &CListWidget::GetSelectedLine)
        .Method("GetScrollWidth", &CListWidget::GetScrollWidth)
        .Method("SetLineJustifications", +[](CListWidget& w, gui::JustificationH h, gui::JustificationV v) {
            w.SetLineJustifications(h, v);
        })
        .Method("SetListColors", +[](CListWidget& w, CListWidget::ListColors slot, const Color& color) {
            w.SetListColors(slot, color);
        })
        .Method("OnLineSelected", &CListWidget::OnLineSelected);
}

luabind::Class<gui::CScrollWidget> DeclareScrollWidget()
{
    using gui::CScrollWidget;
    return luabind::Class<CScrollWidget>("CScrollWidget")
        .Base<CWidget>()
        .Constructor(+[](const CImage& back, const CImage& thumb, const CImage& top, const CImage& bottom,
                         bool vertical, const WidgetId& id, unsigned layer, int mask) {
            return new CScrollWidget(back, thumb, top, bottom, vertical, id, int(layer), uint32_t(mask));
        })
        .Method("SetValue", &CScrollWidget::SetValue)
        .Method("GetValue", &CScrollWidget::GetValue)
        .Method("SetMaxValue", &CScrollWidget::SetMaxValue)
        .Method("GetMaxValue", &CScrollWidget::GetMaxValue)
        .Method("SetPageSize", &CScrollWidget::SetPageSize)
        .Method("GetPageSize", &CScrollWidget::GetPageSize)
        .Method("OnValueChanged", &CScrollWidget::OnValueChanged)
        .Method("SetButtonValue", &CScrollWidget::SetButtonValue);
}

luabind::Class<gui::CSliderWidget> DeclareSliderWidget()
{
    using gui::CSliderWidget;
    return luabind::Class<CSliderWidget>("CSliderWidget")
        .Base<CWidget>()
        .Constructor(+[](const CImage& slider, const CImage& thumb, const WidgetId& id, unsigned layer, int mask) {
            return new CSliderWidget(slider, thumb, id, int(layer), uint32_t(mask));
        })
        .Method("SetValue", &CSliderWidget::SetValue)
        .Method("GetValue", &CSliderWidget::GetValue)
        .Method("OnValueChanged", &CSliderWidget::OnValueChanged);
}

luabind::Class<gui::CTableWidget> DeclareTableWidget()
{
    using gui::CTableWidget;
    return luabind::Class<CTableWidget>("CTableWidget")
        .Base<CWidget>()
        .Constructor(+[](const WidgetId& id, unsigned layer, int mask) {
            return new CTableWidget(id, int(layer), uint32_t(mask));
        })
        .Method("GetCell", +[](CTableWidget& w, int row, int column) { return w.GetCell(row, column); })
        .Method("LoadRow", &CTableWidget::LoadRow)
        .Method("FitCells", &CTableWidget::FitCells)
        .Method("GetCellsCount", &CTableWidget::GetCellsCount)
        .Method("ClearTable", &CTableWidget::ClearTable)
        .Method("SelectRow", &CTableWidget::SelectRow)
        .Method("GetSelectedRow", &CTableWidget::GetSelectedRow);
}

luabind::Class<gui::CTabWidget> DeclareTabWidget()
{
    using gui::CTabWidget;
    return luabind::Class<CTabWidget>("CTabWidget")
        .Base<CWidget>()
        .Constructor(+[](const WidgetId& id, unsigned layer, int mask) {
            return new CTabWidget(id, int(layer), uint32_t(mask));
        })
        .Method("EnumPanels", +[](const CTabWidget& w) { return unsigned(w.EnumPanels()); })
        .Method("SelectPanel", &CTabWidget::SelectPanel)
        .Method("GetSelectedPanel", &CTabWidget::GetSelectedPanel)
        .Method("GetPanelContent", static_cast<CWidget* (CTabWidget::*)(int) const>(&CTabWidget::GetPanelContent))
        .Method("GetPanelContent",
                static_cast<CWidget* (CTabWidget::*)(const WidgetId&) const>(&CTabWidget::GetPanelContent));
}

luabind::Class<gui::CFlashWidget> DeclareFlashWidget()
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

luabind::Class<gui::CRadioButtonGroupWidget> DeclareRadioButtonGroupWidget()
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

luabind::Class<gui::CProgressBarWidget> DeclareProgressBarWidget()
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
luabind::Class<gui::CToolbarWidget> DeclareToolbarWidget()
{
    return luabind::Class<gui::CToolbarWidget>("CToolbarWidget").Base<CWidget>();
}

luabind::Class<gui::CLuaWidget> DeclareLuaWidget()
{
    using gui::CLuaWidget;
    return luabind::Class<CLuaWidget>("CLuaWidget")
        .Base<CWidget>()
        .Constructor(+[](const WidgetId& id, unsigned layer, int mask) {
            return new CLuaWidget(id, int(layer), uint32_t(mask));
        })
        .Method("SetLua", &CLuaWidget::SetLua)
        .Method("SetOverloadTable", &CLuaWidget::SetOverloadTable)
        .Method("GetOverloadTable", &CLuaWidget::GetOverloadTable)
        .Method("BaseDoUpdate", &CLuaWidget::BaseDoUpdate)
        // Drawing changes nothing a script sees; a const view may draw.
        .Method("BaseDoDraw", +[](const CLuaWidget& w, graphics::CRenderer* r) {
            const_cast<CLuaWidget&>(w).BaseDoDraw(r);
        });
}

luabind::Class<gui::CToolTipHelperWidget> DeclareToolTipHelperWidget()
{
    using gui::CToolTipHelperWidget;
    return luabind::Class<CToolTipHelperWidget>("CToolTipHelperWidget")
        .Base<CWidget>()
        .Constructor(+[]() { return new CToolTipHelperWidget; })
        .Method("StopShowToolTip", &CToolTipHelperWidget::StopShowToolTip);
}

} // namespace

void BindQZGui(CLua& host)
{
    using luabind::DeclarePtrClass;
    luabind::CurrentHost scope(host);
    host.EnsureTable("qz.gui");
    luabind::Namespace guiList("gui");
    guiList.Add(DeclareCursor());
    luabind::Namespace cursorList("g_Cursor");
    cursorList.Function("Instance", &gui::CCursor::Instance);
    guiList.Add(std::move(cursorList));
    guiList.Add(DeclareEffect());
    guiList.Add(DeclarePtrClass<gui::CEffect>("CEffectPtrT"));
    guiList.Add(DeclarePositionChangeEffect());
    guiList.Add(DeclarePtrClass<gui::CPositionChangeEffect>("CPositionChangeEffectPtrT"));
    guiList.Add(DeclareColorChangeEffect());
    guiList.Add(DeclarePtrClass<gui::CColorChangeEffect>("CColorChangeEffectPtrT"));
    guiList.Add(DeclareWidgetManager());
    guiList.Add(DeclareBaseWidget());
    guiList.Add(DeclarePtrClass<CBaseWidget>("CBaseWidgetPtrT"));
    guiList.Add(DeclareWidget());
    guiList.Add(DeclarePtrClass<CWidget>("CWidgetPtrT"));
    guiList.Add(DeclareBaseWindow());
    guiList.Add(DeclarePtrClass<CBaseWindow>("CBaseWindowPtrT"));
    guiList.Add(DeclareWindow());
    guiList.Add(DeclarePtrClass<CWindow>("CWindowPtrT"));
    guiList.Add(DeclareImageWidget());
    guiList.Add(DeclarePtrClass<gui::CImageWidget>("CImageWidgetPtrT"));
    guiList.Add(DeclareLabelWidget());
    guiList.Add(DeclarePtrClass<gui::CLabelWidget>("CLabelWidgetPtrT"));
    guiList.Add(DeclareClipWidget());
    guiList.Add(DeclarePtrClass<gui::CClipWidget>("CClipWidgetPtrT"));
    guiList.Add(DeclareButtonWidget());
    guiList.Add(DeclarePtrClass<gui::CButtonWidget>("CButtonWidgetPtrT"));
    guiList.Add(DeclareCheckboxWidget());
    guiList.Add(DeclarePtrClass<gui::CCheckboxWidget>("CCheckboxWidgetPtrT"));
    guiList.Add(DeclareComboBoxWidget());
    guiList.Add(DeclarePtrClass<gui::CComboBoxWidget>("CComboBoxWidgetPtrT"));
    guiList.Add(DeclareEditWidget());
    guiList.Add(DeclarePtrClass<gui::CEditWidget>("CEditWidgetPtrT"));
    guiList.Add(DeclareListWidget());
    guiList.Add(DeclarePtrClass<gui::CListWidget>("CListWidgetPtrT"));
    guiList.Add(DeclareScrollWidget());
    guiList.Add(DeclarePtrClass<gui::CScrollWidget>("CScrollWidgetPtrT"));
    guiList.Add(DeclareSliderWidget());
    guiList.Add(DeclarePtrClass<gui::CSliderWidget>("CSliderWidgetPtrT"));
    guiList.Add(DeclareTableWidget());
    guiList.Add(DeclarePtrClass<gui::CTableWidget>("CTableWidgetPtrT"));
    guiList.Add(DeclareTabWidget());
    guiList.Add(DeclarePtrClass<gui::CTabWidget>("CTabWidgetPtrT"));
    guiList.Add(DeclareFlashWidget());
    guiList.Add(DeclareRadioButtonGroupWidget());
    guiList.Add(DeclarePtrClass<gui::CRadioButtonGroupWidget>("CRadioButtonGroupWidgetPtrT"));
    guiList.Add(DeclareProgressBarWidget());
    guiList.Add(DeclarePtrClass<gui::CProgressBarWidget>("CProgressBarWidgetPtrT"));
    guiList.Add(DeclareToolbarWidget());
    // No pointer class: a script keeps a Lua widget in a CWidgetPtrT.
    guiList.Add(DeclareLuaWidget());
    guiList.Add(DeclareToolTipHelperWidget());
    guiList.Add(DeclarePtrClass<gui::CToolTipHelperWidget>("CToolTipHelperWidgetPtrT"));
    luabind::Namespace qzList("qz");
    qzList.Add(std::move(guiList));
    host.Insert(qzList);
}

} // namespace qz::lua
