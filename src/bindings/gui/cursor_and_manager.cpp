/*
 * Registers CWidgetManager by name with no members; the cursor group's function leaves the
 * namespace unchanged.
 */
#include "bindings/gui/gui_groups.h"
#include "gui/widget_manager.h"

namespace qz::lua {

namespace {

luabind::Class<gui::CWidgetManager> WidgetManagerClass()
{
    return luabind::Class<gui::CWidgetManager>("CWidgetManager");
}

} // namespace

void DeclareCursor(luabind::Namespace&) {}

void DeclareWidgetManager(luabind::Namespace& gui)
{
    gui.Add(WidgetManagerClass());
}

} // namespace qz::lua
