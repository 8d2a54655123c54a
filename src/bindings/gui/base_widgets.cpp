/*
 * Exposes the base widget classes to Lua: CBaseWidget, with child lookup, loading, adding and
 * removing children, layout and child iteration, and CWidget as a constructible class based on it.
 * Each builder returns a chained class description. DeclareBaseWidgets adds each description to
 * the gui namespace with a pointer class per type, then puts the two child-list iterator classes
 * in a namespace named CBaseWidget. GetWidget, RemoveWidget and GetWidgets are each registered
 * twice under one script name, with different parameters or constness.
 */
#include <boost/intrusive_ptr.hpp>

#include "bindings/gui/gui_groups.h"
#include "core/settings_group.h"
#include "gui/base_widget.h"
#include "gui/widget.h"
#include "misc/generic_iterator.h"
#include "misc/ref_counted_obj.h"

namespace qz::lua {

namespace {

using gui::CBaseWidget;
using gui::CWidget;
using gui::WidgetId;
using WidgetIterator = misc::CGenericIterator<CBaseWidget::WidgetList>;
using ConstWidgetIterator = misc::CConstGenericIterator<CBaseWidget::WidgetList>;

// Only the direct children are searched.
boost::intrusive_ptr<CWidget> GetDirectWidget(CBaseWidget& w, const WidgetId& id)
{
    // This is the one-argument form registered beside the two-argument GetWidget; it passes the
    // recursive flag as false.
    return w.GetWidget(id, false);
}

luabind::Class<CBaseWidget> BaseWidgetClass()
{
    return luabind::Class<CBaseWidget>("CBaseWidget")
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
            // This form takes the child as a counted reference; the form above takes a raw
            // pointer.
            return w.RemoveWidget(child);
        })
        .Method("UpdateLayout", &CBaseWidget::UpdateLayout)
        .Method("UpdateLayoutOffsets", &CBaseWidget::UpdateLayoutOffsets)
        .Method("GetWidgets", static_cast<WidgetIterator (CBaseWidget::*)()>(&CBaseWidget::GetWidgets))
        .Method("GetWidgets", static_cast<ConstWidgetIterator (CBaseWidget::*)() const>(&CBaseWidget::GetWidgets));
}

luabind::Class<CWidget> WidgetClass()
{
    return luabind::Class<CWidget>("CWidget")
        .Base<CBaseWidget>()
        .Constructor(+[](const WidgetId& id, unsigned layer, int mask) {
            // Scripts pass layer as unsigned and mask as int; the casts turn them into the int
            // layer and uint32_t mask the constructor takes, so a mask of -1 keeps all its bits as
            // 0xFFFFFFFF.
            return new CWidget(id, int(layer), uint32_t(mask));
        });
}

} // namespace

void DeclareBaseWidgets(luabind::Namespace& gui)
{
    gui.Add(BaseWidgetClass());
    // CBaseWidget goes in before CWidget, whose description names it as Base.
    gui.Add(luabind::DeclarePtrClass<CBaseWidget>("CBaseWidgetPtrT"));
    gui.Add(WidgetClass());
    gui.Add(luabind::DeclarePtrClass<CWidget>("CWidgetPtrT"));
    // The child list's iterators live in the class table of CBaseWidget.
    luabind::Namespace nested("CBaseWidget");
    nested.Add(luabind::DeclareGenericIteratorClass<WidgetIterator>("WidgetIteratorT"));
    nested.Add(luabind::DeclareGenericIteratorClass<ConstWidgetIterator>("ConstWidgetIteratorT"));
    // The nested namespace is moved into gui here, so the iterator classes have to be added to it
    // before this line.
    gui.Add(std::move(nested));
}

} // namespace qz::lua
