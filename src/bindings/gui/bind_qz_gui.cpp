/*
 * Builds qz.gui on a host. A CurrentHost scope holds the host while every group fills one gui
 * namespace; that namespace is wrapped in a qz namespace and inserted into the host after all
 * groups have run.
 */
#include "bindings/gui/bind_qz_gui.h"

#include "bindings/gui/gui_groups.h"
#include "luabind/declare.h"
#include "lua/lua.h"

namespace qz::lua {

void BindQZGui(CLua& host)
{
    luabind::CurrentHost scope(host);
    host.EnsureTable("qz.gui");
    luabind::Namespace gui("gui");
    DeclareGuiConstants(gui);
    DeclareInsets(gui);
    DeclareCursor(gui);
    DeclareEffects(gui);
    DeclareWidgetManager(gui);
    DeclareBaseWidgets(gui);
    DeclareWindows(gui);
    DeclareStandardWidgets(gui);
    DeclareListWidgets(gui);
    DeclareFlashAndProgressWidgets(gui);
    DeclareTreeWidget(gui);
    DeclareEditorWidgets(gui);
    DeclareToolbarWidget(gui);
    DeclareLuaWidgets(gui);
    luabind::Namespace qzList("qz");
    qzList.Add(std::move(gui));
    host.Insert(qzList);
}

} // namespace qz::lua
