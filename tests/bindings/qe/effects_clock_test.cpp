// Alpha effects driven from Lua on a clock the test turns: the object's transparency follows the
// effect's timer group, the effect leaves the game's list when its time is over, and an effect
// whose group a script destroyed ends at once instead of reading the freed group.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "bindings/core/bind_qz.h"
#include "bindings/qe/bind_qe.h"
#include "core/time_manager.h"
#include "lua/lua.h"
#include "luabind/test_host.h"

namespace {

double g_Now = 0;
// The time manager takes its clock when it is first used.
const bool g_ClockSet = (qz::core::CTimeManager::SetInstanceClock([] { return g_Now; }), true);

class EffectsOnTheClock : public ::testing::Test {
protected:
    EffectsOnTheClock()
    {
        qz::lua::BindQZ(host);
        qe::BindQuestEngineToLua(host);
        host.SetGlobal("time_manager", &qz::core::CTimeManager::Instance());
        // The manager's first frames settle its start; effects begin after them.
        Step(100);
        Step(100);
        EXPECT_EQ(host.Run("list = qe.g_EffectsList.Instance() list.Clear()"
                           "object = qe.CBaseSceneObjectPtrT(qe.CImageObject())"),
                  "");
    }
    ~EffectsOnTheClock() override { host.Run("list.Clear()"); }

    static void Step(double ms)
    {
        g_Now += ms;
        qz::core::CTimeManager::Instance().Update();
    }
    // Updates the game's list and gives the object's transparency.
    std::string UpdateAndCheck(float want)
    {
        char chunk[160];
        std::snprintf(chunk, sizeof chunk,
                      "list.Update() local t = object.GetTransparency()"
                      "assert(math.abs(t - (%g)) < 1e-4, 'transparency ' .. t)",
                      double(want));
        return host.Run(chunk);
    }

    kitfix::ReportingHost<qz::lua::CLua> host{"qe_effects_clock", false};
};

TEST_F(EffectsOnTheClock, FadesFollowTheClockAndEndedEffectsLeaveTheList)
{
    struct Moment {
        double step;
        float transparency;
    };
    const struct {
        const char* effect;
        Moment moments[4];
    } cases[] = {
        {"qe.CAlphaEffect(object, false, false, 400, nil)", {{0, 1.0f}, {100, 0.75f}, {300, 0.0f}, {1, -1.0f}}},
        {"qe.CAlphaEffectPtrT(qe.CAlphaEffect(object, true, false, 400, nil))",
         {{0, 0.0f}, {200, 0.5f}, {200, 1.0f}, {1, -1.0f}}},
        {"qe.CAlphaEffect(object, true, true, 400, nil)", {{0, 1.0f}, {200, 1.0f}, {200, 1.0f}, {1, -1.0f}}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(host.Run(("list.AddEffect(" + std::string(c.effect) + ")").c_str()), "") << c.effect;
        for (const Moment& m : c.moments) {
            Step(m.step);
            EXPECT_EQ(UpdateAndCheck(m.transparency), "") << c.effect << " after " << m.step;
        }
        // Out of the list: a transparency set now stays.
        ASSERT_EQ(host.Run("object.SetTransparency(0.3)"), "");
        Step(50);
        EXPECT_EQ(UpdateAndCheck(0.3f), "") << c.effect;
    }
    EXPECT_TRUE(host.reports.empty()) << host.reports.front();
}

TEST_F(EffectsOnTheClock, AGroupsSpeedAndPauseReachTheFadeAndItsDestructionEndsIt)
{
    ASSERT_EQ(host.Run("group = time_manager.AttachGroupTimer('fade_case', nil) group.SetK(2)"
                       "list.AddEffect(qe.CAlphaEffect(object, true, false, 400, group))"),
              "");
    Step(0);
    EXPECT_EQ(UpdateAndCheck(0.0f), "");
    Step(100);
    EXPECT_EQ(UpdateAndCheck(0.5f), "") << "twice as fast";
    ASSERT_EQ(host.Run("group.Pause(true)"), "");
    Step(100);
    EXPECT_EQ(UpdateAndCheck(0.5f), "") << "paused";
    ASSERT_EQ(host.Run("group.Destroy()"), "");
    Step(10);
    EXPECT_EQ(UpdateAndCheck(-1.0f), "") << "the group is gone: the fade ends";
    ASSERT_EQ(host.Run("object.SetTransparency(0.3)"), "");
    EXPECT_EQ(UpdateAndCheck(0.3f), "") << "and leaves the list";
    EXPECT_TRUE(host.reports.empty()) << host.reports.front();
}

} // namespace
