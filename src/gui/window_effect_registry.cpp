/*
 * Hands out one shared map of window effect creators, built on first call.
 */
#include "gui/window_effect_registry.h"

namespace game {

qz::misc::CNamedCreatorMap& GetWindowEffectRegistry()
{
    static qz::misc::CNamedCreatorMap registry;
    return registry;
}

} // namespace game
