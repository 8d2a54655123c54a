// The "lua_memory" setting sizes the Lua heap that every state of the program shares. The heap is
// made once per process, when the first state opens, so each setting is tried in a process of its
// own: this test program again, running only the child case below in the game folder prepared by
// the parent.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "diag/message.h"
#include "game/app.h"
#include "lua/lua.h"
#include "luabind/heap.h"
#include "support/app_fixture.h"
#include "support/game_process.h"

namespace {

namespace fs = std::filesystem;
using qz::testing::AppFixture;
using qz::testing::LogMessages;
using qz::testing::ReadAll;

constexpr const char* kChildVariable = "QZ_LUA_MEMORY_CHILD";

// In the child: starts the application, then tells the heap's size and whether 24 MiB of strings
// fit into it (they cannot in 20 MiB, they can in 64 MiB).
TEST(LuaMemoryChild, StartsTheApplicationAndTellsTheHeap)
{
    if (!std::getenv(kChildVariable))
        GTEST_SKIP() << "run by LuaMemory.EachSettingSizesTheHeapOfItsProcess in a process of its own";
    qz::diag::message::Supress(true);
    {
        game::CApp app;
        ASSERT_TRUE(app.Init());
        qz::lua::CLua probe("probe", false);
        const bool fits = probe.Run(std::string("strings = {} for i = 1, 24 do "
                                                "strings[i] = string.rep(string.char(64 + i), 1024 * 1024) end"));
        std::ofstream("heap.txt") << qz::luabind::SharedLuaHeap().Capacity() << (fits ? " fits" : " refused");
    }
}

class LuaMemory : public AppFixture {};

TEST_F(LuaMemory, EachSettingSizesTheHeapOfItsProcess)
{
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const struct {
        const char* setting; // the attribute of game.xml, or none
        const char* heap;
        bool warned;
    } cases[] = {
        {"", "20971520 refused", false},
        {"lua_memory=\"64\"", "67108864 fits", false},
        {"lua_memory=\"20\"", "20971520 refused", false},
        {"lua_memory=\"0\"", "20971520 refused", true},
        {"lua_memory=\"5000\"", "20971520 refused", true},
    };
    for (const auto& c : cases) {
        fs::remove(root / "game" / "heap.txt");
        fs::remove(LogPath());
        std::ofstream(root / "game" / "game.xml")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<settings debug=\"0\" company=\"QZ Tests\" "
               "product=\"App Test\" version=\"203\" "
            << c.setting << "/>\n";
        qz::testing::GameLaunch launch;
        launch.executable = self;
        launch.arguments = {"--gtest_filter=LuaMemoryChild.*"};
        launch.workingFolder = root / "game";
        launch.environment = {{kChildVariable, "1"}};
        launch.output = root / "child.txt";
        qz::testing::GameProcess child(launch);
        EXPECT_EQ(child.Wait(), 0) << c.setting << "\n" << ReadAll(root / "child.txt");
        EXPECT_EQ(ReadAll(root / "game" / "heap.txt"), c.heap) << c.setting;
        bool warned = false;
        for (const std::string& line : LogMessages(LogPath()))
            warned = warned || line.find("MiB out of range, using 20") != std::string::npos;
        EXPECT_EQ(warned, c.warned) << c.setting;
    }
}

} // namespace
