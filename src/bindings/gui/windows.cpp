#include "bindings/gui/gui_groups.h"
#include "graphics/image.h"
#include "gui/base_window.h"
#include "gui/window.h"
#include "misc/vector.h"

namespace qz::lua {

namespace {

using gui::CBaseWidget;
using gui::CBaseWindow;
using gui::CWidget;
using gui::CWindow;
using gui::WidgetId;
using graphics::CImage;
using IntVector = misc::Vector<int>;
using BaseWindowPtr = boost::intrusive_ptr<CBaseWindow>;
using MouseButtons = CBaseWidget::MouseButtons;

luabind::Class<CBaseWindow> BaseWindowClass()
{
    return luabind::Class<CBaseWindow>("CBaseWindow")
        .Base<CBaseWidget>()
        .Constructor(+[](const WidgetId& id) { return new CBaseWindow(id); })
        // Runs a nested message loop inside the call; the window is held until it returns.
        .Method("DoModal", +[](CBaseWindow& w, BaseWindowPtr child) { return w.DoModal(child); }, luabind::Required{1})
        .Method("EndModal", &CBaseWindow::EndModal)
        .Method("AddChildWindow", +[](CBaseWindow& w, BaseWindowPtr child) { w.AddChildWindow(child); },
                luabind::Required{1})
        .Method("RemoveChildWindow", &CBaseWindow::RemoveChildWindow)
        .Method("GetAbsPos", &CBaseWindow::GetAbsPos)
        .Method("GetParentWindow", +[](CBaseWindow& w) { return w.GetParentWindow(); })
        .Method("GetChildWindow", +[](const CBaseWindow& w) -> const BaseWindowPtr { return w.GetChildWindow(); })
        .Method("GetChildWindow", +[](CBaseWindow& w) { return BaseWindowPtr(w.GetChildWindow()); })
        .Method("OnMouseMove", &CBaseWidget::OnMouseMove);
}

luabind::Class<CWindow> WindowClass()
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

} // namespace

void DeclareWindows(luabind::Namespace& gui)
{
    gui.Add(BaseWindowClass());
    gui.Add(luabind::DeclarePtrClass<CBaseWindow>("CBaseWindowPtrT"));
    gui.Add(WindowClass());
    gui.Add(luabind::DeclarePtrClass<CWindow>("CWindowPtrT"));
}

} // namespace qz::lua
