/*
 * Exposes CLuaWidget to Lua as a CWidget-based class built from id, layer and mask. It binds
 * SetLua, SetOverloadTable, GetOverloadTable, BaseDoUpdate and BaseDoDraw, and DeclareLuaWidgets
 * adds only this class.
 */
#include "bindings/gui/gui_groups.h"
#include "graphics/renderer.h"
#include "gui/lua_widget.h"

namespace qz::lua {

namespace {

using gui::CLuaWidget;

// No pointer class: a script keeps a Lua widget in a CWidgetPtrT.
luabind::Class<CLuaWidget> LuaWidgetClass()
{
    return luabind::Class<CLuaWidget>("CLuaWidget")
        .Base<gui::CWidget>()
        .Constructor(+[](const gui::WidgetId& id, unsigned layer, int mask) {
            // Layer and mask are converted as for the other widgets: unsigned to int and int to
            // uint32_t.
            return new CLuaWidget(id, int(layer), uint32_t(mask));
        })
        .Method("SetLua", &CLuaWidget::SetLua)
        .Method("SetOverloadTable", &CLuaWidget::SetOverloadTable)
        .Method("GetOverloadTable", &CLuaWidget::GetOverloadTable)
        .Method("BaseDoUpdate", &CLuaWidget::BaseDoUpdate)
        .Method("BaseDoDraw", &CLuaWidget::BaseDoDraw);
}

} // namespace

void DeclareLuaWidgets(luabind::Namespace& gui)
{
    gui.Add(LuaWidgetClass());
}

} // namespace qz::lua
