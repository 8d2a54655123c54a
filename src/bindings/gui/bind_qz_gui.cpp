#include "bindings/gui/bind_qz_gui.h"

#include <boost/intrusive_ptr.hpp>

#include "gui/base_window.h"
#include "gui/widget_manager.h"
#include "luabind/declare.h"
#include "lua/lua.h"
#include "misc/ref_counted_obj.h"

namespace qz::lua {

void BindQZGui(CLua& host)
{
    luabind::CurrentHost scope(host);
    host.EnsureTable("qz.gui");
    luabind::Namespace guiList("gui");
    guiList.Add(luabind::Class<gui::CBaseWidget>("CBaseWidget").Base<misc::CRefCountedObj>());
    // The window class is here for its pointer class, whose up-cast link names it.
    guiList.Add(luabind::Class<gui::CBaseWindow>("CBaseWindow").Base<gui::CBaseWidget>());
    guiList.Add(luabind::Class<gui::CWidgetManager>("CWidgetManager"));
    guiList.Add(luabind::DeclarePtrClass<gui::CBaseWindow>("CBaseWindowPtrT"));
    luabind::Namespace qzList("qz");
    qzList.Add(std::move(guiList));
    host.Insert(qzList);
}

} // namespace qz::lua
