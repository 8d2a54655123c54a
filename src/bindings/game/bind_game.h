#pragma once

namespace qz::lua {
class CLua;
}

namespace game {

// Declares the game's script interface (namespace `game` and the global `__QEBindGame`) on the
// main Lua state, after the framework's.
void BindGameToLua(qz::lua::CLua& host);

} // namespace game
