/*
 * Drives the whole application shell in headless runs: the main loop through FramesApp and its
 * frame hooks, window messages sent through the standalone shell's window procedure, SDL events
 * pushed onto the queue, and the files start-up reads under the fixture's root. Each test builds
 * its own app: construction reads game.xml, Init opens the window and runs the start scripts, and
 * Run turns frames until a stop condition. Results are read back from the log through LogMessages,
 * from files the Lua scripts write, or from singletons such as the frame limiter, profile manager,
 * cursor and playback. These singletons outlive an app, so tests that change one put it back
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "core/frame_limiter.h"
#include "diag/log.h"
#include "game/app.h"
#include "game/load_window.h"
#include "platforms/sdl/display_modes.h"
#include <SDL2/SDL.h>

#include "gui/base_window.h"
#include "gui/cursor.h"
#include "misc/messages.h"
#include "platforms/sdl/single_instance.h"
#include "platforms/sdl/standalone_application_windows.h"
#include "support/app_fixture.h"
#include "support/work_folder.h"

namespace {

namespace fs = std::filesystem;
using qz::testing::AppFixture;
using qz::testing::FramesApp;
using qz::testing::LogMessages;
using qz::testing::ModalApp;
using qz::testing::ReadAll;
using qz::testing::Contains;
using namespace qz::platform;
using qz::core::CStandaloneApplicationWindows;

// With no stopAt set here, Run returns after five frames; the loading window is the main window
// while they run, and it reports that it has loaded.
TEST_F(AppFixture, RunsFramesHeadlessAndLogsStartAndShutdownOnce)
{
    {
        FramesApp app;
        EXPECT_EQ(app.GetWindowTitle(), u"App Test 2.3");
        ASSERT_TRUE(app.Init());
        EXPECT_EQ(app.GetFrameLimit(), 60);
        EXPECT_TRUE(qz::core::CFrameLimiter::Instance().IsRunning());
        boost::intrusive_ptr<game::CLoadWindow> loading(new game::CLoadWindow(false));
        app.SetMainWindow(loading);
        app.Run();
        EXPECT_EQ(app.frames, 5);
        EXPECT_TRUE(loading->HasLoaded());
        EXPECT_EQ(app.GetAppState(), qz::core::CApplication::StateRunning);
        // The second DoShutdown adds nothing: the log holds a single "shutdown..." and the frame
        // limiter's thread has stopped.
        app.DoShutdown();
        app.DoShutdown();
        EXPECT_FALSE(qz::core::CFrameLimiter::Instance().IsRunning()) << "no thread may outlive the shutdown";
    }
    const auto lines = LogMessages(LogPath());
    const std::vector<std::string> expected = {"log created",          "app created",         "app init...",
                                               "app init complete...", "change screen mode...", "screen mode changed",
                                               "change screen mode complete", "loading...", "loading complete",
                                               "shutdown...",          "shutdown complete...", "app destroyed"};
    // at advances only when a line equals the next expected one, so other lines may come in
    // between, but all twelve must appear in this order for at to reach the end.
    size_t at = 0;
    for (const std::string& line : lines)
        if (at < expected.size() && line == expected[at])
            ++at;
    EXPECT_EQ(at, expected.size()) << ReadAll(LogPath());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "shutdown..."), 1);
    // Both data folders are made with no group or other permission bits set.
    for (const fs::path& folder : {root / "data" / "QZ Tests", root / "data" / "QZ Tests" / "App Test"})
        EXPECT_EQ(fs::status(folder).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

TEST_F(AppFixture, ScriptShutdownEndsTheLoopToo)
{
    FramesApp app;
    // useShutdown with stopAt 3 ends the run through the shutdown request in frame 3; afterwards
    // the native window is gone.
    app.useShutdown = true;
    app.stopAt = 3;
    ASSERT_TRUE(app.Init());
    app.Run();
    EXPECT_EQ(app.frames, 3);
    EXPECT_TRUE(app.IsShutDown());
    EXPECT_EQ(app.GetSystemIntegration()->GetNativeWindow(), nullptr);
}

TEST_F(AppFixture, SecondInstanceIsRefusedAndTheFirstComesToTheFront)
{
    bool refused = false;
    {
        FramesApp app;
        // stopAt 6 leaves frames after the hook at frame 2, in which the first instance handles
        // the second's request and logs it.
        app.stopAt = 6;
        ASSERT_TRUE(app.Init());
        app.atFrame2 = [&](FramesApp&) {
            // A second lock on the same name in this process fails while the app holds the first.
            CSingleInstance second;
            refused = !second.Acquire("App Test");
            EXPECT_TRUE(CSingleInstance::IsHeldElsewhere("App Test"));
        };
        app.Run();
    }
    EXPECT_TRUE(refused);
    EXPECT_TRUE(Contains(LogMessages(LogPath()), "another instance started: showing this one")) << ReadAll(LogPath());
    // The lock went with the first instance.
    CSingleInstance next;
    EXPECT_TRUE(next.Acquire("App Test"));
}

TEST_F(AppFixture, MissingGameXmlLeavesDefaults)
{
    // Without game.xml the constructor keeps its defaults: no settings, an empty product name, and
    // a title made of a space and "0.0".
    fs::remove(root / "game" / "game.xml");
    game::CApp app;
    EXPECT_FALSE(app.HasGameSettings());
    EXPECT_TRUE(app.GetProductName().empty());
    EXPECT_EQ(app.GetWindowTitle(), u" 0.0");
}

TEST_F(AppFixture, ProductNamesCannotLeaveTheDataFolder)
{
    // The company ".." and the product "../../escape" would climb out of data if they were joined
    // as they are.
    std::ofstream(root / "game" / "game.xml")
        << "<?xml version=\"1.0\"?>\n<settings company=\"..\" product=\"../../escape\"/>\n";
    game::CApp app;
    const std::string folder = (root / "data").string();
    const std::u16string data = app.GetAppDataFolder();
    // rfind(folder, 0) == 0 holds when the data folder starts with root/data; the loop then checks
    // that no path component is "..".
    EXPECT_EQ(std::string(data.begin(), data.end()).rfind(folder, 0), 0u);
    for (const fs::path& part : fs::path(std::string(data.begin(), data.end())))
        EXPECT_NE(part, "..");
}

// Each time the message 0x8001 arrives, this records the shell's nesting depth and sends the same
// message again from inside the handler, at most 300 times, so the recursion runs into the shell's
// own cap.
class NestingApp : public game::CApp {
public:
    int sends = 0;
    int deepest = 0;
    int32_t OnSystemEvent() override
    {
        auto* shell = CStandaloneApplicationWindows::Instance();
        if (shell->GetCurrentMessage().message == 0x8001 && sends < 300) {
            deepest = std::max(deepest, shell->GetNestingDepth());
            ++sends;
            shell->SendMessage(shell->GetHWND(), 0x8001, 0, 0);
        }
        return game::CApp::OnSystemEvent();
    }
};

TEST_F(AppFixture, WindowProcedureRefusesNestingDeeperThan256)
{
    NestingApp app;
    ASSERT_TRUE(app.Init());
    auto* shell = CStandaloneApplicationWindows::Instance();
    // The first send arrives at depth 1, and each handled level sends once more. Levels 1 to 256
    // each count one send; the send to level 257 takes default handling without reaching
    // OnSystemEvent, which ends the chain. So deepest and sends are both 256, and the depth
    // unwinds to 0.
    shell->SendMessage(shell->GetHWND(), 0x8001, 0, 0);
    EXPECT_EQ(app.deepest, 256);
    EXPECT_EQ(app.sends, 256);
    EXPECT_EQ(shell->GetNestingDepth(), 0);
    const std::string log = ReadAll(LogPath());
    EXPECT_NE(log.find("window message 0x8001 nested too deep (256), default handling"), std::string::npos);
}

TEST_F(AppFixture, WindowMessagesDriveActivationAndClose)
{
    game::CApp app;
    ASSERT_TRUE(app.Init());
    auto* shell = CStandaloneApplicationWindows::Instance();
    const HWND w = shell->GetHWND();
    // A minimised size makes the app inactive and pauses media; a restored size with the 1024 by
    // 768 lparam undoes both; WM_ACTIVATEAPP's wParam of 0 or 1 then switches activity on its own.
    shell->SendMessage(w, WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_FALSE(app.IsActive());
    EXPECT_TRUE(app.IsMediaPaused());
    shell->SendMessage(w, WM_SIZE, SIZE_RESTORED, MakeLParam(1024, 768));
    EXPECT_TRUE(app.IsActive());
    EXPECT_FALSE(app.IsMediaPaused());
    shell->SendMessage(w, WM_ACTIVATEAPP, 0, 0);
    EXPECT_FALSE(app.IsActive());
    shell->SendMessage(w, WM_ACTIVATEAPP, 1, 0);
    EXPECT_TRUE(app.IsActive());
    // Alt+F4 reaches WM_CLOSE through the default handling; WM_CLOSE stops the loop.
    shell->SendMessage(w, WM_SYSKEYDOWN, VK_F4, LPARAM(0x203E0001));
    EXPECT_TRUE(shell->IsStopped());
}

TEST_F(AppFixture, FullScreenRequestsUseTheInjectedModeList)
{
    const DisplayMode desktop{1600, 900, true};
    // The injected list replaces the platform's modes: four entries, the last with its flag false,
    // and 1600 by 900 as the desktop.
    qz::platform::SetDisplayModesForTest({{1600, 900, true}, {800, 600, true}, {1024, 768, true}, {1280, 1024, false}},
                                         &desktop);
    game::CApp app;
    ASSERT_TRUE(app.Init());
    EXPECT_EQ(app.GetAvailableResolutions().size(), 4u);

    // A size found in the list is taken as asked.
    app.ChangeScreenMode(true, true, 768, 1024);
    EXPECT_TRUE(app.IsFullScreen());
    EXPECT_TRUE(app.IsScreenModeCurrent(768, 1024, true));

    // 640 by 480 is not in the list, and the request ends on the 1280 by 1024 entry.
    app.ChangeScreenMode(true, true, 640, 480);
    EXPECT_TRUE(app.IsScreenModeCurrent(1280, 1024, false));

    app.ChangeScreenMode(true, true, 0, 0);
    EXPECT_TRUE(app.IsScreenModeCurrent(1600, 900, true)) << "a zero size asks for the desktop";

    // An empty list is never read past its end: the desktop size is used.
    app.SetAvailableResolutionsForTest({});
    app.ChangeScreenMode(true, false, 640, 480);
    EXPECT_TRUE(app.IsScreenModeCurrent(1600, 900, true));

    // With the first argument false the app leaves full screen.
    app.ChangeScreenMode(false, true, 800, 600);
    EXPECT_FALSE(app.IsFullScreen());
}

} // namespace

namespace {

// Counts OnClose calls, so the test can show that two stop requests close the app only once.
class CloseCountingApp : public FramesApp {
public:
    int closes = 0;
    void OnClose() override
    {
        ++closes;
        FramesApp::OnClose();
    }
};

TEST_F(AppFixture, WindowCloseAndQuitRequestStopOnce)
{
    CloseCountingApp app;
    // stopAt 1000 is far off, so only the pushed events can end the run.
    app.stopAt = 1000;
    ASSERT_TRUE(app.Init());
    // In frame 2 a window-close event for the app's own window and a quit request are both queued;
    // the run ends after frame 2 with a single OnClose between them.
    app.atFrame2 = [](FramesApp&) {
        SDL_Event close{};
        close.type = SDL_WINDOWEVENT;
        close.window.event = SDL_WINDOWEVENT_CLOSE;
        // The windowID is that of the shell's native window, so the close event is addressed to
        // the app's window.
        close.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(CStandaloneApplicationWindows::Instance()->GetNativeWindow()));
        SDL_PushEvent(&close);
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    };
    app.Run();
    EXPECT_EQ(app.frames, 2);
    EXPECT_EQ(app.closes, 1);
}

TEST_F(AppFixture, ModalWindowRunsANestedLoopThatEndsAfterOneMoreFrame)
{
    ModalApp app;
    app.stopAt = 1000;
    ASSERT_TRUE(app.Init());
    boost::intrusive_ptr<qz::gui::CBaseWindow> main(new qz::gui::CBaseWindow);
    app.SetMainWindow(main);
    // DoModal runs a nested loop inside frame 2 and returns the dialog's result, 7 in this run;
    // dialog is cleared once it returns, and Stop then ends the outer loop.
    app.atFrame2 = [&](FramesApp&) {
        app.dialog = new qz::gui::CBaseWindow;
        app.result = main->DoModal(app.dialog);
        app.dialog = nullptr;
        app.Stop();
    };
    app.Run();
    EXPECT_EQ(app.result, 7);
    EXPECT_EQ(app.framesAfterEnd, 1) << "a nested loop ended from a message runs one more update and draw";
    // The dialog is no longer a child of the main window once DoModal has returned.
    EXPECT_EQ(main->GetChildWindow(), nullptr);
}

} // namespace

namespace {

TEST_F(AppFixture, StartScriptsDecideOnSavesAndInitialise)
{
    fs::create_directories(root / "game" / "scripts");
    // init.lua's ShoudDisableSaves returns true, which disables saves; main.lua's Init writes
    // init_ran.txt into root/game, the folder the check reads.
    std::ofstream(root / "game" / "scripts" / "init.lua") << "function ShoudDisableSaves() return true end\n";
    std::ofstream(root / "game" / "scripts" / "main.lua")
        << "function Init() local f = io.open('init_ran.txt', 'w') f:write('yes') f:close() end\n";
    game::CApp app;
    ASSERT_TRUE(app.Init());
    EXPECT_TRUE(app.SavesDisabled());
    EXPECT_EQ(ReadAll(root / "game" / "init_ran.txt"), "yes");
    EXPECT_TRUE(qz::gui::CCursor::Instance().IsCustomCursorsEnabled()) << "the game draws its own cursor sprites";
    // The cursor is a singleton that outlives the app, so its state is put back for later tests.
    qz::gui::CCursor::Instance().Reset();
}

} // namespace

#include "replay/playback.h"

namespace {

TEST_F(AppFixture, CtrlAltPTogglesPlaybackAndStopsWithoutEvents)
{
    game::CApp app;
    ASSERT_TRUE(app.Init());
    auto* shell = CStandaloneApplicationWindows::Instance();
    // Pushes an SDL key-down with the given scancode and key symbol; Ctrl and Alt are pushed
    // first, then P.
    auto key = [&](SDL_Scancode sc, SDL_Keycode sym) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = sc;
        e.key.keysym.sym = sym;
        SDL_PushEvent(&e);
    };
    key(SDL_SCANCODE_LCTRL, SDLK_LCTRL);
    key(SDL_SCANCODE_LALT, SDLK_LALT);
    key(SDL_SCANCODE_P, SDLK_p);
    MSG msg;
    LRESULT last = 0;
    // PeekMessage turns each queued event into a MSG until the queue is empty; last keeps the
    // window procedure's result for the final message, the P key-down, and 1 there comes with
    // playback switching on.
    while (shell->PeekMessage(msg))
        last = shell->WindowProc(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    EXPECT_EQ(msg.message, WM_KEYDOWN);
    EXPECT_EQ(msg.wParam, WPARAM('P'));
    EXPECT_EQ(last, 1);
    EXPECT_TRUE(qz::replay::CPlayback::Instance().IsPlaying());
    app.Update(); // no "replay" file: nothing to play, so it stops
    EXPECT_FALSE(qz::replay::CPlayback::Instance().IsPlaying());
}

} // namespace

#include "lua/lua.h"

namespace {

// The script interface is the program's to install: Init declares what is installed on its host
// "main" before the start scripts run, and nothing when none is.
TEST_F(AppFixture, InitDeclaresTheInstalledScriptInterfaceBeforeTheStartScripts)
{
    fs::create_directories(root / "game" / "scripts");
    // ShoudDisableSaves returns true only if something set the global Declared to "main" before
    // init.lua ran.
    std::ofstream(root / "game" / "scripts" / "init.lua") << "function ShoudDisableSaves() return Declared == 'main' end\n";
    {
        game::CApp app;
        ASSERT_TRUE(app.Init());
        EXPECT_FALSE(app.SavesDisabled()) << "nothing installed, nothing declared";
    }
    // The installed interface runs a line on its host that sets Declared to the host's id; the
    // second app's Init runs it on "main" before init.lua, so saves are disabled.
    game::SetScriptInterface([](qz::lua::CLua& host) { host.Run("Declared = '" + host.GetId() + "'"); });
    {
        game::CApp app;
        ASSERT_TRUE(app.Init());
        EXPECT_TRUE(app.SavesDisabled());
    }
    // Removed again, since the installed interface is kept beyond the app.
    game::SetScriptInterface(nullptr);
}

// The game adds the quest's dump to the application's resource loaders: written after every other.
TEST_F(AppFixture, TheQuestDumpIsWrittenLast)
{
    // The app is only constructed: the loaders are already in place before Init.
    game::CApp app;
    const std::vector<qz::core::ResourceLoader>& loaders = app.GetResourceLoaders().GetLoaders();
    ASSERT_FALSE(loaders.empty());
    const qz::core::ResourceLoader& quest = loaders.back();
    EXPECT_STREQ(quest.name, "quest");
    EXPECT_EQ(quest.load, nullptr);
    ASSERT_NE(quest.saveDump, nullptr);
    // Every other loader that writes a dump has a lower dumpOrder than the quest's, so the quest's
    // dump is written last.
    for (const qz::core::ResourceLoader& l : loaders) {
        if (&l != &quest && l.saveDump) {
            EXPECT_LT(l.dumpOrder, quest.dumpOrder) << l.name;
        }
    }
}

} // namespace

#include "game/game_options.h"
#include "game/profile_manager.h"
#include "gui/edit_widget.h"
#include "misc/compression.h"

namespace {

// With saves on, start-up reads options.xml and the profile list from the saves folder; the
// stored current profile selects its options. With saves off, neither is read.
TEST_F(AppFixture, StartUpReadsTheOptionsAndTheProfilesUnlessSavesAreDisabled)
{
    const fs::path saves = root / "data" / "QZ Tests" / "App Test" / "saves";
    fs::create_directories(saves);
    // Two profiles, with "p" stored as the current one; its guid "gp" is the key options.xml uses
    // for its options.
    const std::string list = "<?xml version=\"1.0\"?><Profiles current_profile_name=\"p\"><profile name=\"q\" "
                             "guid=\"gq\"/><profile name=\"p\" guid=\"gp\"/></Profiles>";
    // Binary mode keeps the bytes on disk exactly those the CRC is computed over; the CRC file
    // holds the value as decimal text of a signed 32-bit number.
    std::ofstream(saves / "saves.xml", std::ios::binary) << list;
    std::ofstream(saves / "saves.xml.crc") << int32_t(qz::misc::CalcBufferCRC(list.data(), list.size()));
    std::ofstream(saves / "options.xml") << "<?xml version=\"1.0\"?><Options><Profiles_Options><profile_options "
                                            "guid=\"gp\"><option id=\"sound_volume\" value=\"33\"/>"
                                            "</profile_options></Profiles_Options></Options>";
    // Set to 1 beforehand, so the false after Init shows that start-up sets the edit widget's key
    // option and its refused characters.
    qz::gui::CEditWidget::SetKeyOption(1);
    {
        game::CApp app;
        ASSERT_TRUE(app.Init());
        game::CProfileManager& profiles = game::g_ProfileManager::Instance();
        EXPECT_EQ(profiles.GetSavesFolder(), saves.u16string());
        ASSERT_EQ(profiles.EnumProfiles(), 2u);
        EXPECT_EQ(profiles.GetCurrentProfile()->GetName(), u"p");
        // 33 comes from the profile_options with guid "gp", which belong to the current profile.
        EXPECT_EQ(game::g_GameOptions::Instance().GetSoundVolume(), 33.0f);
        EXPECT_FALSE(qz::gui::CEditWidget::GetKeyOption());
        EXPECT_EQ(qz::gui::CEditWidget::GetRefusedChars(), u" ");
    }
    // The profile manager is a singleton, so it is emptied before the second app shows that
    // disabled saves read no profile list.
    game::g_ProfileManager::Instance().Clear();
    fs::create_directories(root / "game" / "scripts");
    std::ofstream(root / "game" / "scripts" / "init.lua") << "function ShoudDisableSaves() return true end\n";
    {
        game::CApp app;
        ASSERT_TRUE(app.Init());
        EXPECT_EQ(game::g_ProfileManager::Instance().EnumProfiles(), 0u);
    }
}

} // namespace

namespace {

// game.xml must name the game: without its company and product the data folder would be the
// user's bare application-data folder, so nothing is made or written there and the start stops,
// naming the file and what it lacks.
TEST_F(AppFixture, AGameXmlThatDoesNotNameTheGameStopsTheStart)
{
    struct Case {
        const char* name;
        std::optional<std::string> text; // none: no file
        std::string problem;
    };
    const std::string decl = "<?xml version=\"1.0\"?>\n";
    // Each problem is looked for as a substring; for "missing" that covers only the start, because
    // the text goes on to name a folder.
    const Case cases[] = {
        {"missing", std::nullopt, "game.xml not found in "},
        {"empty", "", "game.xml is empty: it must name the game's \"company\" and \"product\""},
        {"garbage", "\x01\x02 not xml at all", "game.xml cannot be read as XML: it must name the game's \"company\" and \"product\""},
        {"cut", decl + "<settings company=\"QZ Te", "game.xml does not name the game's \"company\" and \"product\""},
        {"no product", decl + "<settings company=\"QZ Tests\"/>", "game.xml does not name the game's \"product\""},
        {"no company", decl + "<settings product=\"App Test\"/>", "game.xml does not name the game's \"company\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The data folder is removed before each case, so its absence afterwards shows that this
        // case made nothing there.
        fs::remove_all(root / "data");
        fs::remove(root / "game" / "game.xml");
        if (c.text)
            std::ofstream(root / "game" / "game.xml") << *c.text;
        {
            // Only the constructor runs: the problem is already known before Init.
            FramesApp app;
            EXPECT_NE(app.GetGameSettingsProblem().find(c.problem), std::string::npos) << app.GetGameSettingsProblem();
        }
        EXPECT_FALSE(fs::exists(root / "data")) << "nothing in the user's data folder";
    }
}

// The string table is read before the log opens: what it reports is in the log all the same.
TEST_F(AppFixture, WhatTheStartUpReportsBeforeTheLogOpensIsKept)
{
    fs::create_directories(root / "game" / "properties");
    // This file gives two lines, the XML reader's and the string table's; the table's must come
    // after "log created", so it was held back and written once the log had opened.
    std::ofstream(root / "game" / "properties" / "strings.xml") << "\x01\x02 not xml";
    {
        FramesApp app;
    }
    const std::string log = ReadAll(LogPath());
    const size_t created = log.find("[log][1]: log created");
    const size_t table = log.find("[StringTable][3]: Failed to load StringTable data");
    EXPECT_NE(table, std::string::npos) << log;
    EXPECT_NE(log.find("[xml][2]: \"properties/strings.xml\" is not an XML file"), std::string::npos) << log;
    EXPECT_LT(created, table);
}

// A second copy leaves at its Init, saying why on the standard error stream (it has no log).
TEST_F(AppFixture, ASecondCopySaysWhyItLeaves)
{
    // This process takes the lock first, so the FramesApp below is the second copy.
    CSingleInstance running;
    ASSERT_TRUE(running.Acquire("App Test"));
    const fs::path err = root / "stderr.txt";
    {
        qz::testing::KeepStreams streams;
        // stderr goes to a file inside KeepStreams' scope; the fflush before the scope ends puts
        // the message in the file before it is read.
        ASSERT_TRUE(std::freopen(err.c_str(), "w", stderr));
        FramesApp second;
        EXPECT_FALSE(second.Init());
        std::fflush(stderr);
    }
    EXPECT_EQ(ReadAll(err), "App Test is already running: its window is asked to come to the front, and this copy ends\n");
}

// What a frame logs is on disk when the next frame starts, even lines that do not flush at once.
class LoggingApp : public FramesApp {
public:
    fs::path logPath;
    std::string seenInFrame4;
    void OnUpdate() override
    {
        FramesApp::OnUpdate();
        // Frame three's line goes through the log; frame four reads the file directly without any
        // flush, and that read is what the test checks.
        if (frames == 3)
            qz::diag::CLog::Instance().Write("app", qz::diag::LogInfo, "frame three");
        if (frames == 4)
            seenInFrame4 = ReadAll(logPath); // read without flushing
    }
};

TEST_F(AppFixture, EachFrameLeavesWhatItLoggedOnDisk)
{
    LoggingApp app;
    app.logPath = LogPath();
    // stopAt 5 gives the run its fourth frame.
    app.stopAt = 5;
    ASSERT_TRUE(app.Init());
    app.Run();
    EXPECT_NE(app.seenInFrame4.find("[app][1]: frame three\n"), std::string::npos);
}

} // namespace
