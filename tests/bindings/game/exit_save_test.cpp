// The save at exit (the close script "quest.OnClose") when the Lua heap is full: a heap full of
// garbage is collected and the script tried once more, so the list and the options are written;
// when the second try fails too, the log names each file that was not written.
#include <gtest/gtest.h>

#include <fstream>

#include "bindings/core/bind_qz.h"
#include "bindings/game/bind_game.h"
#include "game/app.h"
#include "game/save_failure.h"
#include "lua/lua.h"
#include "support/app_fixture.h"

namespace {

namespace fs = std::filesystem;
using qz::testing::AppFixture;
using qz::testing::ReadAll;

class ExitSaveTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        game::ResetSaveFailureReportsForTest();
        game::SetScriptInterface([](qz::lua::CLua& host) {
            qz::lua::BindQZ(host);
            game::BindGameToLua(host);
        });
        fs::create_directories(root / "game" / "scripts");
        // The sample's close script: both files saved on the way out.
        std::ofstream(root / "game" / "scripts" / "main.lua")
            << "function Init(app) end\n"
               "quest = {}\n"
               "function quest.OnClose()\n"
               "  local options = game.g_GameOptions.Instance()\n"
               "  options.UpdateLocalSettings()\n"
               "  options.Save()\n"
               "  game.g_ProfileManager.Instance().Save()\n"
               "  return true\n"
               "end\n";
    }
    void TearDown() override
    {
        game::SetScriptInterface(nullptr);
        AppFixture::TearDown();
    }
    fs::path Saves() const { return root / "data" / "QZ Tests" / "App Test" / "saves"; }

    // Fills the shared heap with chained strings, large then ever smaller, until it refuses even
    // small ones: garbage that nothing collects (the collector is stopped).
    static void FillHeapWithGarbage(qz::lua::CLua& lua)
    {
        // The chunk itself ends in the memory error once no room is left even for its next step.
        lua.Run(std::string("collectgarbage('stop') local box = {false} ") +
                "for _, n in ipairs({4000, 400, 40, 1}) do "
                "pcall(function() while true do box[1] = {box[1], string.rep('x', n) .. n} end end) end");
    }
};

// A close script that needs more than the whole heap fails again after the collection.
TEST_F(ExitSaveTest, AHeapTooSmallForTheCloseScriptSaysWhichFilesWereNotWritten)
{
    std::ofstream(root / "game" / "scripts" / "main.lua")
        << "function Init(app) end\n"
           "quest = {}\n"
           "function quest.OnClose()\n"
           "  local huge = string.rep('x', 64 * 1024 * 1024)\n"
           "  game.g_GameOptions.Instance().Save()\n"
           "  game.g_ProfileManager.Instance().Save()\n"
           "  return true\n"
           "end\n";
    {
        game::CApp app;
        ASSERT_TRUE(app.Init());
        app.OnClose();
    }
    const std::string log = ReadAll(LogPath());
    EXPECT_EQ(qz::testing::CountOccurrences(log, "ran out of Lua memory; collecting garbage and trying again"), 1) << log;
    for (const char* file : {"saves.xml", "options.xml"}) {
        const std::string line = "The Lua heap is full: " + (Saves() / file).string() + " was not written at exit";
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
        EXPECT_FALSE(fs::exists(Saves() / file)) << file;
    }
}

TEST_F(ExitSaveTest, AHeapFullOfGarbageIsCollectedAndTheFilesAreWritten)
{
    {
        game::CApp app;
        ASSERT_TRUE(app.Init());
        FillHeapWithGarbage(*app.GetMainLua());
        app.OnClose();
        app.GetMainLua()->Run(std::string("collectgarbage('restart')"));
    }
    const std::string log = ReadAll(LogPath());
    EXPECT_NE(log.find("quest.OnClose ran out of Lua memory; collecting garbage and trying again"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("was not written at exit"), std::string::npos) << log;
    EXPECT_TRUE(fs::exists(Saves() / "saves.xml"));
    EXPECT_TRUE(fs::exists(Saves() / "saves.xml.crc"));
    EXPECT_TRUE(fs::exists(Saves() / "options.xml"));
}

} // namespace
