// The smoke test of the whole script interface: every member bound in the main state as start-up
// declares it (framework, qz.gui, std, game, qe) and in a level state prepared as the sample
// prepares one (framework, qe, qzminigames, then __QEBindGame), called with bad arguments of every
// kind: each call gives a report or a defined result, never a crash, a raised error or a box.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "bindings/core/bind_qz.h"
#include "bindings/core/sweep_samples.h"
#include "bindings/game/bind_game.h"
#include "bindings/minigames/bind_minigames.h"
#include "bindings/qe/bind_qe.h"
#include "bindings/qe/sweep_samples.h"
#include "diag/log.h"
#include "diag/message.h"
#include "game/app.h"
#include "lua/lua.h"
#include "luabind/heap.h"
#include "luabind/registry_sweep.h"
#include "luabind/test_host.h"
#include "support/work_folder.h"

namespace {

// The deny-list: classes no declaration hands out and no script can make. (No declaration hands
// out the game's application object either; the test gives the states its own.)
const std::map<std::string, std::string> kExcluded = {
    {"qe.CObject", "no operation hands one out as such; image and clip objects derive from it"},
};

// A high-score entry to start from (the sweep's own calls change the table, which ends the
// iterators it would take one from) and the level state's ambience player.
const char* const kGameSamples = "if game.g_RecordTable then "
                                 "  game.g_RecordTable.Instance().Clear() "
                                 "  sweep_record = game.g_RecordTable.Instance().GetRecords().Get() "
                                 "end "
                                 "sweep_profile = game.g_ProfileManager.Instance().CreateProfile('Sweep', true) "
                                 "sweep_stats = sweep_profile.GetAchievementsStats()";

template <class Declare>
void SweepState(game::CApp& app, const char* name, Declare declare)
{
    kitfix::ReportingHost<qz::lua::CLua> host(name, false);
    declare(host);
    ASSERT_TRUE(host.reports.empty()) << name << ": " << host.reports.front();
    ASSERT_TRUE(host.SetGlobal("sweep_app", &app));
    kitfix::FrameworkSweepSamples samples(host);
    ASSERT_TRUE(samples.ready);
    ASSERT_EQ(samples.error, "");
    ASSERT_EQ(host.Run(kitfix::kQeSweepSamples), "");
    ASSERT_EQ(host.Run(kGameSamples), "");
    kitfix::SweepResult result = kitfix::RunRegistrySweep(host, kExcluded);
    EXPECT_GT(result.calls, 10000) << name;
    for (const std::string& f : result.failures) ADD_FAILURE() << name << ": " << f;
    samples.Close();
}

} // namespace

TEST(ScriptInterfaceSweep, MainAndLevelStatesGiveReportsOrDefinedResults)
{
    setenv("ALSOFT_DRIVERS", "null", 0);
    // The sweep also calls the box suppression off: without a display every box goes to the log.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // The Lua heap the game gives its states by default (game.xml's lua_memory): the two states'
    // declarations and the sweep's samples outgrow the kit's own 5 MiB default.
    qz::luabind::SetLuaHeapSize(20 * 1024 * 1024);
    qz::testing::WorkFolder folder("qz_interface_sweep_", "data");
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    qz::diag::message::Supress(true);
    std::filesystem::current_path(folder / "data");
    {
        game::CApp app;
        SweepState(app, "main", [](qz::lua::CLua& host) {
            qz::lua::BindQZ(host);
            game::BindGameToLua(host);
            qe::BindQuestEngineToLua(host);
        });
        SweepState(app, "qe_level", [](qz::lua::CLua& host) {
            qz::lua::BindQZ(host);
            qe::BindQuestEngineToLua(host);
            qzminigames::BindMiniGameToLua(host);
            game::__QEBindGame(host);
        });
    }
    qz::diag::message::Supress(false);
    qz::diag::CLog::Instance().Close();
}
