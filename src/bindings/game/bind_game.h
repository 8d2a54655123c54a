#pragma once

namespace qz::lua {
class CLua;
}

namespace game {

// Declares the game's script interface (namespace `game` and the global `__QEBindGame`) on the
// main Lua state, after the framework's.
void BindGameToLua(qz::lua::CLua& host);

// What the global `__QEBindGame` runs: declares the game interface into another Lua state (a
// level's): the part both states share and what only a level needs, the ambience player and the
// bordered clip. Null does nothing.
void QEBindGame(qz::lua::CLua* other);

} // namespace game
