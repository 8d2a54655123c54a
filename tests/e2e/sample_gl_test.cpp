#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/x_display.h"
#include "replay/event_record.h"
#include "support/game_process.h"
#include "support/read_all.h"

// The sample game as a user runs it, on the X display of the test run: a copy of the staged game
// folder, driven by an input-playback file, stopped with SIGTERM; its window is read back
// through Xlib and its log checked.
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using qz::testing::XFrame;

// Colours of the sample's pictures (tools/samplemaker) and of the playback marker.
constexpr uint32_t kSky = 0x2060C0u;
constexpr uint32_t kGround = 0x208030u;
constexpr uint32_t kStar = 0xFFD020u;
constexpr uint32_t kPlayMarker = 0x00FF00u;
constexpr uint32_t kRecordMarker = 0xFF0000u;
constexpr uint32_t kText = 0xFFFFFFu; // the font's white glyphs; row 112 crosses their middle bars
constexpr int kWidth = 1024, kHeight = 768;
// The main menu (scripts/main.lua, gui.xml): its corner, its background and its "Play" button;
// the game window's level title sits on this row, below the inventory row.
constexpr int kMenuX = 312, kMenuY = 234;
constexpr uint32_t kMenu = 0xC03070u;
constexpr int kPlayX = 394, kPlayY = 298;
constexpr int kTitleRow = 132;

std::string ReadAll(const fs::path& path)
{
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Each line found in the log after the one before it.
template <size_t N>
void ExpectLinesInOrder(const std::string& log, const char* const (&lines)[N])
{
    size_t at = 0;
    for (const char* line : lines) {
        const size_t found = log.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << " in order in:\n" << log;
        if (found != std::string::npos)
            at = found;
    }
}

bool Near(uint32_t a, uint32_t b)
{
    for (int shift : {0, 8, 16}) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d < -8 || d > 8)
            return false;
    }
    return true;
}

struct Frame {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    // Pixels of the area whose red is well above the sky's: the white sparks over the sky.
    int CountSparks(int x0, int y0, int x1, int y1) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += ((At(x, y) >> 16) & 0xFF) > 0x80 ? 1 : 0;
        return n;
    }
    bool RowHas(int y, int x0, int x1, uint32_t colour) const
    {
        for (int x = x0; x < x1; ++x)
            if (Near(At(x, y), colour))
                return true;
        return false;
    }
};

