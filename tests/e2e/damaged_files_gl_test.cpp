// The sample game with one of its files damaged, run as a new user runs it, on the display of the
// test run and with no input playback (message boxes really open): the damage is told once (in
// the log, or on standard error when there is no log), a termination request ends the program
// through its normal shutdown, within a bound, and nothing the program started outlives it.
// The runs keep leak detection on with only the program's own suppressions, so their exit codes
// are the program's.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "e2e/x_display.h"
#include "support/game_process.h"
#include "support/read_all.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using qz::testing::GameCopy;
using qz::testing::GameLaunch;
using qz::testing::GameProcess;

const char* const kDumps[] = {"properties/resources.bindump", "properties/sounds.bindump", "properties/clips.bindump",
                              "properties/particles.bindump", "strings.xml.bin_utf16le",   "strings.xml.bin_utf32le",
                              "fonts/sample.xml.bindump", "properties/quest.bindump"};

struct GameRun {
    const GameCopy& game;
    GameLaunch& launch;
    fs::path LogPath() const { return game.Data() / "QZ Samples" / "Hidden Garden" / "log.qzlog"; }
    std::string Log() const { return qz::testing::ReadAll(LogPath()); }
    std::string Output() const { return qz::testing::ReadAll(launch.output); }
    int Count(const std::string& text) const { return qz::testing::CountOccurrences(Log(), text); }
};

// How the end is asked for: a termination request (SIGTERM), or the window's close as a window
// manager sends it.
enum class EndRequest { Terminate, CloseWindow };

struct Row {
    std::string name;
    // Damages the copy (and may change how the game is started).
    std::function<void(const GameCopy&, GameLaunch&)> damage = {};
    std::vector<std::string> arguments = {};
    // When the end is asked for (polled; lines below level 3 reach the log file only when it is
    // flushed); none: the run ends by itself.
    std::function<bool(const GameRun&)> ready = {};
    EndRequest end = EndRequest::Terminate;
    // Lines the log must hold after the run.
    std::vector<std::string> lines = {};
    int exitCode = 0;
    // How long the program may take to end once asked to (a hang never ends).
    std::chrono::seconds bound = 60s;
    // Further checks after the run.
    std::function<void(const GameRun&)> check = {};
};

