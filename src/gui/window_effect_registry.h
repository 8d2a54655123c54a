#pragma once
#include "gui/named_creator_map.h"

namespace game {

// The show and hide effects of windows by name, created on first use; the game registers its
// effects at start-up. It lives with the GUI, whose windows create the effects.
qz::misc::CNamedCreatorMap& GetWindowEffectRegistry();

} // namespace game