class SampleGame : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs the X display of the test run";
        const fs::path staged = fs::path(QZ_BINARY_DIR) / "game";
        ASSERT_TRUE(fs::exists(staged / "qzgame")) << staged;
        ASSERT_TRUE(fs::exists(staged / "images" / "background.png")) << "sample assets not made";
        folder.emplace("qz_e2e_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_");
        root = folder->Root();
        game = folder->Game();
        // These checks meet the title screen: without the sample's scripts no menu covers it.
        fs::remove(game / "scripts" / "main.lua");
        std::ofstream(root / "alsoft.conf") << "[wave]\nfile=" << (root / "mix.wav").string() << "\n";
        // Debug level 2 takes the replay mode from the command line.
        std::ofstream(game / "game.xml") << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                            "<settings debug=\"2\" company=\"QZ Samples\" product=\"Hidden Garden\" "
                                            "version=\"100\" all_on_demand=\"true\"/>\n";
    }
    void TearDown() override
    {
        for (pid_t p : children) {
            ::kill(p, SIGKILL);
            ::waitpid(p, nullptr, 0);
        }
        folder.reset();
    }

    // A replay that moves the pointer over the screen and then waits far beyond any test run,
    // so playback (and its marker) is still on when the frame is read.
    void WriteReplay()
    {
        std::vector<qz::replay::EventRecord> events;
        for (int i = 0; i < 10; ++i)
            events.push_back(qz::replay::MakePointerRecord(qz::replay::EventMouseMove, 0, 0, 300 + 20 * i, 300, 50 * i));
        events.push_back(qz::replay::MakePointerRecord(qz::replay::EventMouseDown, 0, 0, 500, 300, 600));
        events.push_back(qz::replay::MakePointerRecord(qz::replay::EventMouseUp, 0, 0, 500, 300, 650));
        events.push_back(qz::replay::MakeKeyRecord(qz::replay::EventKeyDown, 0, 0x41, 0x001E0001u, 700));
        events.push_back(qz::replay::MakeKeyRecord(qz::replay::EventKeyUp, 0, 0x41, 0xC01E0001u, 750));
        events.push_back(qz::replay::MakePointerRecord(qz::replay::EventMouseMove, 0, 0, 10, 10, 3600000));
        const std::vector<uint8_t> bytes = qz::replay::SerializeEvents(events);
        std::ofstream(game / "e2e.replay", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    pid_t Start(const std::vector<std::string>& args)
    {
        const pid_t pid = ::fork();
        if (pid == 0) {
            setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
            setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
            // OpenAL Soft's wave writer: no sound device needed, and the mix can be checked.
            setenv("ALSOFT_DRIVERS", "wave", 1);
            setenv("ALSOFT_CONF", (root / "alsoft.conf").c_str(), 1);
            // The system's OpenGL driver keeps a few blocks to the end of the process; the
            // framework's own leaks are the unit tests' business.
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            unsetenv("SDL_VIDEODRIVER");
            const std::string out = (root / "output.txt").string();
            if (!std::freopen(out.c_str(), "a", stdout) || !std::freopen(out.c_str(), "a", stderr))
                _exit(101);
            const std::string exe = (game / "qzgame").string();
            std::vector<char*> argv{const_cast<char*>(exe.c_str())};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(exe.c_str(), argv.data());
            _exit(102);
        }
        children.push_back(pid);
        return pid;
    }

    // Exit code, 1000 + signal, or -1 when it did not end in time (then it is killed).
    int Wait(pid_t pid, std::chrono::seconds limit = 60s)
    {
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                children.erase(std::find(children.begin(), children.end(), pid));
                return -1;
            }
            std::this_thread::sleep_for(10ms);
        }
        children.erase(std::find(children.begin(), children.end(), pid));
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    }

    // Polls (bounded) until the condition holds; the game runs at its own pace.
    static bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit = 60s)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (condition())
                return true;
            std::this_thread::sleep_for(50ms);
        }
        return condition();
    }

    // The loudest sample of the wave writer's mix (32-bit float or 16-bit integer samples).
    double LoudestSample() const
    {
        const std::string wav = ReadAll(root / "mix.wav");
        const size_t fmt = wav.find("fmt "), data = wav.find("data");
        if (fmt == std::string::npos || data == std::string::npos || fmt + 24 > wav.size())
            return -1;
        const int bits = uint8_t(wav[fmt + 22]) | uint8_t(wav[fmt + 23]) << 8;
        double loudest = 0;
        for (size_t i = data + 8; i + 4 <= wav.size(); i += bits == 32 ? 4 : 2) {
            double v = 0;
            if (bits == 32) {
                float f;
                std::memcpy(&f, wav.data() + i, 4);
                v = f;
            } else {
                int16_t h;
                std::memcpy(&h, wav.data() + i, 2);
                v = h / 32768.0;
            }
            loudest = std::max(loudest, v < 0 ? -v : v);
        }
        return loudest;
    }

    fs::path LogPath() const { return root / "data" / "QZ Samples" / "Hidden Garden" / "log.qzlog"; }
    std::string Log() const { return ReadAll(LogPath()); }

    // The first screen as the sample describes it: sky and ground of the background, the moving
    // star on its line (past its first second, so the clip has been playing a while), the caption
    // in the bitmap font, sparks of the particle effect over the ground line, and the replay
    // marker in the top-left corner.
    static bool IsFirstScreen(const Frame& f, uint32_t marker)
    {
        return f.width == kWidth && f.height == kHeight && Near(f.At(100, 100), kSky) && Near(f.At(900, 400), kSky) &&
               Near(f.At(100, 700), kGround) && Near(f.At(1000, 760), kGround) && Near(f.At(5, 25), marker) &&
               Near(f.At(60, 60), kSky) && f.RowHas(560, 420, 880, kStar) && f.RowHas(112, 300, 580, kText) &&
               !f.RowHas(112, 0, 290, kText) && f.CountSparks(200, 300, 824, 510) >= 50;
    }

    // Runs the game in a replay mode until its first screen is on the display, then stops it with
    // SIGTERM. Returns the last frame read.
    Frame RunToFirstScreen(bool record = false)
    {
        WriteReplay();
        const std::vector<std::string> args{record ? "record" : "playback", record ? "recorded.replay" : "e2e.replay"};
        const pid_t pid = Start(args);
        Frame frame;
        XFrame x;
        EXPECT_TRUE(x.HasDisplay());
        const bool shown = WaitFor(
            [&] {
                const Window w = x.Find("Hidden Garden");
                return w && x.Grab(w, frame.pixels, frame.width, frame.height) && IsFirstScreen(frame, record ? kRecordMarker : kPlayMarker);
            },
            30s);
        EXPECT_TRUE(shown) << "size " << frame.width << "x" << frame.height << std::hex << " sky " << (frame.width ? frame.At(100, 100) : 0)
                           << " ground " << (frame.width ? frame.At(100, 700) : 0) << " marker "
                           << (frame.width ? frame.At(5, 25) : 0);
        ::kill(pid, SIGTERM);
        EXPECT_EQ(Wait(pid), 0) << ReadAll(root / "output.txt");
        return frame;
    }

    void ExpectCleanLog(bool played = true)
    {
        const std::string log = Log();
        EXPECT_NE(log.find("[app][1]: app created"), std::string::npos) << log;
        EXPECT_NE(log.find("[app][1]: app init complete..."), std::string::npos) << log;
        EXPECT_NE(log.find("[app][1]: shutdown complete..."), std::string::npos) << log;
        EXPECT_NE(log.find("[app][1]: app destroyed"), std::string::npos) << log;
        EXPECT_EQ(log.find("[app][1]: title clip 'title' playing") != std::string::npos, played) << log;
        EXPECT_EQ(log.find("][3]: "), std::string::npos) << "no error line:\n" << log;
        EXPECT_EQ(log.find("[lua][3]: "), std::string::npos) << "the script interface declared cleanly:\n" << log;
        EXPECT_EQ(log.find("[game][2]: "), std::string::npos) << "the music and ambience read cleanly:\n" << log;
    }

    std::optional<qz::testing::GameCopy> folder;
    fs::path root, game;
    std::vector<pid_t> children;
};

