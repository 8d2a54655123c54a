// Every member the game's declarations bind, on the main state and on a level state, called with
// bad arguments of every kind: each call gives a report or a defined result, never a crash or a
// raised error.
#include <gtest/gtest.h>

#include <cstdlib>

#include "bindings/game/bind_game.h"
#include "diag/message.h"
#include "lua/lua.h"
#include "luabind/registry_sweep.h"
#include "luabind/test_host.h"
#include "support/work_folder.h"

TEST(BindGameSweep, BadArgumentsGiveReportsOrDefinedResults)
{
    setenv("ALSOFT_DRIVERS", "null", 0);
    qz::testing::WorkFolder folder("qz_bindgame_sweep_");
    qz::diag::message::Supress(true);
    const std::map<std::string, std::string> excluded = {{"game.CApp", "made only by the entry function"}};
    {
        kitfix::ReportingHost<qz::lua::CLua> main("sweep_main", false);
        game::BindGameToLua(main);
        // A high-score entry to start from: the sweep's own calls change the table, which ends
        // the iterators it would take one from.
        ASSERT_EQ(main.Run("game.g_RecordTable.Instance().Clear() "
                           "sweep_samples = {game.g_RecordTable.Instance().GetRecords().Get()}"),
                  "");
        kitfix::SweepResult result = kitfix::RunRegistrySweep(main, excluded);
        EXPECT_GT(result.calls, 100);
        for (const std::string& f : result.failures) ADD_FAILURE() << "main: " << f;
    }
    {
        kitfix::ReportingHost<qz::lua::CLua> level("sweep_level", false);
        game::__QEBindGame(level);
        kitfix::SweepResult result = kitfix::RunRegistrySweep(level, excluded);
        EXPECT_GT(result.calls, 100);
        for (const std::string& f : result.failures) ADD_FAILURE() << "level: " << f;
    }
    qz::diag::message::Supress(false);
}
