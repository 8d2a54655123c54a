#pragma once

namespace game {

// Register the game's four window effects in the window-effect registry under
// "show_window_effect", "hide_window_effect", "drop_window_effect" and "go_up_window_effect";
// true when the name was new (the first registration of a name wins).
bool RegisterWindowShowEffect();
bool RegisterWindowHideEffect();
bool RegisterDropEffect();
bool RegisterGoUpEffect();

} // namespace game