TEST_F(SampleGame, PlaybackRunShowsTheFirstScreenAndStopsCleanlyOnSigterm)
{
    RunToFirstScreen();
    ExpectCleanLog();
    // The title clip's sound cue reached the mix.
    EXPECT_GT(LoudestSample(), 0.01);
}

// The sample's own main menu (scripts/main.lua): a replay drags it and answers its "quit?".
TEST_F(SampleGame, TheMainMenuIsDraggedAndItsQuitQuestionAnswered)
{
    fs::copy_file(fs::path(QZ_BINARY_DIR) / "game" / "scripts" / "main.lua", game / "scripts" / "main.lua");
    using qz::replay::MakePointerRecord;
    // Positions are the main window's own: the menu (160 x 80 at 312, 234) is the main window.
    // The keys come first: once the frame shows the window moved, they have been handled.
    const std::vector<qz::replay::EventRecord> events{
        qz::replay::MakeKeyRecord(qz::replay::EventKeyDown, 0, 10014, 0x00010001u, 100),
        qz::replay::MakeKeyRecord(qz::replay::EventKeyDown, 0, 10012, 0x001C0001u, 300),
        MakePointerRecord(qz::replay::EventMouseMove, 0, 0, 20, 20, 400),
        MakePointerRecord(qz::replay::EventMouseDown, 0, 0, 20, 20, 500),
        MakePointerRecord(qz::replay::EventMouseMove, 0, 0, 120, 70, 600),
        MakePointerRecord(qz::replay::EventMouseUp, 0, 0, 20, 20, 700),
        MakePointerRecord(qz::replay::EventMouseMove, 0, 0, 10, 10, 3600000),
    };
    const std::vector<uint8_t> bytes = qz::replay::SerializeEvents(events);
    std::ofstream(game / "menu.replay", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const pid_t pid = Start({"playback", "menu.replay"});
    const char* const lines[] = {"[lua][1]: Init: ui timer 'ui' at speed 1, sound volume 80, music volume 60",
                                 "[sample][1]: started: Hidden Garden: Main menu, Quit?, Score: 0",
                                 "[lua][1]: MainMenu: shown", "[lua][1]: MainMenu.OnKeyDown escape",
                                 "[lua][1]: QuitDialog.OnKeyDown return", "[lua][1]: MainMenu: quit? answered 1",
                                 "[lua][1]: MainMenu.OnMouseDown 20,20"};
    Frame frame;
    XFrame x;
    const bool moved = WaitFor(
        [&] {
            const Window w = x.Find("Hidden Garden");
            return w && x.Grab(w, frame.pixels, frame.width, frame.height) && frame.width >= 1024 &&
                   Near(frame.At(417, 289), 0xFFC03070u) && !Near(frame.At(315, 237), 0xFFC03070u);
        },
        30s);
    int left = -1, top = -1;
    for (int y = 0; y < int(frame.height) && left < 0; ++y)
        for (int x = 0; x < int(frame.width); ++x)
            if (Near(frame.At(x, y), 0xFFC03070u)) {
                left = x;
                top = y;
                break;
            }
    EXPECT_TRUE(moved) << "the menu's corner is at (412, 284) after the drag, not " << left << "," << top;
    ::kill(pid, SIGTERM);
    EXPECT_EQ(Wait(pid), 0) << ReadAll(root / "output.txt");
    const std::string log = Log();
    ExpectLinesInOrder(log, lines);
    EXPECT_EQ(log.find("[lua][3]: "), std::string::npos) << "the menu's script ran cleanly:\n" << log;
}

// The options window of the sample's menu: a replay opens it with the menu's button; on the
// "Options" panel it types a name (whose space the game refuses), picks the second level, scrolls
// the credits, toggles the sound, drags the music slider and picks a window mode; on the "Records"
// panel it scrolls the table and selects a row; then it closes the window.
TEST_F(SampleGame, TheOptionsWindowTakesItsControlsAndRecords)
{
    fs::copy_file(fs::path(QZ_BINARY_DIR) / "game" / "scripts" / "main.lua", game / "scripts" / "main.lua");
    using qz::replay::EventRecord;
    using qz::replay::MakePointerRecord;
    // Positions are the menu's own; the options window lies at its top left corner (0, 0) and the
    // menu at (312, 234) on the screen. The panels start at (8, 40) in the window
    // (sample/properties/gui.xml).
    std::vector<EventRecord> events;
    int time = 100;
    auto pointer = [&](int kind, int x, int y) {
        events.push_back(MakePointerRecord(kind, 0, 0, x, y, time));
        time += 50;
    };
    auto click = [&](int x, int y) {
        pointer(qz::replay::EventMouseMove, x, y);
        pointer(qz::replay::EventMouseDown, x, y);
        pointer(qz::replay::EventMouseUp, x, y);
        time += 150;
    };
    click(110, 60); // the menu's options button
    click(30, 64);  // the name box
    for (char16_t ch : std::u16string(u"Ann Lee")) {
        events.push_back(qz::replay::MakeKeyRecord(qz::replay::EventChar, 0, ch, 0x00000001u, time));
        time += 50;
    }
    click(30, 104);  // the level's text field opens its list
    click(40, 150);  // the list's second line (lines of 24 below the field at 120)
    click(246, 326); // the credits' lower arrow
    click(280, 60);  // the sound check box
    pointer(qz::replay::EventMouseMove, 358, 94); // the music slider's thumb, dragged right
    pointer(qz::replay::EventMouseDown, 358, 94);
    pointer(qz::replay::EventMouseMove, 400, 94);
    pointer(qz::replay::EventMouseMove, 440, 94);
    pointer(qz::replay::EventMouseUp, 440, 94);
    click(280, 164); // the second window mode
    time = 7000;     // time enough to read the name box
    click(200, 24);  // the "Records" tab
    click(426, 150); // the table's lower arrow: 35 further down
    click(150, 112); // row 3, now at 97 to 125
    time = 12000;    // time enough to read the selected row
    click(60, 378);  // Close
    events.push_back(MakePointerRecord(qz::replay::EventMouseMove, 0, 0, 10, 10, 3600000));
    const std::vector<uint8_t> bytes = qz::replay::SerializeEvents(events);
    std::ofstream(game / "options.replay", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const pid_t pid = Start({"playback", "options.replay"});

    // The name box (240 x 32 at 16, 48 in the window; text from 4 in) shows six white glyphs of
    // 20 pixels: "AnnLee", without the space, and nothing after them but the caret.
    constexpr int kBoxX = 312 + 16 + 4, kBoxY = 234 + 48;
    constexpr uint32_t kPanel = 0x404850u, kField = 0x203040u, kSelectedRow = 0x2080C0u;
    auto cellHasText = [](const Frame& f, int cell) {
        for (int y = kBoxY; y < kBoxY + 32; ++y)
            for (int x = kBoxX + 20 * cell; x < kBoxX + 20 * cell + 20; ++x)
                if (Near(f.At(x, y), kText))
                    return true;
        return false;
    };
    Frame frame;
    XFrame x;
    auto grab = [&] {
        const Window w = x.Find("Hidden Garden");
        return w && x.Grab(w, frame.pixels, frame.width, frame.height) && frame.width >= kWidth;
    };
    const bool typed = WaitFor(
        [&] {
            if (!grab())
                return false;
            for (int cell = 0; cell < 6; ++cell)
                if (!cellHasText(frame, cell))
                    return false;
            return !cellHasText(frame, 6) && !cellHasText(frame, 7) && Near(frame.At(kBoxX + 200, kBoxY + 2), kField);
        },
        30s);
    EXPECT_TRUE(typed) << "six glyphs in the name box";
    const bool selected = WaitFor([&] { return grab() && Near(frame.At(312 + 150, 234 + 112), kSelectedRow); }, 30s);
    EXPECT_TRUE(selected) << "the selected row's background, " << std::hex << (frame.width ? frame.At(462, 346) : 0);
    // The log is written out at the end: the window's panel going from the screen tells it closed.
    const bool closed = WaitFor([&] { return grab() && !Near(frame.At(312 + 474, 234 + 390), kPanel); }, 30s);
    EXPECT_TRUE(closed) << "the Close button ended the options window";
    ::kill(pid, SIGTERM);
    EXPECT_EQ(Wait(pid), 0) << ReadAll(root / "output.txt");
    const std::string log = Log();
    const char* const lines[] = {
        "[lua][1]: MainMenu: pressed options",
        "[lua][1]: OptionsWindow: got_focus name",
        "[lua][1]: OptionsWindow: text_changed name",
        "[lua][1]: OptionsWindow: list_showed level",
        "[lua][1]: OptionsWindow: line_selected level_combo",
        "[lua][1]: OptionsWindow: line_selected level",
        "[lua][1]: OptionsWindow: value_changed credits_list",
        "[lua][1]: OptionsWindow: check_changed sound",
        "[lua][1]: OptionsWindow: value_changed music",
        "[lua][1]: OptionsWindow: change_checked mode",
        "[lua][1]: OptionsWindow: pressed options_tabs",
        "[lua][1]: OptionsWindow: panel_selected tabs",
        "[lua][1]: OptionsWindow: value_changed records_table",
        "[lua][1]: OptionsWindow: row_selected records",
        "[lua][1]: OptionsWindow: pressed close",
        "[lua][1]: MainMenu: options closed 1",
    };
    ExpectLinesInOrder(log, lines);
    size_t changes = 0;
    for (size_t p = log.find("OptionsWindow: text_changed name"); p != std::string::npos;
         p = log.find("OptionsWindow: text_changed name", p + 1))
        ++changes;
    EXPECT_EQ(changes, 6u) << "one per letter; the space was refused";
    EXPECT_EQ(log.find("][3]: "), std::string::npos) << "no error line:\n" << log;
}

TEST_F(SampleGame, CreateDumpsWritesEveryDumpAndASecondRunDrawsFromThem)
{
    const pid_t pid = Start({"--create-dumps"});
    ASSERT_EQ(Wait(pid), 0) << ReadAll(root / "output.txt");
    ExpectCleanLog(false);
    for (const char* dump : {"properties/resources.bindump", "properties/sounds.bindump", "properties/clips.bindump", "properties/particles.bindump",
                             "fonts/sample.xml.bindump", "strings.xml.bin_utf16le", "strings.xml.bin_utf32le"}) {
        EXPECT_TRUE(fs::exists(game / dump)) << dump;
        EXPECT_FALSE(fs::exists(game / (std::string(dump) + ".tmp"))) << dump;
    }

    // Without the XML the descriptions can only come from the dumps.
    for (const char* xml : {"properties/resources.xml", "properties/sounds.xml", "properties/clips.xml", "properties/particle.xml",
                            "fonts/sample.xml"})
        fs::remove(game / xml);
    fs::remove(LogPath());
    RunToFirstScreen();
    ExpectCleanLog();
}

TEST_F(SampleGame, RecordRunShowsItsMarkerAndSavesItsFileWhenStopped)
{
    RunToFirstScreen(true);
    ExpectCleanLog();
    // Nobody moves the pointer on the virtual display, but the window appearing under it may
    // count as a move: the file is whole, with as many records as its count says.
    std::ifstream f(game / "recorded.replay", std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(f), {}};
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 4), (std::vector<unsigned char>{16, 0, 0, 0}));
    const size_t count = bytes[4] | size_t(bytes[5]) << 8 | size_t(bytes[6]) << 16 | size_t(bytes[7]) << 24;
    EXPECT_EQ(bytes.size(), 8 + 16 * count);
    EXPECT_FALSE(fs::exists(game / "recorded.replay.tmp"));
}

} // namespace

