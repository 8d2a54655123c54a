#include "game/window_effects.h"

#include <boost/intrusive_ptr.hpp>

#include "game/up_down_effects.h"
#include "game/window_show_hide_effect.h"
#include "gui/window_effect_registry.h"

namespace game {

namespace {

template <class Effect>
bool RegisterEffect(const char16_t* name)
{
    return GetWindowEffectRegistry().Register(name, [] { return boost::intrusive_ptr<qz::gui::CEffect>(new Effect); });
}

} // namespace

bool RegisterWindowShowEffect()
{
    return RegisterEffect<CWindowShowEffect>(u"show_window_effect");
}

bool RegisterWindowHideEffect()
{
    return RegisterEffect<CWindowHideEffect>(u"hide_window_effect");
}

bool RegisterDropEffect()
{
    return RegisterEffect<CDropEffect>(u"drop_window_effect");
}

bool RegisterGoUpEffect()
{
    return RegisterEffect<CGoUpEffect>(u"go_up_window_effect");
}

} // namespace game
