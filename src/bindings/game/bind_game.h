#pragma once

namespace qz::lua {
class CLua;
}

namespace game {

// Declares the game's script interface on the main Lua state, after the framework's: first the
// global `__QEBindGame`, then the common part, the options, the records and the main state's
// helpers.
void BindGameToLua(qz::lua::CLua& host);

// The part every state with the game interface gets: profiles, statistics, the quest list, the
// application's input states, music tracks and three free functions. Runs inside its caller's
// declaration.
void BindGameCommon(qz::lua::CLua& host);

// The global `__QEBindGame` of the main state: declares the common part into another state (a
// level's) plus what only such a state has: the formatter, the option shortcuts, the two widget
// effects, the ambience player and the bordered clip.
void __QEBindGame(qz::lua::CLua& other);

} // namespace game