namespace {

// "Play" on the sample's menu starts the first level: the quest state is made, the game window
// replaces the menu, the quest script's StartLevel runs, and the window shows the level's title.
// The level's title in the font's white, centred over the inventory row.
bool TitleShown(const Frame& f)
{
    for (int y = kTitleRow - 10; y <= kTitleRow + 10; ++y)
        if (f.RowHas(y, 390, 400, kText) && f.RowHas(y, 610, 630, kText) && !f.RowHas(y, 0, 380, kText))
            return true;
    return false;
}

TEST_F(SampleGame, PlayStartsTheFirstLevelInTheGameWindow)
{
    fs::copy_file(fs::path(QZ_BINARY_DIR) / "game" / "scripts" / "main.lua", game / "scripts" / "main.lua");
    using qz::replay::MakePointerRecord;
    // Positions are the main window's own: "Play" lies in the middle of the menu's first button.
    const int px = kPlayX - kMenuX, py = kPlayY - kMenuY;
    const std::vector<qz::replay::EventRecord> events{
        MakePointerRecord(qz::replay::EventMouseMove, 0, 0, px, py, 300),
        MakePointerRecord(qz::replay::EventMouseDown, 0, 0, px, py, 400),
        MakePointerRecord(qz::replay::EventMouseUp, 0, 0, px, py, 500),
        MakePointerRecord(qz::replay::EventMouseMove, 0, 0, 10, 10, 3600000),
    };
    const std::vector<uint8_t> bytes = qz::replay::SerializeEvents(events);
    std::ofstream(game / "play.replay", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const pid_t pid = Start({"playback", "play.replay"});
    Frame frame;
    XFrame x;
    const bool started = WaitFor(
        [&] {
            const Window w = x.Find("Hidden Garden");
            return w && x.Grab(w, frame.pixels, frame.width, frame.height) && frame.width == kWidth &&
                   !Near(frame.At(kPlayX, kPlayY), kMenu) && TitleShown(frame);
        },
        30s);
    EXPECT_TRUE(started) << "size " << frame.width << "x" << frame.height << ", title shown "
                         << (frame.width ? TitleShown(frame) : false) << ", menu colour at Play " << std::hex
                         << (frame.width ? frame.At(kPlayX, kPlayY) : 0);
    ::kill(pid, SIGTERM);
    EXPECT_EQ(Wait(pid), 0) << ReadAll(root / "output.txt");
    const std::string log = Log();
    const char* const lines[] = {"[lua][1]: MainMenu: shown", "[lua][1]: MainMenu: pressed play",
                                 "[lua][1]: quest.StartLevel level1", "[lua][1]: Game: level1 started, quest answered 1"};
    size_t at = 0;
    for (const char* line : lines) {
        const size_t found = log.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << " in order in:\n" << log;
        if (found != std::string::npos)
            at = found;
    }
    EXPECT_EQ(log.find("[lua][3]: "), std::string::npos) << "the level's scripts ran cleanly:\n" << log;
}

} // namespace

namespace {

// The first level played by clicks: five objects in the room (the ring once the drawer is open),
// a wrong spot, the close-up through the door with its letter, closed by its button.
TEST_F(SampleGame, TheLevelIsPlayedToTheEnd)
{
    fs::copy_file(fs::path(QZ_BINARY_DIR) / "game" / "scripts" / "main.lua", game / "scripts" / "main.lua");
    using qz::replay::MakePointerRecord;
    std::vector<qz::replay::EventRecord> events;
    uint32_t t = 300;
    auto click = [&](int x, int y, uint32_t pause) {
        events.push_back(MakePointerRecord(qz::replay::EventMouseMove, 0, 0, x, y, t));
        events.push_back(MakePointerRecord(qz::replay::EventMouseDown, 0, 0, x, y, t + 50));
        events.push_back(MakePointerRecord(qz::replay::EventMouseUp, 0, 0, x, y, t + 100));
        t += pause;
    };
    click(kPlayX - kMenuX, kPlayY - kMenuY, 700); // positions from here on are the game window's
    for (const auto& [x, y] : {std::pair{200, 600}, {820, 640}, {600, 200}, {350, 300}, {100, 400}})
        click(x, y, 300);
    click(700, 520, 800); // the drawer opens
    click(700, 520, 300); // the ring behind its open middle
    click(940, 300, 500); // the door: the close-up
    click(512, 384, 300); // the letter
    click(512, 666, 300); // the close-up's button
    events.push_back(MakePointerRecord(qz::replay::EventMouseMove, 0, 0, 10, 10, 3600000));
    const std::vector<uint8_t> bytes = qz::replay::SerializeEvents(events);
    std::ofstream(game / "level.replay", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const pid_t pid = Start({"playback", "level.replay"});
    constexpr uint32_t kKey = 0xE0B030u, kLetter = 0xF0F0F0u;
    Frame frame;
    XFrame x;
    const bool done = WaitFor(
        [&] {
            const Window w = x.Find("Hidden Garden");
            return w && x.Grab(w, frame.pixels, frame.width, frame.height) && frame.width == kWidth &&
                   frame.RowHas(64, 192, 832, kKey) && frame.RowHas(64, 192, 832, kLetter) &&
                   !frame.RowHas(400, 200, 215, kMenu);
        },
        40s);
    EXPECT_TRUE(done) << "the inventory row holds the key and the letter, and the close-up is closed";
    ::kill(pid, SIGTERM);
    EXPECT_EQ(Wait(pid), 0) << ReadAll(root / "output.txt");
    const std::string log = Log();
    const char* const lines[] = {"[lua][1]: quest.StartLevel level1", "[lua][1]: quest: took room/key",
                                 "[lua][1]: quest: took room/coin",   "[lua][1]: quest: took room/star",
                                 "[lua][1]: quest: took room/feather", "[lua][1]: quest: wrong click",
                                 "[lua][1]: quest: took room/ring",   "[lua][1]: quest: took closeup/letter",
                                 "[lua][1]: level complete"};
    size_t at = 0;
    for (const char* line : lines) {
        const size_t found = log.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << " in order in:\n" << log;
        if (found != std::string::npos)
            at = found;
    }
    EXPECT_EQ(log.find("][3]: "), std::string::npos) << "no error line:\n" << log;
}

} // namespace

namespace {

// The saves' checksum as the checksum file holds it, computed here on its own: CRC-32 with the
// reflected polynomial, starting at 0, without the final inversion, as signed decimal.
std::string SavesChecksum(const std::string& bytes)
{
    uint32_t crc = 0;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int i = 0; i < 8; ++i) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return std::to_string(int32_t(crc));
}

} // namespace

// A first start with the sample's scripts makes the profile "Player" and saves it; SIGTERM runs
// quest.OnClose, which saves the options and the list; the next start finds the profile.
TEST_F(SampleGame, TheFirstRunMakesAndSavesAProfileThatTheNextRunFinds)
{
    fs::copy_file(fs::path(QZ_BINARY_DIR) / "game" / "scripts" / "main.lua", game / "scripts" / "main.lua");
    const std::vector<qz::replay::EventRecord> events{
        qz::replay::MakePointerRecord(qz::replay::EventMouseMove, 0, 0, 10, 10, 3600000)};
    const std::vector<uint8_t> bytes = qz::replay::SerializeEvents(events);
    std::ofstream(game / "wait.replay", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const fs::path saves = root / "data" / "QZ Samples" / "Hidden Garden" / "saves";
    for (int run = 0; run < 2; ++run) {
        const pid_t pid = Start({"playback", "wait.replay"});
        // "Run" has run once the main menu (160 x 80 at 312, 234) is on the screen.
        Frame frame;
        XFrame x;
        EXPECT_TRUE(WaitFor(
            [&] {
                const Window w = x.Find("Hidden Garden");
                return w && x.Grab(w, frame.pixels, frame.width, frame.height) && frame.width >= 1024 &&
                       Near(frame.At(315, 237), 0xFFC03070u);
            },
            30s));
        ::kill(pid, SIGTERM);
        EXPECT_EQ(Wait(pid), 0) << ReadAll(root / "output.txt");
        const std::string log = Log();
        EXPECT_EQ(log.find("[lua][1]: Profiles: created Player") != std::string::npos, run == 0) << log;
        EXPECT_EQ(log.find("][3]: "), std::string::npos) << "no error line:\n" << log;
        const std::string list = ReadAll(saves / "saves.xml");
        EXPECT_NE(list.find("<Profiles current_profile_name=\"Player\" >"), std::string::npos) << list;
        EXPECT_EQ(qz::testing::CountOccurrences(list, "<profile name=\"Player\""), 1) << list;
        EXPECT_EQ(ReadAll(saves / "saves.xml.crc"), SavesChecksum(list));
        EXPECT_NE(ReadAll(saves / "options.xml").find("<profile_options guid=\""), std::string::npos);
        EXPECT_NE(log.find("[lua][1]: MainMenu: shown"), std::string::npos) << log;
        EXPECT_FALSE(fs::exists(saves / "corrupt"));
        fs::remove(LogPath());
    }
    // A run killed outright (no close script) leaves saves that the next start accepts.
    for (int signal : {SIGKILL, SIGTERM}) {
        const pid_t pid = Start({"playback", "wait.replay"});
        Frame frame;
        XFrame x;
        EXPECT_TRUE(WaitFor(
            [&] {
                const Window w = x.Find("Hidden Garden");
                return w && x.Grab(w, frame.pixels, frame.width, frame.height) && frame.width >= 1024 &&
                       Near(frame.At(315, 237), 0xFFC03070u);
            },
            30s));
        ::kill(pid, signal);
        EXPECT_EQ(Wait(pid), signal == SIGKILL ? 1000 + SIGKILL : 0);
    }
    const std::string log = Log();
    EXPECT_EQ(log.find("does not match its checksum"), std::string::npos) << log;
    EXPECT_EQ(log.find("[lua][1]: Profiles: created Player"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(saves / "corrupt"));
}
