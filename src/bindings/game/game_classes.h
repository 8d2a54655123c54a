#pragma once
// The game's larger class declarations, each file of its own so the interface compiles in
// parallel; bind_game.cpp places them into the states.
#include "luabind/declare.h"

namespace game {

class CGameOptions;
class CProfile;
class CProfileAchievementsStats;
class CProfileManager;

// A singleton's table: `g_` plus the class's short name, holding `Instance`.
template <class F>
void AddSingletonTable(qz::luabind::Namespace& list, const char* name, F instance)
{
    qz::luabind::Namespace table(name);
    table.Function("Instance", instance);
    list.Add(std::move(table));
}

// Profiles, their manager and their statistics (every state with the game interface).
qz::luabind::Class<CProfileAchievementsStats> DeclareAchievementsStats();
qz::luabind::Class<CProfile> DeclareProfile();
qz::luabind::Class<CProfileManager> DeclareProfileManager();

// The options' full class, and the high-score table with its entries, iterator and singleton table
// (main state).
qz::luabind::Class<CGameOptions> DeclareGameOptions();
void DeclareRecords(qz::luabind::Namespace& gameList);

} // namespace game
