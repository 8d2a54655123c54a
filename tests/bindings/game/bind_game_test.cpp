// The game's entry point declares `game.CApp` with its input states and the global that declares
// the game interface into another state.
#include <gtest/gtest.h>

#include "bindings/game/bind_game.h"
#include "lua/lua.h"
#include "luabind/test_host.h"

TEST(BindGameToLua, DeclaresTheApplicationStatesAndTheLevelHook)
{
    kitfix::ReportingHost<qz::lua::CLua> host("bindgame", false);
    game::BindGameToLua(host);
    EXPECT_EQ(host.Run("assert(game.CApp.StateNormal == 0 and game.CApp.StateRecord == 1 and "
                       "game.CApp.StatePlayback == 2) assert(type(__QEBindGame) == 'function')"),
              "");
    EXPECT_TRUE(host.reports.empty()) << host.reports.front();
}
