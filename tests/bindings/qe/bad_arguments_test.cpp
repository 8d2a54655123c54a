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

TEST(BindQeSweep, BadArgumentsGiveReportsOrDefinedResults)
{
    setenv("ALSOFT_DRIVERS", "null", 0);
    qz::testing::WorkFolder folder("qz_bindqe_sweep_");
    qz::diag::message::Supress(true);
    const std::map<std::string, std::string> excluded = {
        {"qe.CObject", "no operation hands one out as such; image and clip objects derive from it"},
        {"qe.CAreaPoint", "made only from a qz.misc.FloatVector, which this host lacks"},
        {"qe.CSceneGroup.ConstGroupChildIteratorT", "handed out only by a const group"},
        {"qe.CArea.ConstPointIteratorT", "handed out only by a const area"},
        {"qe.CScene.ConstObjectIteratorT", "handed out only by a const scene"},
        {"qe.CQuest.LevelIteratorT", "handed out by the quest's level list"},
        {"qe.CQuest.ConstLevelIteratorT", "handed out only by a const quest"},
        {"qe.CLevel.SceneIteratorT", "handed out by the level's scene list"},
        {"qe.CLevel.ConstSceneIteratorT", "handed out only by a const level"}};
    {
        kitfix::ReportingHost<qz::lua::CLua> bare("sweep_qe", false);
        qe::BindQuestEngineToLua(bare);
        qzminigames::BindMiniGameToLua(bare);
        // Values of the classes nothing constructs, reached as the engine hands them out.
        ASSERT_EQ(bare.Run("local o = qe.CBaseSceneObjectPtrT(qe.CImageObject())\n"
                           "local s = qe.CSceneObjectPtrT(qe.CImageObject())\n"
                           "samples = {o, s, o.get(), s.get(), qe.CObjectsBox().GetObject(0)}\n"
                           "local b = qe.CObjectsBox(); b.InsertObject(o, nil)\n"
                           "samples[6] = b.GetObject(0).InventState.get()\n"
                           "samples[7] = qe.FindObjectInventCondition(o)\n"
                           "local g = qe.CSceneGroup(); g.InsertChild(o, nil); samples[8] = g.GetChilds()\n"
                           "local sc = qe.CScene(); sc.InsertObject(o, nil); samples[9] = sc.GetObjects()\n"
                           "samples[10] = qe.CArea().GetPoints()\n"),
                  "");
        kitfix::SweepResult result = kitfix::RunRegistrySweep(bare, excluded);
        EXPECT_GT(result.calls, 500);
        for (const std::string& f : result.failures) ADD_FAILURE() << "qe alone: " << f;
    }
    qz::diag::message::Supress(false);
}
