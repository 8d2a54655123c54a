#pragma once

#include "luabind/declare.h"

// The groups of `qz.gui`, each in its own file with one function per class. `BindQZGui` calls
// them in the namespace's order; a group that appears twice in that order has one function per
// stretch.
namespace qz::lua {

// The namespace's constants (justifications, key codes), then FloatInsets and IntInsets.
void DeclareGuiConstants(luabind::Namespace& gui);
void DeclareInsets(luabind::Namespace& gui);
// CCursor and g_Cursor, then (after the effects) CWidgetManager.
void DeclareCursor(luabind::Namespace& gui);
void DeclareWidgetManager(luabind::Namespace& gui);
// CEffect and the effects made from it, each with its pointer class.
void DeclareEffects(luabind::Namespace& gui);
// CBaseWidget and CWidget with their pointer classes, then the widget-list iterators nested in
// CBaseWidget.
void DeclareBaseWidgets(luabind::Namespace& gui);
// CBaseWindow and CWindow with their pointer classes.
void DeclareWindows(luabind::Namespace& gui);
// Image, label, clip, button and checkbox widgets; then the Flash, radio-button group and
// progress-bar widgets (after the list widgets); then the toolbar (after the editor widgets).
void DeclareStandardWidgets(luabind::Namespace& gui);
void DeclareFlashAndProgressWidgets(luabind::Namespace& gui);
void DeclareToolbarWidget(luabind::Namespace& gui);
// Combo box, edit, list, scroll, slider, table and tab widgets.
void DeclareListWidgets(luabind::Namespace& gui);
// CTreeWidget with its nested classes.
void DeclareTreeWidget(luabind::Namespace& gui);
// CTransformationWidget, CTimeLineWidget and the timeline's nested classes (DeclareTimeLineParts:
// bars, spans, key points, the bar-list pair, their pointer and iterator classes).
void DeclareEditorWidgets(luabind::Namespace& gui);
void DeclareTimeLineParts(luabind::Namespace& gui);
// CLuaWidget and CToolTipHelperWidget.
void DeclareLuaWidgets(luabind::Namespace& gui);

} // namespace qz::lua
