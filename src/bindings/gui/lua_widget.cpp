#include "bindings/gui/gui_groups.h"
#include "graphics/renderer.h"
#include "gui/lua_widget.h"
#include "gui/tool_tip_helper_widget.h"

namespace qz::lua {

namespace {

using gui::CWidget;
using gui::WidgetId;

luabind::Class<gui::CLuaWidget> LuaWidgetClass()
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

luabind::Class<gui::CToolTipHelperWidget> ToolTipHelperWidgetClass()
{
    using gui::CToolTipHelperWidget;
    return luabind::Class<CToolTipHelperWidget>("CToolTipHelperWidget")
        .Base<CWidget>()
        .Constructor(+[]() { return new CToolTipHelperWidget; })
        .Method("StopShowToolTip", &CToolTipHelperWidget::StopShowToolTip);
}

} // namespace

void DeclareLuaWidgets(luabind::Namespace& gui)
{
    // No pointer class: a script keeps a Lua widget in a CWidgetPtrT.
    gui.Add(LuaWidgetClass());
    gui.Add(ToolTipHelperWidgetClass());
    gui.Add(luabind::DeclarePtrClass<gui::CToolTipHelperWidget>("CToolTipHelperWidgetPtrT"));
}

} // namespace qz::lua