void Truncate(const fs::path& path, double keep)
{
    fs::resize_file(path, uintmax_t(double(fs::file_size(path)) * keep));
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool LogHas(const GameRun& run, const std::string& line)
{
    return run.Log().find(line) != std::string::npos;
}

// The sample's main script replaced by one of its shape: Init, the close script (which saves
// nothing and says that it ran) and `rest`.
void WriteMainScript(const GameCopy& g, const std::string& rest)
{
    std::ofstream(g.Game() / "scripts" / "main.lua")
        << "function Init(app) end\n"
           "quest = {}\n"
           "function quest.OnClose()\n"
           "  qz.diag.LogA('sample', qz.diag.LogInfo, 'the close script ran')\n"
           "  return true\n"
           "end\n"
        << rest;
}

// ... whose Run shows the main menu, a window (gui.xml) that hands its drawing to the Lua table
// MainMenu.
void WriteMainMenuScript(const GameCopy& g, const std::string& rest)
{
    WriteMainScript(g, "function Run()\n"
                       "  local settings = qz.core.g_Application.GetSettings()\n"
                       "  local menu = settings.GetChild('GUI', true).GetChildByAttribute('window', 'id', 'main_menu', false)\n"
                       "  local window = qz.gui.CWindowPtrT(qz.gui.CWindow())\n"
                       "  window.Load(menu, settings.GetChild('GUITemplates', true))\n"
                       "  qz.core.g_Application.SetMainWindow(window)\n"
                       "end\n"
                       "MainMenu = {}\n" +
                           rest);
}

// Scripts that never return, in Run itself or in every frame's drawing: the program still ends
// through its normal shutdown when asked to, and the close script runs to its end.
struct Runaway {
    const char* where;
    const char* line; // logged as it starts
    std::function<void(const GameCopy&)> write;
};

const Runaway kRunaways[] = {
    {"a script", "the script runs away",
     [](const GameCopy& g) {
         WriteMainScript(g, "function Run()\n"
                            "  qz.diag.LogA('sample', qz.diag.LogWarning, 'the script runs away')\n"
                            "  while true do end\n"
                            "end\n");
     }},
    {"a window's drawing", "the drawing runs away",
     [](const GameCopy& g) {
         WriteMainMenuScript(g, "function MainMenu.DoDraw(window, renderer)\n"
                                "  qz.diag.LogA('sample', qz.diag.LogWarning, 'the drawing runs away')\n"
                                "  while true do end\n"
                                "end\n");
     }},
};

const std::vector<std::string> kCleanEnd = {"[app][0]: shutdown...", "[app][1]: shutdown complete...",
                                            "[app][1]: app destroyed"};

std::vector<std::string> WithCleanEnd(std::vector<std::string> lines)
{
    lines.insert(lines.end(), kCleanEnd.begin(), kCleanEnd.end());
    return lines;
}

std::vector<Row> Rows()
{
    std::vector<Row> rows = {
        {
            .name = "a damaged clips dump shows its box until a termination request closes it",
            .damage = [](const GameCopy& g, GameLaunch&) { WriteBytes(g.Game() / "properties/clips.bindump", {'C', 'L', 'P', 2, 0, 0, 0, 0}); },
            .ready = [](const GameRun&) { return qz::testing::XFrame().Find("Error") != 0; },
            .lines = WithCleanEnd({"[message][1]: caption: Error\nmessage: 'properties/clips.bindump' has wrong format version "
                                   "or is corrupted.\nSupported format: 1, format in bindump: 2"}),
        },
        {
            .name = "clips.xml cut short",
            .damage = [](const GameCopy& g, GameLaunch&) { Truncate(g.Game() / "properties/clips.xml", 0.5); },
            .ready = [](const GameRun& r) { return LogHas(r, "[anim][3]: Clip 'title'"); },
            .lines = WithCleanEnd({"[anim][3]: Clip 'title' in 'properties/clips.xml' skipped: the file ends before the clip does"}),
        },
        {
            .name = "the title sound cut short",
            .damage = [](const GameCopy& g, GameLaunch&) { Truncate(g.Game() / "sounds/title.ogg", 0.6); },
            .ready = [](const GameRun& r) { return LogHas(r, "[sound][3]: Sound 'title'"); },
            .lines = WithCleanEnd({"[sound][3]: Sound 'title': 'sounds/title.ogg' is damaged: only part of it plays"}),
        },
        {
            .name = "the title sound with a damaged header",
            .damage =
                [](const GameCopy& g, GameLaunch&) {
                    std::fstream f(g.Game() / "sounds/title.ogg", std::ios::in | std::ios::out | std::ios::binary);
                    f.seekp(30);
                    f.put('x'); // inside "vorbis" of the identification header
                },
            .ready = [](const GameRun& r) { return LogHas(r, "[sound][3]: Sound 'title'"); },
            .lines = WithCleanEnd({"[sound][3]: Sound 'title': 'sounds/title.ogg' is not an Ogg Vorbis stream of one or two "
                                   "channels: not played"}),
        },
        {
            // The menu's stars ask for the picture in every frame; the menu counts its frames.
            .name = "an empty picture, asked for in every frame",
            .damage =
                [](const GameCopy& g, GameLaunch&) {
                    WriteBytes(g.Game() / "images/star.png", {});
                    WriteMainMenuScript(g, "local frames = 0\n"
                                           "function MainMenu.DoDraw(window, renderer)\n"
                                           "  frames = frames + 1\n"
                                           "  if frames == 30 then qz.diag.LogA('sample', qz.diag.LogInfo, 'the menu drew 30 frames') end\n"
                                           "  return false\n"
                                           "end\n");
                },
            .ready = [](const GameRun& r) { return LogHas(r, "the menu drew 30 frames"); },
            .lines = WithCleanEnd({"[texman][3]: Cannot load surface dimensions: \"images/star.png\""}),
            .check =
                [](const GameRun& r) {
                    const std::string log = r.Log();
                    EXPECT_LT(log.find("Create texture failed"), log.find("the menu drew 30 frames")) << "frames after the failure";
                    EXPECT_EQ(r.Count("Create texture failed"), 1);
                    EXPECT_EQ(r.Count("Can't create surface"), 1);
                },
        },
        {
            .name = "the data folder cannot be made",
            .damage =
                [](const GameCopy& g, GameLaunch& launch) {
                    std::ofstream(g.Root() / "a file") << "not a folder";
                    launch.environment.push_back({"XDG_DATA_HOME", (g.Root() / "a file").string()});
                },
            .ready = [](const GameRun& r) { return r.Output().find("The log cannot be written") != std::string::npos; },
            .check =
                [](const GameRun& r) {
                    const std::string line = "The log cannot be written to " + (r.game.Root() / "a file").string() +
                                             "/QZ Samples/Hidden Garden/log.qzlog: Not a directory\n";
                    const std::string out = r.Output();
                    EXPECT_NE(out.find(line), std::string::npos) << out;
                    EXPECT_EQ(out.find(line), out.rfind(line)) << "once";
                },
        },
        {
            .name = "--create-dumps where no dump can be written",
            .damage =
                [](const GameCopy& g, GameLaunch&) {
                    // Every temporary file's name is taken: as good as a full disk for the writers.
                    for (const char* dump : kDumps)
                        fs::create_directories(g.Game() / (std::string(dump) + ".tmp"));
                },
            .arguments = {"--create-dumps"},
            .lines = WithCleanEnd({"[texman][3]: Can't write textures dump: 'properties/resources.bindump'",
                                   "[sound][3]: cannot write properties/sounds.bindump",
                                   "[anim][3]: Can't write clips dump: 'properties/clips.bindump'",
                                   "[particle][3]: cannot write properties/particles.bindump",
                                   "[StringTable][3]: Cannot write \"strings.xml.bin_utf16le\"",
                                   "[StringTable][3]: Cannot write \"strings.xml.bin_utf32le\"",
                                   "[font][3]: Cannot write font dump 'fonts/sample.xml.bindump'",
                                   "[quest][3]: Can't write quest dump: 'properties/quest.bindump'"}),
            .exitCode = 1,
            .check =
                [](const GameRun& r) {
                    for (const char* dump : kDumps)
                        EXPECT_FALSE(fs::exists(r.game.Game() / dump)) << dump;
                },
        },
        {
            .name = "--create-dumps beyond the file-size limit",
            .damage =
                [](const GameCopy& g, GameLaunch& launch) {
                    // A hundred declarations make a sounds dump of 35 KB; the log and the other
                    // dumps stay far below the limit.
                    std::ofstream xml(g.Game() / "properties/sounds.xml");
                    xml << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<sounds>\n";
                    for (int i = 0; i < 100; ++i)
                        xml << "  <sound id=\"s" << i << "\" file=\"sounds/title.ogg\"/>\n";
                    xml << "</sounds>\n";
                    launch.fileSizeLimit = 16 * 1024;
                },
            .arguments = {"--create-dumps"},
            .lines = WithCleanEnd({"[sound][3]: cannot write properties/sounds.bindump"}),
            .exitCode = 1,
            .check =
                [](const GameRun& r) {
                    EXPECT_FALSE(fs::exists(r.game.Game() / "properties/sounds.bindump"));
                    EXPECT_FALSE(fs::exists(r.game.Game() / "properties/sounds.bindump.tmp")) << "the temporary file goes";
                    EXPECT_TRUE(fs::exists(r.game.Game() / "properties/clips.bindump")) << "the other dumps are written";
                },
        },
        {
            .name = "--create-dumps without game.xml waits for no click",
            .damage = [](const GameCopy& g, GameLaunch&) { fs::remove(g.Game() / "game.xml"); },
            .arguments = {"--create-dumps"},
            .exitCode = 2,
            .check =
                [](const GameRun& r) {
                    EXPECT_NE(r.Output().find("Error: game.xml not found in " + r.game.Game().string() + "\n"), std::string::npos)
                        << r.Output();
                    EXPECT_EQ(qz::testing::XFrame().Find("Error"), 0u) << "no box";
                },
        },
        {
            .name = "an empty game.xml stops the start and writes nothing to the data folder",
            .damage = [](const GameCopy& g, GameLaunch&) { WriteBytes(g.Game() / "game.xml", {}); },
            .ready = [](const GameRun& r) { return qz::testing::XFrame().Find("Error") != 0; },
            .exitCode = 2,
            .check =
                [](const GameRun& r) {
                    EXPECT_NE(r.Output().find((r.game.Game() / "game.xml").string() +
                                              " is empty: it must name the game's \"company\" and \"product\"\n"),
                              std::string::npos)
                        << r.Output();
                    EXPECT_FALSE(fs::exists(r.game.Data()) && !fs::is_empty(r.game.Data())) << "nothing in the data folder";
                },
        },
        {
            .name = "--create-dumps with quest.xml removed writes no quest dump",
            .damage = [](const GameCopy& g, GameLaunch&) { fs::remove(g.Game() / "properties/quest.xml"); },
            .arguments = {"--create-dumps"},
            .lines = WithCleanEnd({"[quest][2]: properties/quest.bindump not written: properties/quest.xml not found"}),
            .check =
                [](const GameRun& r) {
                    EXPECT_FALSE(fs::exists(r.game.Game() / "properties/quest.bindump"));
                    EXPECT_TRUE(fs::exists(r.game.Game() / "properties/clips.bindump")) << "the other dumps are written";
                },
        },
        {
            .name = "--create-dumps with garbage for sounds.xml fails and writes no sounds dump",
            .damage = [](const GameCopy& g, GameLaunch&) { WriteBytes(g.Game() / "properties/sounds.xml", {0x89, 'g', 'a', 'r', 'b', 0}); },
            .arguments = {"--create-dumps"},
            .lines = WithCleanEnd({"[xml][2]: \"properties/sounds.xml\" is not an XML file",
                                   "[app][3]: properties/sounds.bindump not written: nothing usable was read from properties/sounds.xml"}),
            .exitCode = 1,
            .check =
                [](const GameRun& r) {
                    EXPECT_FALSE(fs::exists(r.game.Game() / "properties/sounds.bindump"));
                    EXPECT_TRUE(fs::exists(r.game.Game() / "properties/quest.bindump")) << "the other dumps are written";
                },
        },
        {
            .name = "gui.xml cut in half",
            .damage = [](const GameCopy& g, GameLaunch&) { Truncate(g.Game() / "properties/gui.xml", 0.5); },
            .ready = [](const GameRun& r) { return LogHas(r, "[xml][2]: \"properties/gui.xml\" ends inside"); },
            .lines = WithCleanEnd({"the rest of the file is missing"}),
        },
        {
            .name = "an empty strings.xml, read before the log opens",
            .damage = [](const GameCopy& g, GameLaunch&) { WriteBytes(g.Game() / "properties/strings.xml", {}); },
            .ready = [](const GameRun& r) { return LogHas(r, "[gamepack][2]: File \"properties/strings.xml\" is empty"); },
            .lines = WithCleanEnd({"[StringTable][3]: Failed to load StringTable data"}),
        },
        {
            .name = "garbage for sounds.xml",
            .damage = [](const GameCopy& g, GameLaunch&) { WriteBytes(g.Game() / "properties/sounds.xml", {'x', 'y', '>', 'z'}); },
            .ready = [](const GameRun& r) { return LogHas(r, "[sound][2]: properties/sounds.xml declares no sound"); },
            .lines = WithCleanEnd({"[xml][2]: \"properties/sounds.xml\" is not an XML file"}),
        },
        {
            .name = "the image, particle and string descriptions removed",
            .damage =
                [](const GameCopy& g, GameLaunch&) {
                    for (const char* file : {"properties/resources.xml", "properties/particle.xml", "properties/strings.xml"})
                        fs::remove(g.Game() / file);
                },
            .ready = [](const GameRun& r) { return LogHas(r, "[texman][2]: properties/resources.xml cannot be read"); },
            .lines = WithCleanEnd({"[particle][2]: properties/particle.xml cannot be read",
                                   "[StringTable][2]: properties/strings.xml cannot be read"}),
        },
        {
            .name = "fonts.xml with a bit flipped in its declaration",
            .damage =
                [](const GameCopy& g, GameLaunch&) {
                    // encoding="utf-8" becomes "utf\xAD8", which turned the UTF-8 check off unseen.
                    const fs::path path = g.Game() / "properties/fonts.xml";
                    std::string xml = qz::testing::ReadAll(path);
                    const size_t at = xml.find("encoding=\"utf-8\"?>");
                    ASSERT_NE(at, std::string::npos) << xml;
                    xml[at + 13] ^= char(0x80);
                    std::ofstream(path, std::ios::binary) << xml;
                },
            .ready = [](const GameRun& r) { return LogHas(r, "[xml][2]: \"properties/fonts.xml\""); },
            .lines = WithCleanEnd({"[xml][2]: \"properties/fonts.xml\" has an XML declaration that cannot be read: byte 0xAD on line 1"}),
            .check = [](const GameRun& r) { EXPECT_EQ(r.Count("declares no font"), 0) << "the fonts are read as before"; },
        },
    };
    for (const Runaway& runaway : kRunaways) {
        for (const EndRequest end : {EndRequest::Terminate, EndRequest::CloseWindow}) {
            rows.push_back({
                .name = std::string(runaway.where) + " that never returns still ends " +
                        (end == EndRequest::Terminate ? "on a termination request" : "when the window is closed"),
                .damage = [write = runaway.write](const GameCopy& g, GameLaunch&) { write(g); },
                .ready = [line = std::string(runaway.line)](const GameRun& r) { return LogHas(r, line); },
                .end = end,
                .lines = WithCleanEnd({"[app][1]: app init complete...", "script stopped: the program is closing",
                                       "[sample][1]: the close script ran"}),
            });
        }
    }
    return rows;
}

// A failing row is named, not dumped as bytes.
void PrintTo(const Row& row, std::ostream* out)
{
    *out << '"' << row.name << '"';
}

class DamagedFile : public ::testing::TestWithParam<Row> {};

TEST_P(DamagedFile, IsToldAndTheProgramEndsCleanly)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs the X display of the test run";
    const Row& row = GetParam();
    const GameCopy game("qz_damaged_");
    // The rows meet the loading window (its title clip, sound and pictures): without the sample's
    // scripts no menu covers it.
    fs::remove(game.Game() / "scripts" / "main.lua");
    // Nor do the logos hold the loading window back.
    fs::remove_all(game.Game() / "branch");
    GameLaunch launch;
    launch.executable = game.Executable();
    launch.arguments = row.arguments;
    launch.workingFolder = game.Root();
    launch.output = game.Root() / "output.txt";
    launch.environment = {{"XDG_DATA_HOME", game.Data().string()},
                          {"XDG_RUNTIME_DIR", game.Run().string()},
                          {"ALSOFT_DRIVERS", "null"},
                          {"SDL_VIDEODRIVER", std::nullopt},
                          {"ASAN_OPTIONS", "detect_leaks=1:detect_stack_use_after_return=0"},
                          {"LSAN_OPTIONS", std::nullopt}};
    // A title of its own: other tests look for the sample's window on the same display.
    std::ofstream(game.Game() / "game.xml") << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                               "<settings company=\"QZ Samples\" product=\"Hidden Garden\" "
                                               "version=\"100\" window_title=\"Damaged sample\"/>\n";
    row.damage(game, launch);
    const GameRun run{game, launch};

    // The start (up to the moment the row asks for the end, or to a run's own end) may take
    // minutes on a loaded machine; the bound is kept from the termination request on.
    constexpr auto kStartLimit = std::chrono::seconds(240);
    GameProcess process(launch);
    std::chrono::seconds limit = kStartLimit;
    if (row.ready) {
        // A game that ends first ends the wait: the row fails at once, with its output.
        const bool ready =
            qz::testing::WaitUntil([&] { return row.ready(run) || process.HasEnded(); }, kStartLimit) && row.ready(run);
        EXPECT_TRUE(ready) << (process.HasEnded() ? "the game ended first\n" : "") << run.Log() << run.Output();
        if (row.end == EndRequest::Terminate) {
            process.Signal(SIGTERM);
        } else {
            qz::testing::XFrame display;
            const Window window = display.Find("Damaged sample");
            EXPECT_NE(window, 0u) << "the game's window is on the display";
            display.Close(window);
        }
        limit = row.bound;
    }
    const auto asked = std::chrono::steady_clock::now();
    const int code = process.Wait(limit);
    const auto took = std::chrono::steady_clock::now() - asked;
    if (row.ready)
        std::cout << "ended " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                  << " ms after the request\n";
    EXPECT_EQ(code, row.exitCode) << run.Output();
    EXPECT_LT(took, limit);
    EXPECT_TRUE(process.NothingOutlivesIt());

    const std::string log = run.Log();
    for (const std::string& line : row.lines)
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    if (row.check)
        row.check(run);
}

INSTANTIATE_TEST_SUITE_P(SampleGame, DamagedFile, ::testing::ValuesIn(Rows()), [](const auto& info) {
    std::string name;
    for (const char c : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

} // namespace
