// The game's per-frame hook runs the scripts' threads, then the quest engine's effects, once each
// per frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <lua.hpp>

#include "lua/lua.h"
#include "qe/base_effect.h"
#include "qe/effects_list.h"
#include "qe/lua_thread_manager.h"
#include "support/app_fixture.h"

namespace {

using qz::testing::AppFixture;
using qz::testing::FramesApp;

// Both the effect and the Lua function "note" append to this journal, so its order shows the order
// in which the frame hook ran them. It is cleared at the start because it is a global shared
// across runs.
std::vector<std::string> g_Journal;

class JournalEffect : public qe::CBaseEffect {
public:
    bool Update() override
    {
        g_Journal.push_back("effects");
        return true;
    }
};

TEST_F(AppFixture, ThreadsRunBeforeTheEffectsOncePerFrame)
{
    g_Journal.clear();
    FramesApp app;
    // The expected journal below holds three thread/effect pairs, one for each frame the app runs
    // before this stop.
    app.stopAt = 3;
    ASSERT_TRUE(app.Init());
    qz::lua::CLua level("qe_level", false);
    lua_register(level.GetLuaState(), "note", [](lua_State*) {
        g_Journal.push_back("threads");
        return 0;
    });
    ASSERT_TRUE(level.Run(std::string("function ManageThreads() note() end")));
    // The level's ManageThreads calls note, so each frame's thread step adds "threads" once.
    qe::g_LuaThreadManager::Instance().SetLua(level);
    qe::g_EffectsList::Instance().AddEffect(new JournalEffect);
    app.Run();
    EXPECT_EQ(g_Journal, (std::vector<std::string>{"threads", "effects", "threads", "effects", "threads", "effects"}));
    // Both managers are process-wide singletons, so this effect and this level are removed here
    // and cannot run in later tests.
    qe::g_EffectsList::Instance().Clear();
    qe::g_LuaThreadManager::Instance().Clear();
    app.DoShutdown();
}

} // namespace
