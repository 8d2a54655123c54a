/*
 * Exposes the list-like input widgets to Lua: the combo box, edit, list, scroll, slider, table and
 * tab widgets. Each builder names the class, sets CWidget as its base, registers a constructor
 * lambda and binds the methods. Lambdas or casts are used where a parameter type or an overload
 * has to be fixed. The constructors take layer as unsigned and mask as int and convert them to the
 * int and uint32_t the widgets expect. DeclareListWidgets adds each class followed by its pointer
 * class.
 */
#include <boost/intrusive_ptr.hpp>

#include "bindings/gui/gui_groups.h"
#include "core/settings_group.h"
#include "graphics/font.h"
#include "graphics/image.h"
#include "gui/combo_box_widget.h"
#include "gui/edit_widget.h"
#include "gui/insets.h"
#include "gui/label_widget.h"
#include "gui/list_widget.h"
#include "gui/scroll_widget.h"
#include "gui/slider_widget.h"
#include "gui/tab_widget.h"
#include "gui/table_widget.h"
#include "misc/color.h"
#include "misc/vector.h"

namespace qz::lua {

namespace {

using gui::CWidget;
using gui::WidgetId;
using graphics::CFont;
using graphics::CImage;
using graphics::Color;

luabind::Class<gui::CComboBoxWidget> ComboBoxWidgetClass()
{
    using gui::CComboBoxWidget;
    return luabind::Class<CComboBoxWidget>("CComboBoxWidget")
        .Base<CWidget>()
        .Constructor(+[](const WidgetId& id, unsigned layer, int mask) {
            // Same conversions as the other constructors: layer 3 stays 3, and a mask of -1
            // becomes 0xFFFFFFFF.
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

// The loop needs a current host, since it dereferences CHost::Current(); during BindQZGui that
// host is set by its CurrentHost scope. The values are noted before the class description is
// built.
luabind::Class<gui::CEditWidget> EditWidgetClass()
{
    using gui::CEditWidget;
    // The colour slots have no class constants; their values still bound the slot parameter.
    for (CEditWidget::EditColors slot :
         {CEditWidget::EditColorText, CEditWidget::EditColorSelectedText, CEditWidget::EditColorSelection})
        luabind::CHost::Current()->NoteEnumValue(luabind::TypeId<CEditWidget::EditColors>(), slot);
    // Unlike the list widget, the edit widget registers no colour-slot constants.
    return luabind::Class<CEditWidget>("CEditWidget")
        .Base<CWidget>()
        .Constructor(+[](const CImage& back, const CImage& caret, const std::u16string& text, CFont* font,
                         const gui::Insets<float>& insets, const WidgetId& id, unsigned layer, int mask) {
            // The images are taken by const reference, the font as a raw pointer and the insets as
            // Insets<float>; layer and mask are converted as in the other constructors.
            return new CEditWidget(back, caret, text, font, insets, id, int(layer), uint32_t(mask));
        })
        .Method("SetEditColors", +[](CEditWidget& w, CEditWidget::EditColors slot, const Color& color) {
            // The lambda fixes the slot parameter as EditColors, the type whose three values the
            // loop above noted.
            w.SetEditColors(slot, color);
        })
        .Method("SelectText", &CEditWidget::SelectText)
        .Method("SetText", &CEditWidget::SetText)
        .Method("GetText", &CEditWidget::GetText)
        .Method("SetTextJustification", +[](CEditWidget& w, gui::JustificationH h) { w.SetTextJustification(h); })
        .Method("SetMaxChars", &CEditWidget::SetMaxChars)
        .Method("OnTextChanged", &CEditWidget::OnTextChanged);
}

luabind::Class<gui::CListWidget> ListWidgetClass()
{
    using gui::CListWidget;
    // Unlike the edit widget, the list's colour slots are class constants that scripts pass to
    // SetListColors.
    return luabind::Class<CListWidget>("CListWidget")
        .Base<CWidget>()
        .Constant("ListColorTextNormal", CListWidget::ListColorTextNormal)
        .Constant("ListColorTextSelected", CListWidget::ListColorTextSelected)
        .Constant("ListColorTextOver", CListWidget::ListColorTextOver)
        .Constant("ListColorSelection", CListWidget::ListColorSelection)
        .Constructor(+[](const CImage& back, boost::intrusive_ptr<gui::CScrollWidget> scroll, CFont* font,
                         const WidgetId& id, unsigned layer, int mask) {
            // The scroll widget comes in as a counted reference, so the list and the script can
            // both hold the same scroll widget.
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
            // The lambda names the horizontal and vertical justification types for the two
            // script-side parameters.
            w.SetLineJustifications(h, v);
        })
        .Method("SetListColors", +[](CListWidget& w, CListWidget::ListColors slot, const Color& color) {
            // The slot type is ListColors, whose values are the ListColor constants above.
            w.SetListColors(slot, color);
        })
        .Method("OnLineSelected", &CListWidget::OnLineSelected);
}

luabind::Class<gui::CScrollWidget> ScrollWidgetClass()
{
    using gui::CScrollWidget;
    return luabind::Class<CScrollWidget>("CScrollWidget")
        .Base<CWidget>()
        .Constructor(+[](const CImage& back, const CImage& thumb, const CImage& top, const CImage& bottom,
                         bool vertical, const WidgetId& id, unsigned layer, int mask) {
            // The four images come first, then the vertical flag, then id, layer and mask.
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

luabind::Class<gui::CSliderWidget> SliderWidgetClass()
{
    using gui::CSliderWidget;
    return luabind::Class<CSliderWidget>("CSliderWidget")
        .Base<CWidget>()
        .Constructor(+[](const CImage& slider, const CImage& thumb, const WidgetId& id, unsigned layer, int mask) {
            // The slider takes only its track and thumb images besides id, layer and mask.
            return new CSliderWidget(slider, thumb, id, int(layer), uint32_t(mask));
        })
        .Method("SetValue", &CSliderWidget::SetValue)
        .Method("GetValue", &CSliderWidget::GetValue)
        .Method("OnValueChanged", &CSliderWidget::OnValueChanged);
}

luabind::Class<gui::CTableWidget> TableWidgetClass()
{
    using gui::CTableWidget;
    // GetCell is bound through a lambda that takes row and column as int on a non-const table.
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

luabind::Class<gui::CTabWidget> TabWidgetClass()
{
    using gui::CTabWidget;
    // EnumPanels converts the widget's result to unsigned for scripts. GetPanelContent is bound
    // twice, once looking up by panel index and once by widget id; both are const and return the
    // content as a raw CWidget pointer.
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

} // namespace

// Each class precedes its pointer class, and the classes reach qz.gui in the order listed here.
void DeclareListWidgets(luabind::Namespace& gui)
{
    gui.Add(ComboBoxWidgetClass());
    gui.Add(luabind::DeclarePtrClass<gui::CComboBoxWidget>("CComboBoxWidgetPtrT"));
    gui.Add(EditWidgetClass());
    gui.Add(luabind::DeclarePtrClass<gui::CEditWidget>("CEditWidgetPtrT"));
    gui.Add(ListWidgetClass());
    gui.Add(luabind::DeclarePtrClass<gui::CListWidget>("CListWidgetPtrT"));
    gui.Add(ScrollWidgetClass());
    gui.Add(luabind::DeclarePtrClass<gui::CScrollWidget>("CScrollWidgetPtrT"));
    gui.Add(SliderWidgetClass());
    gui.Add(luabind::DeclarePtrClass<gui::CSliderWidget>("CSliderWidgetPtrT"));
    gui.Add(TableWidgetClass());
    gui.Add(luabind::DeclarePtrClass<gui::CTableWidget>("CTableWidgetPtrT"));
    gui.Add(TabWidgetClass());
    gui.Add(luabind::DeclarePtrClass<gui::CTabWidget>("CTabWidgetPtrT"));
}

} // namespace qz::lua
