// Every member the quest engine's declaration binds, called with bad arguments of every kind:
// each call gives a report or a defined result, never a crash or a raised error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "bindings/minigames/bind_minigames.h"
#include "bindings/qe/bind_qe.h"
#include "diag/message.h"
#include "lua/lua.h"
#include "luabind/registry_sweep.h"
#include "luabind/test_host.h"
#include "support/work_folder.h"
#include "sweep_samples.h"

TEST(BindQeSweep, BadArgumentsGiveReportsOrDefinedResults)
{
    setenv("ALSOFT_DRIVERS", "null", 0);
    qz::testing::WorkFolder folder("qz_bindqe_sweep_");
    qz::diag::message::Supress(true);
    const std::map<std::string, std::string> excluded = {
        {"qe.CObject", "no operation hands one out as such; image and clip objects derive from it"},
        {"qe.CAreaPoint", "made only from a qz.misc.FloatVector, which this host lacks"}};
    {
        kitfix::ReportingHost<qz::lua::CLua> bare("sweep_qe", false);
        qe::BindQuestEngineToLua(bare);
        qzminigames::BindMiniGameToLua(bare);
        ASSERT_EQ(bare.Run(kitfix::kQeSweepSamples), "");
        kitfix::SweepResult result = kitfix::RunRegistrySweep(bare, excluded);
        EXPECT_GT(result.calls, 500);
        for (const std::string& f : result.failures) ADD_FAILURE() << "qe alone: " << f;
    }
    qz::diag::message::Supress(false);
}
