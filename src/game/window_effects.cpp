/*
 * Registers the game's window effects by name in the window-effect registry, and offers scripts
 * two helpers that add an effect to any widget. Each registered factory builds a fresh effect
 * object on every request.
 */
#include "game/window_effects.h"

#include <boost/intrusive_ptr.hpp>

#include "diag/log.h"
#include "game/color_change_effect.h"
#include "game/simple_scene_effect.h"
#include "game/up_down_effects.h"
#include "game/window_show_hide_effect.h"
#include "gui/base_widget.h"
#include "gui/window_effect_registry.h"

namespace game {

namespace {

template <class Effect>
bool RegisterEffect(const char16_t* name)
{
    // The lambda captures nothing, so each call of the registered factory allocates a new Effect
    // held by an intrusive pointer.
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

void AddEffectToWidget(qz::gui::CBaseWidget* widget, float time, const qz::misc::Vector<float>& position,
                       const qz::misc::Vector<float>& beginScale, const qz::misc::Vector<float>& endScale)
{
    // A null widget only logs an error; no effect is created.
    if (!widget) {
        qz::diag::CLog::Instance().Write("game", qz::diag::LogError, "AddEffectToWidget: no widget");
        return;
    }
    widget->AddEffect(boost::intrusive_ptr<qz::gui::CEffect>(new CSimpleSceneEffect(time, position, beginScale, endScale)));
}

void AddRemoveEffectToWidget(qz::gui::CBaseWidget* widget, float delay)
{
    if (!widget) {
        qz::diag::CLog::Instance().Write("game", qz::diag::LogError, "AddRemoveEffectToWidget: no widget");
        return;
    }
    widget->AddEffect(boost::intrusive_ptr<qz::gui::CEffect>(new CRemoveWidgetEffect(delay)));
}

} // namespace game
