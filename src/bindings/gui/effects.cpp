#include "bindings/gui/gui_groups.h"
#include "core/group_timer.h"
#include "gui/base_widget.h"
#include "gui/color_change_effect.h"
#include "gui/effect.h"
#include "gui/position_change_effect.h"
#include "misc/color.h"
#include "misc/vector.h"

namespace qz::lua {

namespace {

using graphics::Color;

luabind::Class<gui::CEffect> EffectClass()
{
    using gui::CEffect;
    return luabind::Class<CEffect>("CEffect")
        .Constructor(+[]() { return new CEffect; })
        .Method("InitWidget", &CEffect::InitWidget, luabind::Required{1})
        .Method("UpdateWidget", &CEffect::UpdateWidget, luabind::Required{1})
        .Method("SetDead", &CEffect::SetDead)
        .Method("IsDead", &CEffect::IsDead);
}

luabind::Class<gui::CPositionChangeEffect> PositionChangeEffectClass()
{
    using gui::CPositionChangeEffect;
    return luabind::Class<CPositionChangeEffect>("CPositionChangeEffect")
        .Base<gui::CEffect>()
        .Constructor(+[](const misc::Vector<float>& target, float duration, float delay, core::CGroupTimer* group) {
            return new CPositionChangeEffect(target, duration, delay, group);
        })
        .Method("InitWidget", &CPositionChangeEffect::InitWidget, luabind::Required{1})
        .Method("UpdateWidget", &CPositionChangeEffect::UpdateWidget, luabind::Required{1});
}

luabind::Class<gui::CColorChangeEffect> ColorChangeEffectClass()
{
    using gui::CColorChangeEffect;
    return luabind::Class<CColorChangeEffect>("CColorChangeEffect")
        .Base<gui::CEffect>()
        .Constructor(+[](const Color& target, float duration, float delay, core::CGroupTimer* group) {
            return new CColorChangeEffect(target, duration, delay, group);
        })
        .Method("InitWidget", &CColorChangeEffect::InitWidget, luabind::Required{1})
        .Method("UpdateWidget", &CColorChangeEffect::UpdateWidget, luabind::Required{1});
}

} // namespace

void DeclareEffects(luabind::Namespace& gui)
{
    gui.Add(EffectClass());
    gui.Add(luabind::DeclarePtrClass<gui::CEffect>("CEffectPtrT"));
    gui.Add(PositionChangeEffectClass());
    gui.Add(luabind::DeclarePtrClass<gui::CPositionChangeEffect>("CPositionChangeEffectPtrT"));
    gui.Add(ColorChangeEffectClass());
    gui.Add(luabind::DeclarePtrClass<gui::CColorChangeEffect>("CColorChangeEffectPtrT"));
}

} // namespace qz::lua
