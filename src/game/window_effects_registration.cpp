#include "game/window_effects.h"

namespace {

// The game's window effects join the registry before the program starts; each result is kept
// for its own sake only.
const bool g_ShowRegistered = game::RegisterWindowShowEffect();
const bool g_HideRegistered = game::RegisterWindowHideEffect();
const bool g_DropRegistered = game::RegisterDropEffect();
const bool g_GoUpRegistered = game::RegisterGoUpEffect();

} // namespace
