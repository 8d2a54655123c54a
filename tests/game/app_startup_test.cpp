// The game application's start-up, traced: its "app" lines in order, the start scripts' calls,
// and what the settings decide (Lua memory, design size, saves, debug mode); then its hooks.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "game/app.h"
#include "game/profile_manager.h"
#include "qe/quest_data.h"
#include "graphics/renderer.h"
#include "diag/message.h"
#include "misc/messages.h"
#include "support/app_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace qz::platform;
using qz::testing::AppFixture;
using qz::testing::KeepStreams;
using qz::testing::LogMessages;
using qz::testing::ReadAll;

// Fixture whose helpers write the game folder's files under root before a CApp is built; each
// helper overwrites its file, so a loop may change them between cases, and Trace and StartupLines
// read back what a run left.
class AppStartupTest : public AppFixture {
protected:
    // game.xml with these attributes besides the application's own.
    void Settings(const std::string& attributes)
    {
        // The company and product written here are the two names Saves() builds its folder from,
        // data/<company>/<product>/saves; the given attributes go before the closing "/>", so an
        // empty string leaves just the three fixed ones.
        std::ofstream(root / "game" / "game.xml")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<settings company=\"QZ Tests\" product=\"App Test\" "
               "version=\"203\" "
            << attributes << "/>\n";
    }
    // withInit decides whether init.lua exists at all, disableSaves what its ShoudDisableSaves
    // returns, and withInitFunction whether main.lua defines Init; main.lua always defines
    // quest.OnClose, which returns true.
    void Scripts(bool withInit, bool disableSaves, bool withInitFunction = true)
    {
        fs::create_directories(root / "game" / "scripts");
        // The helper reopens trace.txt in append mode and closes it on each call, so the lines
        // stay in call order and are on disk when Trace() reads root/game/trace.txt, where the
        // relative name resolves in these runs.
        const std::string trace = "local function trace(t) local f = io.open('trace.txt', 'a') f:write(t, '\\n') "
                                  "f:close() end\n";
        if (withInit)
            std::ofstream(root / "game" / "scripts" / "init.lua")
                << trace << "function ShoudDisableSaves() trace('ShoudDisableSaves') return "
                << (disableSaves ? "true" : "false") << " end\n";
        std::ofstream(root / "game" / "scripts" / "main.lua")
            << trace << (withInitFunction ? "function Init(app) trace('Init') end\n" : "")
            << "quest = {} function quest.OnClose() trace('quest.OnClose') return true end\n";
    }
    // Written at properties/constants.xml, the first file Init loads in kStartup; the defaults go
    // between the Constants tags, so an empty string gives an empty element.
    void Constants(const std::string& defaults)
    {
        fs::create_directories(root / "game" / "properties");
        std::ofstream(root / "game" / "properties" / "constants.xml")
            << "<?xml version=\"1.0\"?><Constants>" << defaults << "</Constants>";
    }
    std::string Trace() const { return ReadAll(root / "game" / "trace.txt"); }
    fs::path Saves() const { return root / "data" / "QZ Tests" / "App Test" / "saves"; }
    // The log's start-up lines and the lines naming the saves, in order.
    std::vector<std::string> StartupLines() const
    {
        std::vector<std::string> out;
        for (const std::string& l : LogMessages(LogPath()))
            if (l.rfind("CApp::Init()", 0) == 0 || l.find("options.xml yet") != std::string::npos ||
                l.rfind("CallLuaFunction", 0) == 0)
                out.push_back(l.find("options.xml yet") != std::string::npos ? "(options read)" : l);
        return out;
    }
};

// Expected StartupLines for a run with saves on: the four settings files, the Lua binding, the
// options marker, main.lua, then three "done" lines; the disabled-saves test erases only the
// marker.
const std::vector<std::string> kStartup = {
    "CApp::Init(): GetSettings().LoadXml(L\"properties/constants.xml\");",
    "CApp::Init(): GetSettings().LoadXml(L\"properties/effects.xml\");",
    "CApp::Init(): GetSettings().LoadXml(L\"properties/guitemplates.xml\");",
    "CApp::Init(): GetSettings().LoadXml(L\"properties/gui.xml\");",
    "CApp::Init(): Bind lua",
    "CApp::Init(): done",
    "(options read)",
    "CApp::Init(): load script main.lua and run it",
    "CApp::Init(): done",
    "CApp::Init(): done"};

