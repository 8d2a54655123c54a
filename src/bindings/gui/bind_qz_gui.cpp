#include "bindings/gui/bind_qz_gui.h"

#include <boost/intrusive_ptr.hpp>

#include "core/settings_group.h"
#include "graphics/image.h"
#include "graphics/renderer.h"
#include "gui/base_window.h"
#include "gui/image_widget.h"
#include "gui/label_widget.h"
#include "gui/lua_widget.h"
#include "gui/widget.h"
#include "gui/widget_manager.h"
#include "gui/window.h"
#include "luabind/declare.h"
#include "lua/lua.h"
#include "misc/ref_counted_obj.h"

namespace qz::lua {

namespace {

using gui::CBaseWidget;
using gui::CBaseWindow;
using gui::CWidget;
using gui::CWindow;
using gui::WidgetId;

// Only the direct children are searched.
boost::intrusive_ptr<CWidget> GetDirectWidget(CBaseWidget& w, const WidgetId& id)
{
    return w.GetWidget(id, false);
}

luabind::Class<gui::CImageWidget> DeclareImageWidget()
{
    using gui::CImageWidget;
    return luabind::Class<CImageWidget>("CImageWidget")
        .Base<CWidget>()
        .Constructor(+[](const WidgetId& image, const WidgetId& id, unsigned layer, int mask) {
            return new CImageWidget(image, id, int(layer), uint32_t(mask));
        })
        .Constructor(+[](const graphics::CImage& image, const WidgetId& id, unsigned layer, int mask) {
            return new CImageWidget(image, id, int(layer), uint32_t(mask));
        })
        .Constant("StretchMaximum", CImageWidget::StretchMaximum)
        .Constant("StretchProportional", CImageWidget::StretchProportional)
        .Constant("StretchOnlyDecrease", CImageWidget::StretchOnlyDecrease)
        .Constant("StretchNo", CImageWidget::StretchNo)
        .Method("SetImage", static_cast<void (CImageWidget::*)(const WidgetId&)>(&CImageWidget::SetImage))
        .Method("SetImage", static_cast<void (CImageWidget::*)(const graphics::CImage&)>(&CImageWidget::SetImage))
        .Method("GetImage", static_cast<const graphics::CImage& (CImageWidget::*)() const>(&CImageWidget::GetImage))
        .Method("GetImage", static_cast<graphics::CImage& (CImageWidget::*)()>(&CImageWidget::GetImage))
        .Method("SetStretchType", &CImageWidget::SetStretchType)
        .Method("GetStretchType", &CImageWidget::GetStretchType);
}

} // namespace

void BindQZGui(CLua& host)
{
    luabind::CurrentHost scope(host);
    host.EnsureTable("qz.gui");
    luabind::Namespace guiList("gui");
    guiList.Add(luabind::Class<CBaseWidget>("CBaseWidget")
                    .Base<misc::CRefCountedObj>()
                    .Method("GetId", &CBaseWidget::GetId)
                    .Method("GetWidget", +[](CBaseWidget& w, const WidgetId& id, bool recursive) {
                        return w.GetWidget(id, recursive);
                    })
                    .Method("GetWidget", &GetDirectWidget)
                    .Method("Load", +[](CBaseWidget& w, const core::CSettingsGroup& node,
                                        const core::CSettingsGroup& templates) { w.Load(node, templates); })
                    .Method("AddWidget", +[](CBaseWidget& w, const boost::intrusive_ptr<CWidget>& child) {
                        w.AddWidget(child);
                    })
                    .Method("RemoveWidget", +[](CBaseWidget& w, CWidget* child) { return w.RemoveWidget(child); })
                    .Method("RemoveWidget", +[](CBaseWidget& w, boost::intrusive_ptr<CWidget> child) {
                        return w.RemoveWidget(child);
                    })
                    .Method("UpdateLayout", &CBaseWidget::UpdateLayout)
                    .Method("UpdateLayoutOffsets", &CBaseWidget::UpdateLayoutOffsets));
    guiList.Add(luabind::DeclarePtrClass<CBaseWidget>("CBaseWidgetPtrT"));
    guiList.Add(luabind::Class<CWidget>("CWidget")
                    .Base<CBaseWidget>()
                    .Constructor(+[](const WidgetId& id, unsigned layer, int mask) {
                        return new CWidget(id, int(layer), uint32_t(mask));
                    }));
    guiList.Add(luabind::DeclarePtrClass<CWidget>("CWidgetPtrT"));
    guiList.Add(luabind::Class<gui::CLabelWidget>("CLabelWidget")
                    .Base<CWidget>()
                    .Constructor(+[]() { return new gui::CLabelWidget(); })
                    .Method("SetText", &gui::CLabelWidget::SetText));
    guiList.Add(luabind::Class<CBaseWindow>("CBaseWindow")
                    .Base<CBaseWidget>()
                    .Constructor(+[](const WidgetId& id) { return new CBaseWindow(id); })
                    .Method("DoModal", +[](CBaseWindow& w, boost::intrusive_ptr<CBaseWindow> child) {
                        return w.DoModal(child);
                    })
                    .Method("EndModal", &CBaseWindow::EndModal));
    guiList.Add(luabind::DeclarePtrClass<CBaseWindow>("CBaseWindowPtrT"));
    guiList.Add(luabind::Class<CWindow>("CWindow")
                    .Base<CBaseWindow>()
                    .Constructor(+[]() { return new CWindow; })
                    .Constructor(+[](const graphics::CImage& image, const WidgetId& id) {
                        return new CWindow(image, id);
                    })
                    // A key handler in Lua hands the keys it does not take to the window's routing
                    // (a modal child window among them).
                    .Method("SuperOnKeyDown", +[](CWindow& w, int key, int modifiers, int data, bool pass) {
                        return w.SuperOnKeyDown(key, modifiers, data, pass);
                    })
                    // Likewise a press handler, so that the window's widgets and its modal child
                    // window still get the presses.
                    .Method("SuperOnMouseDown", +[](CWindow& w, const misc::Vector<int>& pos, int button,
                                                    int modifiers, bool pass) {
                        return w.SuperOnMouseDown(pos, button, modifiers, pass);
                    }));
    guiList.Add(luabind::DeclarePtrClass<CWindow>("CWindowPtrT"));
    guiList.Add(DeclareImageWidget());
    guiList.Add(luabind::DeclarePtrClass<gui::CImageWidget>("CImageWidgetPtrT"));
    guiList.Add(luabind::Class<gui::CWidgetManager>("CWidgetManager"));
    // No pointer class: a script keeps a Lua widget in a CWidgetPtrT.
    guiList.Add(luabind::Class<gui::CLuaWidget>("CLuaWidget")
                    .Base<CWidget>()
                    .Constructor(+[](const WidgetId& id, unsigned layer, int mask) {
                        return new gui::CLuaWidget(id, int(layer), uint32_t(mask));
                    })
                    .Method("SetLua", &gui::CLuaWidget::SetLua)
                    .Method("SetOverloadTable", &gui::CLuaWidget::SetOverloadTable)
                    .Method("GetOverloadTable", &gui::CLuaWidget::GetOverloadTable)
                    .Method("BaseDoUpdate", &gui::CLuaWidget::BaseDoUpdate)
                    .Method("BaseDoDraw", &gui::CLuaWidget::BaseDoDraw));
    luabind::Namespace qzList("qz");
    qzList.Add(std::move(guiList));
    host.Insert(qzList);
}

} // namespace qz::lua
