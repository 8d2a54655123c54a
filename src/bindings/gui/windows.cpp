#include <boost/intrusive_ptr.hpp>

#include "bindings/gui/gui_groups.h"
#include "graphics/image.h"
#include "gui/base_window.h"
#include "gui/window.h"
#include "misc/vector.h"

namespace qz::lua {

namespace {

using gui::CBaseWindow;
using gui::CWindow;
using gui::WidgetId;

luabind::Class<CBaseWindow> BaseWindowClass()
{
    return luabind::Class<CBaseWindow>("CBaseWindow")
        .Base<gui::CBaseWidget>()
        .Constructor(+[](const WidgetId& id) { return new CBaseWindow(id); })
        .Method("DoModal", +[](CBaseWindow& w, boost::intrusive_ptr<CBaseWindow> child) {
            return w.DoModal(child);
        })
        .Method("EndModal", &CBaseWindow::EndModal);
}

luabind::Class<CWindow> WindowClass()
{
    return luabind::Class<CWindow>("CWindow")
        .Base<CBaseWindow>()
        .Constructor(+[]() { return new CWindow; })
        .Constructor(+[](const graphics::CImage& image, const WidgetId& id) { return new CWindow(image, id); })
        // A key handler in Lua hands the keys it does not take to the window's routing (a modal
        // child window among them).
        .Method("SuperOnKeyDown", +[](CWindow& w, int key, int modifiers, int data, bool pass) {
            return w.SuperOnKeyDown(key, modifiers, data, pass);
        })
        // Likewise a press handler, so that the window's widgets and its modal child window
        // still get the presses.
        .Method("SuperOnMouseDown", +[](CWindow& w, const misc::Vector<int>& pos, int button, int modifiers,
                                        bool pass) { return w.SuperOnMouseDown(pos, button, modifiers, pass); });
}

} // namespace

void DeclareWindows(luabind::Namespace& gui)
{
    gui.Add(BaseWindowClass());
    gui.Add(luabind::DeclarePtrClass<CBaseWindow>("CBaseWindowPtrT"));
    gui.Add(WindowClass());
    gui.Add(luabind::DeclarePtrClass<CWindow>("CWindowPtrT"));
}

} // namespace qz::lua