TEST_F(AppStartupTest, RunsItsStepsInOrderWithOrWithoutTheStartScript)
{
    // Each pass removes the trace and releases the quest data first, so what is checked was made
    // by this pass's Init.
    for (bool withInit : {false, true}) {
        fs::remove(root / "game" / "trace.txt");
        Scripts(withInit, false);
        qe::g_QuestData::Instance().Release();
        {
            game::CApp app;
            ASSERT_TRUE(app.Init());
            EXPECT_FALSE(app.SavesDisabled());
            EXPECT_NE(qe::g_QuestData::Instance().GetData(), nullptr) << "the quest data is loaded at the end";
            app.OnClose();
        }
        EXPECT_EQ(StartupLines(), kStartup);
        // ShoudDisableSaves appears only when init.lua exists, and always before Init, so the
        // start script runs ahead of main.lua; quest.OnClose comes from app.OnClose.
        EXPECT_EQ(Trace(), std::string(withInit ? "ShoudDisableSaves\n" : "") + "Init\nquest.OnClose\n");
        EXPECT_EQ(game::g_ProfileManager::Instance().GetSavesFolder(), Saves().u16string());
        // Closing and removing the log lets the next pass's StartupLines see only its own
        // start-up.
        qz::diag::CLog::Instance().Close();
        fs::remove(LogPath());
    }
}

TEST_F(AppStartupTest, DisabledSavesLeaveOptionsProfilesAndTheCloseScriptOut)
{
    Scripts(true, true);
    // An empty folder set beforehand shows, after Init, that start-up with saves disabled sets no
    // saves folder, while the directory itself is still made, as checked below.
    game::g_ProfileManager::Instance().SetSavesFolder(u"");
    qe::g_QuestData::Instance().Release();
    {
        game::CApp app;
        ASSERT_TRUE(app.Init());
        EXPECT_TRUE(app.SavesDisabled());
        EXPECT_EQ(qe::g_QuestData::Instance().GetData(), nullptr) << "no quest data without saves";
        // With no options read, the renderer stays windowed at a width of 1024.
        EXPECT_FALSE(app.GetRenderer()->IsFullscreen());
        EXPECT_EQ(app.GetRenderer()->GetWidth(), 1024u);
        app.OnClose();
    }
    std::vector<std::string> expected = kStartup;
    // kStartup holds "(options read)" exactly once, so this erases that one entry: with saves off,
    // options.xml is not read.
    expected.erase(std::find(expected.begin(), expected.end(), "(options read)"));
    EXPECT_EQ(StartupLines(), expected);
    // There is no "quest.OnClose" line although OnClose is called: the close script is left out as
    // well.
    EXPECT_EQ(Trace(), "ShoudDisableSaves\nInit\n");
    EXPECT_TRUE(fs::is_directory(Saves()));
    EXPECT_EQ(game::g_ProfileManager::Instance().GetSavesFolder(), u"");
}

// (The Lua heap's size is fixed once the process's first state is open, so the "lua_memory"
// setting is checked in processes of its own: lua_memory_test.cpp.)
TEST_F(AppStartupTest, DefaultOptionsGiveTheDesignSize)
{
    // Each row's defaults go into constants.xml, and the expected size is the source resolution:
    // 1024 by 768 with nothing given, 800 by 600 when both options are given, and 1024 by 768
    // again for a zero width and a negative height.
    const struct {
        const char* settings;
        const char* defaults;
        int width, height;
    } cases[] = {
        {"", "", 1024, 768},
        {"", "<default_options><option id=\"screen_width\" value=\"800\"/>"
             "<option id=\"screen_height\" value=\"600\"/></default_options>",
         800, 600},
        {"", "<default_options><option id=\"screen_width\" value=\"0\"/><option id=\"screen_height\" value=\"-5\"/>"
             "</default_options>",
         1024, 768},
    };
    for (const auto& c : cases) {
        // debug="0" for every row; the settings column is empty in each.
        Settings(std::string("debug=\"0\" ") + c.settings);
        Constants(c.defaults);
        game::CApp app;
        ASSERT_TRUE(app.Init());
        EXPECT_EQ(app.GetRenderer()->GetSourceResolution().x, c.width) << c.defaults;
        EXPECT_EQ(app.GetRenderer()->GetSourceResolution().y, c.height) << c.defaults;
    }
}

TEST_F(AppStartupTest, DebugModeReadsTheReplayWordsAndRedirectsTheStreams)
{
    // "record " and 88 letters make a command line of 95 characters.
    const std::string tooLong = "record " + std::string(88, 'x');
    // Debug 1 leaves the command line unread and the streams in place; debug 2 redirects them and
    // reads the words: "record" without a file stays normal, "record run.rec" records, playback is
    // found after a leading program word, and the 95-character line stays normal.
    const struct {
        int debug;
        const char* commandLine;
        game::CApp::InputState state;
        bool streams;
    } cases[] = {
        {1, "record run.rec", game::CApp::StateNormal, false},
        {2, "record", game::CApp::StateNormal, true},
        {2, "record run.rec", game::CApp::StateRecord, true},
        {2, "qzgame playback run.rec", game::CApp::StatePlayback, true},
        {2, tooLong.c_str(), game::CApp::StateNormal, true},
    };
    for (const auto& c : cases) {
        // One KeepStreams per case, scoped to the iteration, because every debug-2 Init redirects
        // the streams again.
        KeepStreams streams;
        fs::remove(root / "game" / "dq4_stdout.txt");
        Settings("debug=\"" + std::to_string(c.debug) + "\"");
        {
            game::CApp app(c.commandLine);
            ASSERT_TRUE(app.Init());
            EXPECT_EQ(app.GetState(), c.state) << c.commandLine;
            EXPECT_EQ(fs::exists(root / "game" / "dq4_stdout.txt"), c.streams) << c.commandLine;
            if (c.state == game::CApp::StateRecord) app.StartRecord(""); // nothing to save at the end
        }
    }
    qz::diag::message::Supress(false);
}

