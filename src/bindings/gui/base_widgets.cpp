#include <boost/intrusive_ptr.hpp>

#include "bindings/gui/gui_groups.h"
#include "core/settings_group.h"
#include "graphics/renderer.h"
#include "gui/base_widget.h"
#include "gui/effect.h"
#include "gui/widget.h"
#include "misc/float_matrix.h"
#include "misc/generic_iterator.h"
#include "misc/poly.h"
#include "misc/ref_counted_obj.h"
#include "misc/vector.h"

namespace qz::lua {

namespace {

using gui::CBaseWidget;
using gui::CWidget;
using gui::WidgetId;
using IntVector = misc::Vector<int>;
using WidgetPtr = boost::intrusive_ptr<CWidget>;
using MouseButtons = CBaseWidget::MouseButtons;
using WidgetIterator = misc::CGenericIterator<CBaseWidget::WidgetList>;
using ConstWidgetIterator = misc::CConstGenericIterator<CBaseWidget::WidgetList>;

// Only the direct children are searched.
WidgetPtr GetDirectWidget(CBaseWidget& w, const WidgetId& id)
{
    return w.GetWidget(id, false);
}
WidgetPtr GetDirectWidgetConst(const CBaseWidget& w, const WidgetId& id)
{
    return w.GetWidget(id, false);
}

luabind::Class<CBaseWidget> BaseWidgetClass()
{
    return luabind::Class<CBaseWidget>("CBaseWidget")
        .Base<misc::CRefCountedObj>()
        .Constant("FlagHidden", CBaseWidget::FlagHidden)
        .Constant("FlagDisabled", CBaseWidget::FlagDisabled)
        .Constant("FlagClipDraw", CBaseWidget::FlagClipDraw)
        .Constant("FlagDead", CBaseWidget::FlagDead)
        .Constant("FlagDrawFloatRect", CBaseWidget::FlagDrawFloatRect)
        .Constant("LeftButton", CBaseWidget::LeftButton)
        .Constant("RightButton", CBaseWidget::RightButton)
        .Constant("MiddleButton", CBaseWidget::MiddleButton)
        .Constant("ShiftPressed", CBaseWidget::ShiftPressed)
        .Constant("ControlPressed", CBaseWidget::ControlPressed)
        .Constant("AltPressed", CBaseWidget::AltPressed)
        .Method("UpdateLayout", &CBaseWidget::UpdateLayout)
        .Method("UpdateLayoutOffsets", &CBaseWidget::UpdateLayoutOffsets)
        .Method("Update", &CBaseWidget::Update)
        // Drawing changes nothing a script sees; a const view may draw.
        .Method("Draw", +[](const CBaseWidget& w, graphics::CRenderer* r) { const_cast<CBaseWidget&>(w).Draw(r); })
        .Method("SetOffset", &CBaseWidget::SetOffset)
        .Method("GetOffset", &CBaseWidget::GetOffset)
        .Method("SetSize", &CBaseWidget::SetSize)
        .Method("GetSize", &CBaseWidget::GetSize)
        .Method("GetPreferredSize", &CBaseWidget::GetPreferredSize)
        .Method("SetInsets", &CBaseWidget::SetInsets)
        .Method("GetInsets", &CBaseWidget::GetInsets)
        .Method("SetRotation", &CBaseWidget::SetRotation)
        .Method("GetRotation", &CBaseWidget::GetRotation)
        .Method("GetPoly", &CBaseWidget::GetPoly)
        .Method("SetColor", &CBaseWidget::SetColor)
        .Method("GetColor", &CBaseWidget::GetColor)
        .Method("SetChildFocused", &CBaseWidget::SetChildFocused)
        // A widget or effect to add must be given: nil or an empty pointer matches nothing.
        .Method("AddWidget", +[](CBaseWidget& w, const WidgetPtr& child) { w.AddWidget(child); }, luabind::Required{1})
        .Method("RemoveWidget", +[](CBaseWidget& w, CWidget* child) { return w.RemoveWidget(child); })
        .Method("RemoveWidget", +[](CBaseWidget& w, WidgetPtr child) { return w.RemoveWidget(child); })
        .Method("RemoveAllWidgets", &CBaseWidget::RemoveAllWidgets)
        .Method("GetWidget", +[](CBaseWidget& w, const WidgetId& id, bool recursive) {
            return w.GetWidget(id, recursive);
        })
        .Method("GetWidget", +[](const CBaseWidget& w, const WidgetId& id, bool recursive) -> const WidgetPtr {
            return w.GetWidget(id, recursive);
        })
        .Method("GetWidget", &GetDirectWidget)
        .Method("GetWidget", &GetDirectWidgetConst)
        .Method("GetWidgets", static_cast<WidgetIterator (CBaseWidget::*)()>(&CBaseWidget::GetWidgets))
        .Method("GetWidgets", static_cast<ConstWidgetIterator (CBaseWidget::*)() const>(&CBaseWidget::GetWidgets))
        .Method("LayChildWidgetInFront", &CBaseWidget::LayChildWidgetInFront, luabind::Required{1, 2})
        .Method("AddEffect", &CBaseWidget::AddEffect, luabind::Required{1})
        .Method("RemoveAllEffects", &CBaseWidget::RemoveAllEffects)
        .Method("GetId", &CBaseWidget::GetId)
        .Method("GetFlags", +[](const CBaseWidget& w) { return int(w.GetFlags()); })
        .Method("AddFlags", +[](CBaseWidget& w, int flags) { w.AddFlags(uint32_t(flags)); })
        .Method("RemFlags", +[](CBaseWidget& w, int flags) { w.RemFlags(uint32_t(flags)); })
        .Method("SetFlags", +[](CBaseWidget& w, int flags) { w.SetFlags(uint32_t(flags)); })
        .Method("AdaptPos", &CBaseWidget::AdaptPos)
        .Method("OnChildAction", &CBaseWidget::OnChildAction)
        .Method("Load", &CBaseWidget::Load)
        .Method("OnMouseDown", +[](CBaseWidget& w, const IntVector& p, MouseButtons b, int modifiers, bool pass) {
            return w.OnMouseDown(p, b, modifiers, pass);
        })
        .Method("OnMouseUp", +[](CBaseWidget& w, const IntVector& p, MouseButtons b, int modifiers, bool pass) {
            return w.OnMouseUp(p, b, modifiers, pass);
        })
        .Method("AddToolTip", &CBaseWidget::AddToolTip);
}

luabind::Class<CWidget> WidgetClass()
{
    return luabind::Class<CWidget>("CWidget")
        .Base<CBaseWidget>()
        .Constant("BroadcastOnChar", CWidget::BroadcastOnChar)
        .Constant("BroadcastOnKeyDown", CWidget::BroadcastOnKeyDown)
        .Constant("BroadcastOnKeyUp", CWidget::BroadcastOnKeyUp)
        .Constant("BroadcastOnMouseMove", CWidget::BroadcastOnMouseMove)
        .Constant("BroadcastOnMouseDrag", CWidget::BroadcastOnMouseDrag)
        .Constant("BroadcastOnMouseDown", CWidget::BroadcastOnMouseDown)
        .Constant("BroadcastOnMouseUp", CWidget::BroadcastOnMouseUp)
        .Constant("BroadcastOnDoubleClick", CWidget::BroadcastOnDoubleClick)
        .Constant("BroadcastOnMouseWheel", CWidget::BroadcastOnMouseWheel)
        .Constant("AnchorLeft", CWidget::AnchorLeft)
        .Constant("AnchorRight", CWidget::AnchorRight)
        .Constant("AnchorTop", CWidget::AnchorTop)
        .Constant("AnchorBottom", CWidget::AnchorBottom)
        .Constant("LayerTop", CWidget::LayerTop)
        .Constant("LayerAlwaysOnTop", CWidget::LayerAlwaysOnTop)
        .Constructor(+[](const WidgetId& id, unsigned layer, int mask) {
            return new CWidget(id, int(layer), uint32_t(mask));
        })
        .Method("SetAnchors", +[](CWidget& w, int anchors) { w.SetAnchors(uint32_t(anchors)); })
        .Method("GetAnchors", +[](const CWidget& w) { return int(w.GetAnchors()); })
        .Method("GetBroadcastMask", +[](const CWidget& w) { return int(w.GetBroadcastMask()); })
        .Method("GetChildrenBroadcastMask", +[](const CWidget& w) { return int(w.GetChildrenBroadcastMask()); })
        .Method("GetLayer", +[](const CWidget& w) { return unsigned(w.GetLayer()); })
        .Method("IsFocused", &CWidget::IsFocused)
        .Method("LayInFront", &CWidget::LayInFront, luabind::Required{1})
        .Method("SetLayer", +[](CWidget& w, unsigned layer) { w.SetLayer(int(layer)); })
        .Method("GetAbsPos", &CWidget::GetAbsPos)
        .Method("GetParentWidget", static_cast<CBaseWidget* (CWidget::*)()>(&CWidget::GetParentWidget))
        .Method("GetParentWidget", static_cast<const CBaseWidget* (CWidget::*)() const>(&CWidget::GetParentWidget));
}

} // namespace

void DeclareBaseWidgets(luabind::Namespace& gui)
{
    gui.Add(BaseWidgetClass());
    gui.Add(luabind::DeclarePtrClass<CBaseWidget>("CBaseWidgetPtrT"));
    gui.Add(WidgetClass());
    gui.Add(luabind::DeclarePtrClass<CWidget>("CWidgetPtrT"));
    // The child list's iterators live in the class table of CBaseWidget.
    luabind::Namespace nested("CBaseWidget");
    nested.Add(luabind::DeclareGenericIteratorClass<WidgetIterator>("WidgetIteratorT"));
    nested.Add(luabind::DeclareGenericIteratorClass<ConstWidgetIterator>("ConstWidgetIteratorT"));
    gui.Add(std::move(nested));
}

} // namespace qz::lua