TEST_F(AppStartupTest, AMissingInitIsReportedAndStartUpCompletes)
{
    Scripts(false, false, false);
    {
        game::CApp app;
        ASSERT_TRUE(app.Init());
    }
    const std::vector<std::string> lines = StartupLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "CallLuaFunction: error - can't find function Init."), lines.end())
        << ReadAll(LogPath());
    EXPECT_EQ(lines.back(), "CApp::Init(): done");
}

TEST_F(AppStartupTest, AMissingMainScriptIsAWarningAndStartUpCompletes)
{
    {
        game::CApp app;
        ASSERT_TRUE(app.Init());
    }
    const std::string log = ReadAll(LogPath());
    EXPECT_NE(log.find("[app][2]: \"scripts/main.lua\" not found"), std::string::npos) << log;
    EXPECT_EQ(StartupLines().back(), "CApp::Init(): done");
}

// Page Up and Down move the debug frame limit by 5 within 5 to 60 and re-apply it on every press.
TEST_F(AppStartupTest, DebugKeysMoveTheFrameLimitWithinItsBounds)
{
    // The debug setting is what makes Page Up and Down act; the frames counter is reset before and
    // after, so this test neither inherits a limit nor leaves one behind.
    Settings("debug=\"2\"");
    KeepStreams streams;
    game::ResetFramesCounterForTest();
    game::CApp app;
    ASSERT_TRUE(app.Init());
    auto* shell = qz::core::CStandaloneApplicationWindows::Instance();
    // Sends a key-down through the shell's window procedure, as a real press would arrive, and
    // returns the limit after it.
    auto press = [&](WPARAM key) {
        shell->WindowProc(shell->GetHWND(), WM_KEYDOWN, key, 0);
        return app.GetFrameLimit();
    };
    // The limit starts at 60, so Page Up stays at the upper bound.
    EXPECT_EQ(press(VK_PRIOR), 60);
    // Eleven presses walk 55, 50 and so on down to 5.
    for (int expected = 55; expected >= 5; expected -= 5) EXPECT_EQ(press(VK_NEXT), expected);
    EXPECT_EQ(press(VK_NEXT), 5);
    app.LimitFPS(30);
    EXPECT_EQ(press(VK_NEXT), 5) << "each press applies the debug limit again";
    EXPECT_EQ(press(VK_PRIOR), 10);
    game::ResetFramesCounterForTest();
}

} // namespace

#include "lua/lua.h"

namespace {

// Activation reaches the level state's "game.OnActivate" only while that state exists; F9 writes
// the particle workload in the temporary folder.
TEST_F(AppStartupTest, ActivationReachesTheLevelStateAndF9WritesTheParticleWorkload)
{
    Settings("debug=\"2\"");
    KeepStreams streams;
    // TMPDIR points at root so that F9's workload file lands in root, where the last check looks;
    // the third argument 1 overwrites any value already set.
    setenv("TMPDIR", root.c_str(), 1);
    {
        game::CApp app;
        ASSERT_TRUE(app.Init());
        // No "qe_level" state exists yet, so nothing reaches a script here.
        app.OnActivate(false); // no level state: nothing to call
        {
            // The state lives only in this block; its game.OnActivate appends tostring of its
            // argument to activate.txt.
            qz::lua::CLua level("qe_level", false);
            level.Run("game = {} function game.OnActivate(a) local f = io.open('activate.txt', 'a') "
                      "f:write(tostring(a), '\\n') f:close() end");
            app.OnActivate(false);
            app.OnActivate(true);
        }
        // The state is gone by now, so this true is not written: the file ends up with only the
        // "false" and "true" from the two calls inside the block.
        app.OnActivate(true);
        auto* shell = qz::core::CStandaloneApplicationWindows::Instance();
        shell->WindowProc(shell->GetHWND(), WM_KEYDOWN, VK_F9, 0);
    }
    // TMPDIR is unset only after the app's block, so the F9 handling and the app's end both see
    // the temporary folder.
    unsetenv("TMPDIR");
    EXPECT_EQ(ReadAll(root / "game" / "activate.txt"), "false\ntrue\n");
    EXPECT_TRUE(fs::exists(root / "qz_particles_workload_stat.txt"));
}

} // namespace
