#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "e2e/sample_game.h"

// The sample game's loading window (without its scripts, nothing replaces it), its logos and its
// main menu, played back, recorded and drawn from its dumps.
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace qz::testing;
using qz::replay::MakeKeyRecord;
using qz::replay::MakePointerRecord;

// The game window's level title sits on kTitleRow, below the inventory row.
constexpr int kTitleRow = 132;

class TitleScreen : public SampleGame {
protected:
    void SetUp() override
    {
        SampleGame::SetUp();
        if (!IsSkipped() && !HasFatalFailure())
            RemoveScripts();
    }

    // The loading window as the sample describes it, with nothing to hand over to: its story clip
    // (the title clip) with sky and ground of the background, the moving star on its line (past
    // its first second, so the clip has been playing a while), the caption in the bitmap font
    // (row 112 crosses its middle bars), sparks of the particle effect over the ground line; its
    // progress clip at the bottom (the thumb at the start of its track: the load reports no
    // steps); and the replay marker in the top-left corner.
    static bool IsFirstScreen(const Frame& f, uint32_t marker)
    {
        return Near(f.At(422, 740), kProgressThumb) && Near(f.At(560, 740), kTrack) &&
               Near(f.At(100, 100), kSky) && Near(f.At(900, 400), kSky) && Near(f.At(100, 700), kGround) &&
               Near(f.At(1000, 760), kGround) && Near(f.At(5, 25), marker) && Near(f.At(60, 60), kSky) &&
               f.RowHas(560, 420, 880, kStar) && f.RowHas(112, 300, 580, kText) && !f.RowHas(112, 0, 290, kText) &&
               f.CountSparks(200, 300, 824, 510) >= 50;
    }

    // Runs the game in a replay mode until its first screen is on the display, then stops it with
    // SIGTERM. The replay moves the pointer over the screen and then waits far beyond any test
    // run, so playback (and its marker) is still on when the frame is read.
    Frame RunToFirstScreen(bool record = false)
    {
        std::vector<qz::replay::EventRecord> events;
        for (int i = 0; i < 10; ++i)
            events.push_back(MakePointerRecord(qz::replay::EventMouseMove, 0, 0, 300 + 20 * i, 300, 50 * i));
        events.push_back(MakePointerRecord(qz::replay::EventMouseDown, 0, 0, 500, 300, 600));
        events.push_back(MakePointerRecord(qz::replay::EventMouseUp, 0, 0, 500, 300, 650));
        events.push_back(MakeKeyRecord(qz::replay::EventKeyDown, 0, 0x41, 0x001E0001u, 700));
        events.push_back(MakeKeyRecord(qz::replay::EventKeyUp, 0, 0x41, 0xC01E0001u, 750));
        events.push_back(MakePointerRecord(qz::replay::EventMouseMove, 0, 0, 10, 10, 3600000));
        WriteReplay("e2e.replay", events);
        GameProcess& run = Start({record ? "record" : "playback", record ? "recorded.replay" : "e2e.replay"});
        const auto [shown, frame] =
            WaitForFrame([&](const Frame& f) { return IsFirstScreen(f, record ? kRecordMarker : kPlayMarker); });
        EXPECT_TRUE(shown) << "size " << frame.width << "x" << frame.height << std::hex << " sky "
                           << (frame.width ? frame.At(100, 100) : 0) << " ground " << (frame.width ? frame.At(100, 700) : 0)
                           << " marker " << (frame.width ? frame.At(5, 25) : 0);
        run.Signal(SIGTERM);
        EXPECT_EQ(run.Wait(), 0) << Output();
        return frame;
    }
};

TEST_F(TitleScreen, PlaybackRunShowsTheFirstScreenAndStopsCleanlyOnSigterm)
{
    RunToFirstScreen();
    ExpectCleanLog();
    // The story clip's sound cue (the title clip's) reached the mix, and no menu music (no
    // scripts, no menu).
    const Mix mix = ReadMix();
    EXPECT_GT(mix.Loudest(), 0.01);
    const double cue = mix.ToneAmplitude(kTitleCueHz, 0, mix.Seconds());
    EXPECT_GT(cue, 4 * mix.ToneAmplitude(kMenuMusicHz, 0, mix.Seconds())) << "the cue's own frequency";
}

// The sample's two logos come first, each centred and faded in; a replayed click skips each one,
// then the loading runs and the scripts' "Run" opens the main menu.
TEST_F(SampleGame, TheLogosShowUntilClickedAndTheScriptsRunOnce)
{
    RestoreLogos();
    // The logo (400 x 240) is centred: its middle, and each logo's mark in a corner of its own.
    auto logoShown = [](int i) {
        return [i](const Frame& f) {
            return Near(f.At(512, 384), kBranchLogos[i]) && Near(f.At(i == 0 ? 360 : 664, i == 0 ? 312 : 456), kBranchMark) &&
                   !Near(f.At(i == 0 ? 664 : 360, i == 0 ? 456 : 312), kBranchMark) && Near(f.At(100, 100), 0);
        };
    };
    // Each logo is at full alpha from 1 s to 3 s after it appears.
    WriteReplay("logos.replay", {
                                    MakePointerRecord(qz::replay::EventMouseDown, 0, 0, 500, 300, 2600),
                                    MakePointerRecord(qz::replay::EventMouseUp, 0, 0, 500, 300, 2650),
                                    MakePointerRecord(qz::replay::EventMouseDown, 0, 0, 500, 300, 5100),
                                    MakePointerRecord(qz::replay::EventMouseUp, 0, 0, 500, 300, 5150),
                                    MakePointerRecord(qz::replay::EventMouseMove, 0, 0, 10, 10, 3600000),
                                });
    GameProcess& run = Start({"playback", "logos.replay"});
    for (int i : {0, 1}) {
        const auto [shown, frame] = WaitForFrame(logoShown(i));
        EXPECT_TRUE(shown) << "logo " << i + 1 << ": the middle is " << std::hex << (frame.width ? frame.At(512, 384) : 0);
    }
    const auto [menu, frame] = WaitForFrame([](const Frame& f) { return Near(f.At(kMenuX + 1, kMenuY + 1), kWindowFrame); });
    EXPECT_TRUE(menu) << "the scripts' menu after the logos";
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(), 0) << Output();
    ExpectCleanLog(false);
}

// The sample's own main menu (scripts/main.lua) with its music: a replay drags it and answers its
// "quit?" with no (Escape); the custom cursor's sprite follows the pointer that playback moves.
TEST_F(SampleGame, TheMainMenuIsDraggedItsQuitQuestionAnsweredAndItsMusicPlays)
{
    // Positions are the screen's, the menu (400 x 240 at 312, 234) being the main window. The
    // keys come first, once the menu has dropped in: once the frame shows the window moved, they
    // have been handled. The drag starts a second after them, so a loaded machine closes the
    // question before the press.
    constexpr int t = kMenuSettled;
    WriteReplay("menu.replay", {
                                   MakeKeyRecord(qz::replay::EventKeyDown, 0, 10014, 0x00010001u, t),
                                   MakeKeyRecord(qz::replay::EventKeyDown, 0, 10014, 0x00010001u, t + 200),
                                   MakePointerRecord(qz::replay::EventMouseMove, 0, 0, kMenuX + 20, kMenuY + 20, t + 1300),
                                   MakePointerRecord(qz::replay::EventMouseDown, 0, 0, kMenuX + 20, kMenuY + 20, t + 1400),
                                   MakePointerRecord(qz::replay::EventMouseMove, 0, 0, kMenuX + 120, kMenuY + 70, t + 1500),
                                   MakePointerRecord(qz::replay::EventMouseUp, 0, 0, kMenuX + 120, kMenuY + 70, t + 1600),
                                   MakePointerRecord(qz::replay::EventMouseMove, 0, 0, 10, 10, 3600000),
                               });
    GameProcess& run = Start({"playback", "menu.replay"});
    // The menu's frame ring at its new corner (412, 284) and its panel inside; nothing left at the
    // old corner. Playback warped the pointer to its last move, (432, 304) of the design area (on
    // the moved menu, where the drag ended), and the pointer sprite's tip (its centre) is there. The menu's clip widget went with it: its two
    // turning stars keep their centres 40 and 360 pixels from the menu's left, 192 below its top.
    const auto [moved, frame] = WaitForFrame([](const Frame& f) {
        return Near(f.At(413, 285), kWindowFrame) && Near(f.At(430, 300), kWindowPanel) &&
               !Near(f.At(313, 235), kWindowFrame) && Near(f.At(434, 312), kCursorFill) &&
               Near(f.At(412 + 40, 284 + 192), kStar) && Near(f.At(412 + 360, 284 + 192), kStar);
    });
    EXPECT_TRUE(moved) << "the menu's ring is at " << frame.Find(kWindowFrame).first << ","
                       << frame.Find(kWindowFrame).second << " (want 412,284), the sprite at "
                       << frame.Find(kCursorFill).first << "," << frame.Find(kCursorFill).second << " (want 432,304 to its tip)";
    EXPECT_FALSE(frame.RowHas(262, 320, 372, kCursorFill)) << "no sprite left where the pointer was before";
    // Three more seconds of the mix once the drag is seen done, then the end: the span checked
    // below is the last of them, however slowly a loaded machine got here.
    const double mixed = WaitForMoreMix(3.0);
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(), 0) << Output();

    ExpectLinesInOrder({"[lua][1]: Init: ui timer 'ui' at speed 1, sound volume 80, music volume 70",
                        "[sample][1]: started: Hidden Garden: Main menu, Quit?, Score: 0",
                        "[lua][1]: MainMenu: shown", "[lua][1]: MainMenu.OnKeyDown escape",
                        "[lua][1]: QuitDialog.OnKeyDown escape", "[lua][1]: MainMenu: quit? answered 0",
                        "[lua][1]: MainMenu.OnMouseDown 20,20"});
    ExpectCleanLog(false);
    // The last seconds of the mix before the end was asked for (the shutdown's own sounds come
    // after) hold the menu loop's tone, faded in, and no title cue: the scripts' menu replaced the
    // title screen.
    const Mix mix = ReadMix();
    ASSERT_GT(mixed, 4.0);
    ASSERT_GE(mix.Seconds(), mixed);
    const double from = mixed - 2.5, to = mixed;
    const double music = mix.ToneAmplitude(kMenuMusicHz, from, to);
    EXPECT_GT(music, 0.02);
    EXPECT_GT(music, 10 * mix.ToneAmplitude(kTitleCueHz, from, to));
    EXPECT_GT(music, 10 * mix.ToneAmplitude(kMenuMusicHz * 1.5, from, to)) << "a tone, not noise";
    for (double hz : kGameMusicHz)
        EXPECT_GT(music, 10 * mix.ToneAmplitude(hz, from, to)) << "the game music's group stays silent: " << hz << " Hz";
    // Before that, the windows' chimes: opening the menu and "quit?", closing "quit?" (measured
    // against a frequency nothing plays: the loading window's story clip plays the title cue).
    // Each chime is short: its loudest half second, not its share of the whole span.
    auto peak = [&](double hz) {
        double loudest = 0;
        for (double at = 0; at + 0.5 <= from; at += 0.25)
            loudest = std::max(loudest, mix.ToneAmplitude(hz, at, at + 0.5));
        return loudest;
    };
    const double silence = peak(1000.0);
    EXPECT_GT(peak(kWindowOpenHz), std::max(0.01, 10 * silence));
    EXPECT_GT(peak(kWindowCloseHz), std::max(0.01, 10 * silence));
}

// The options window of the sample's menu: a replay opens it with the menu's button; on the
// "Options" panel it types a name (whose space the game refuses), picks the second level, scrolls
// the credits, toggles the sound, drags the music slider and picks a window mode; on the "Records"
// panel it scrolls the table and selects a row; then it closes the window, which applies the options.
TEST_F(SampleGame, TheOptionsWindowTakesItsControlsAndRecords)
{
    // Positions are given from the menu's corner (312, 234 on the screen; the replay holds screen
    // positions); the options window lies at the menu's top left corner. The panels start at
    // (8, 40) in the window (sample/properties/gui.xml).
    std::vector<qz::replay::EventRecord> events;
    int time = kMenuSettled;
    auto pointer = [&](int kind, int x, int y) {
        events.push_back(MakePointerRecord(kind, 0, 0, kMenuX + x, kMenuY + y, time));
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
        events.push_back(MakeKeyRecord(qz::replay::EventChar, 0, ch, 0x00000001u, time));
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
    click(280, 136); // and the first again: closing applies the choice, and the frames are read in a window
    time = kMenuSettled + 7000; // time enough to read the name box
    click(200, 24);  // the "Records" tab
    click(426, 150); // the table's lower arrow: 35 further down
    click(150, 112); // row 3, now at 97 to 125
    pointer(qz::replay::EventMouseMove, -200, -200); // the pointer's sprite off the row that is read
    time = kMenuSettled + 12000; // time enough to read the selected row
    click(60, 378);  // Close
    events.push_back(MakePointerRecord(qz::replay::EventMouseMove, 0, 0, 10, 10, 3600000));
    WriteReplay("options.replay", events);
    GameProcess& run = Start({"playback", "options.replay"});

    // The name box (240 x 32 at 16, 48 in the window; text from 4 in) shows six white glyphs of
    // 20 pixels: "AnnLee", without the space, and nothing after them but the caret. (Playback
    // moves the pointer, and its sprite, to the replay's positions: by then to the right of and
    // below the box.)
    constexpr int kBoxX = 312 + 16 + 4, kBoxY = 234 + 48;
    constexpr uint32_t kPanel = 0x404850u, kField = 0x203040u, kSelectedRow = 0x2080C0u;
    auto cellHasText = [](const Frame& f, int cell) {
        for (int y = kBoxY; y < kBoxY + 32; ++y)
            for (int x = kBoxX + 20 * cell; x < kBoxX + 20 * cell + 20; ++x)
                if (Near(f.At(x, y), kText))
                    return true;
        return false;
    };
    const bool typed = WaitForFrame([&](const Frame& f) {
                           for (int cell = 0; cell < 6; ++cell)
                               if (!cellHasText(f, cell))
                                   return false;
                           return !cellHasText(f, 6) && !cellHasText(f, 7) && Near(f.At(kBoxX + 200, kBoxY + 2), kField);
                       }).first;
    EXPECT_TRUE(typed) << "six glyphs in the name box";
    const auto [selected, frame] =
        WaitForFrame([](const Frame& f) { return Near(f.At(312 + 150, 234 + 112), kSelectedRow); });
    EXPECT_TRUE(selected) << "the selected row's background, " << std::hex << (frame.width ? frame.At(462, 346) : 0);
    // The log is written out at the end: the window's panel going from the screen tells it closed.
    const bool closed = WaitForFrame([](const Frame& f) { return !Near(f.At(312 + 474, 234 + 390), kPanel); }).first;
    EXPECT_TRUE(closed) << "the Close button ended the options window";
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(), 0) << Output();
    ExpectLinesInOrder({
        "[lua][1]: MainMenu: pressed options",
        "[lua][1]: OptionsWindow: got_focus name",
        "[lua][1]: OptionsWindow: text_changed name",
        "[lua][1]: OptionsWindow: name text A\n",
        "[lua][1]: OptionsWindow: name text AnnLee\n",
        "[lua][1]: OptionsWindow: list_showed level",
        "[lua][1]: OptionsWindow: line_selected level_combo",
        "[lua][1]: OptionsWindow: level_combo line 1\n",
        "[lua][1]: OptionsWindow: line_selected level",
        "[lua][1]: OptionsWindow: level line 1\n",
        "[lua][1]: OptionsWindow: value_changed credits_list",
        "[lua][1]: OptionsWindow: credits_list value ",
        "[lua][1]: OptionsWindow: check_changed sound",
        "[lua][1]: OptionsWindow: sound checked false\n",
        "[lua][1]: OptionsWindow: value_changed music",
        "[lua][1]: OptionsWindow: music value 0.",
        "[lua][1]: OptionsWindow: change_checked mode",
        "[lua][1]: OptionsWindow: mode choice 1\n",
        "[lua][1]: OptionsWindow: mode choice 0\n",
        "[lua][1]: OptionsWindow: pressed options_tabs",
        "[lua][1]: OptionsWindow: panel_selected tabs",
        "[lua][1]: OptionsWindow: value_changed records_table",
        "[lua][1]: OptionsWindow: records_table value ",
        "[lua][1]: OptionsWindow: row_selected records",
        "[lua][1]: OptionsWindow: records row ",
        "[lua][1]: OptionsWindow: pressed close",
        "[lua][1]: Options: applied difficulty 1, sound 0, music ",
        "[lua][1]: MainMenu: options closed 1",
    });
    const std::string log = Log();
    EXPECT_EQ(CountOccurrences(log, "OptionsWindow: text_changed name"), 6) << "one per letter; the space was refused";
    EXPECT_EQ(log.find("][3]: "), std::string::npos) << "no error line:\n" << log;
}

TEST_F(TitleScreen, CreateDumpsWritesEveryDumpAndASecondRunDrawsFromThem)
{
    ASSERT_EQ(Start({"--create-dumps"}).Wait(), 0) << Output();
    ExpectCleanLog();
    for (const char* dump : {"properties/resources.bindump", "properties/sounds.bindump", "properties/clips.bindump", "properties/particles.bindump",
                             "fonts/sample.xml.bindump", "strings.xml.bin_utf16le", "strings.xml.bin_utf32le",
                             "properties/quest.bindump"}) {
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

TEST_F(TitleScreen, RecordRunShowsItsMarkerAndSavesItsFileWhenStopped)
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
// The level's title, "LEVEL 1" in the font's white (seven glyphs 20 pixels apart), centred under
// the inventory row.
bool TitleShown(const Frame& f)
{
    for (int y = kTitleRow - 10; y <= kTitleRow + 10; ++y)
        if (f.RowHas(y, 440, 462, kText) && f.RowHas(y, 560, 584, kText) && !f.RowHas(y, 0, 430, kText) &&
            !f.RowHas(y, 594, kWidth, kText))
            return true;
    return false;
}

TEST_F(SampleGame, PlayStartsTheFirstLevelInTheGameWindow)
{
    using qz::replay::MakePointerRecord;
    // Positions are the screen's: "Play" lies in the middle of the menu's first button, the menu
    // (the main window) at (312, 234).
    const int px = kPlayX, py = kPlayY;
    const std::vector<qz::replay::EventRecord> events{
        MakePointerRecord(qz::replay::EventMouseMove, 0, 0, px, py, kMenuSettled),
        MakePointerRecord(qz::replay::EventMouseDown, 0, 0, px, py, kMenuSettled + 100),
        MakePointerRecord(qz::replay::EventMouseUp, 0, 0, px, py, kMenuSettled + 200),
        MakePointerRecord(qz::replay::EventMouseMove, 0, 0, 10, 10, 3600000),
    };
    const std::vector<uint8_t> bytes = qz::replay::SerializeEvents(events);
    std::ofstream(game / "play.replay", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    GameProcess& run = Start({"playback", "play.replay"});
    const auto [started, frame] = WaitForFrame([](const Frame& f) { return TitleShown(f); });
    EXPECT_TRUE(started) << "title shown " << (frame.width ? TitleShown(frame) : false);
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(), 0) << Output();
    ExpectLinesInOrder({"[lua][1]: MainMenu: shown", "[lua][1]: MainMenu: pressed play",
                                 "[lua][1]: quest.StartLevel level1", "[lua][1]: Game: level1 started, quest answered 1"});
    const std::string log = Log();
    EXPECT_EQ(log.find("[lua][3]: "), std::string::npos) << "the level's scripts ran cleanly:\n" << log;
}

// The window carries the game's icon, "icon.png" of its data (tools/samplemaker: the star box's
// purple with a yellow star in its middle, 32 pixels).
TEST_F(SampleGame, TheWindowShowsTheGamesIcon)
{
    WriteReplay("wait.replay", ClickReplay().Events());
    GameProcess& run = Start({"playback", "wait.replay"});
    XFrame x;
    std::vector<uint32_t> icon;
    int width = 0, height = 0;
    const bool shown = WaitUntil(
        [&] {
            const Window w = x.Find("Hidden Garden");
            return w && x.Icon(w, icon, width, height);
        },
        std::chrono::seconds(120));
    EXPECT_TRUE(shown) << "no icon on the game's window";
    if (shown) {
        EXPECT_EQ(width, 32);
        EXPECT_EQ(height, 32);
        ASSERT_EQ(icon.size(), 32u * 32u);
        EXPECT_EQ(icon[0], 0xFF9040C0u) << std::hex << icon[0];
        EXPECT_EQ(icon[16 * 32 + 16], 0xFFFFD020u) << std::hex << icon[16 * 32 + 16];
    }
    EXPECT_TRUE(WaitForFrame(MenuShown).first) << "the game runs on to its menu";
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(), 0) << Output();
    EXPECT_EQ(Log().find("window icon"), std::string::npos) << Log();
}

} // namespace

namespace {

uint32_t GreyOf(uint32_t rgb)
{
    const double g = 0.299 * double((rgb >> 16) & 0xFF) + 0.587 * double((rgb >> 8) & 0xFF) + 0.114 * double(rgb & 0xFF);
    const uint32_t v = uint32_t(g + 0.5);
    return v << 16 | v << 8 | v;
}

bool IsGrey(uint32_t rgb)
{
    const int r = int((rgb >> 16) & 0xFF), g = int((rgb >> 8) & 0xFF), b = int(rgb & 0xFF);
    return std::abs(r - g) <= 4 && std::abs(g - b) <= 4 && std::abs(r - b) <= 4;
}

// The level's end draws the frame through the sample's greyscale shader: the sampled points of
// the room, the sign and the inventory are grey, and the picture keeps its place (the inventory
// row at the top holds the letter and the key, now grey).
constexpr uint32_t kKey = 0xE0B030u;

bool GreyLevelEnd(const Frame& f)
{
    constexpr uint32_t kLetter = 0xF0F0F0u;
    for (const auto& [x, y] : {std::pair{100, 300}, {900, 400}, {100, 700}, {1000, 760}, {kExitPaintX, kExitPaintY},
                               {300, 200}, {700, 60}})
        if (!IsGrey(f.At(x, y)))
            return false;
    return Near(f.At(900, 400), GreyOf(kSky)) && Near(f.At(1000, 760), GreyOf(kGround)) &&
           f.RowHas(64, 192, 832, kLetter) && f.RowHas(64, 192, 832, GreyOf(kKey)) && !f.RowHas(64, 192, 832, kKey);
}

// The first level played by clicks: a press on the exit sign's transparent corner and one on its
// painted middle, five objects in the room (the ring once the drawer is open), a wrong spot, the
// close-up through the door with its letter, closed by its button. The level's end shows its
// "Level complete" label and turns grey; then the key is taken from the inventory onto the cursor,
// used on the scene, and taken again.
// The same replay gives the same log and the same last frame whether the quest comes from
// quest.xml or from the quest dump that "--create-dumps" writes.
class LevelReplay : public SampleGame {
protected:
    void WriteLevelReplay()
    {
        ClickReplay clicks;
        clicks.Play().PlayLevel();
        clicks.Click(779, 64, 300);  // the key's cell (the newest object comes first): the key goes on the cursor
        clicks.Click(100, 400, 500); // the key used beside every object: its inventory script runs
        clicks.Click(779, 64, 300);  // and back on the cursor
        clicks.Move(600, 400);
        WriteReplay("level.replay", clicks.Events());
    }

    // The "Level complete" label: white text over the sky, above the room's objects.
    static bool LevelCompleteShown(const Frame& f)
    {
        for (int y = 80; y < 112; ++y)
            if (f.RowHas(y, 420, 640, kText)) return true;
        return false;
    }

    void PlayToTheEnd()
    {
        GameProcess& run = Start({"playback", "level.replay"});
        // The cursor layer draws the key the player picked from the inventory at the mouse, in its
        // colours over the grey frame (the window's capture ends before the cursor is drawn).
        const auto [done, frame] = WaitForFrame(
            [](const Frame& f) {
                return GreyLevelEnd(f) && Near(f.At(615, 400), kKey) && Near(f.At(585, 400), kKey) &&
                       LevelCompleteShown(f);
            });
        EXPECT_TRUE(done) << "a grey frame with the key and the letter in the inventory row and the level complete "
                             "label"
                          << std::hex << " sky " << (frame.width ? frame.At(900, 400) : 0) << " sign "
                          << (frame.width ? frame.At(kExitPaintX, kExitPaintY) : 0);
        run.Signal(SIGTERM);
        EXPECT_EQ(run.Wait(), 0) << Output();
        ExpectLinesInOrder({"[lua][1]: quest.StartLevel level1", "[lua][1]: quest: wrong click",
                            "[lua][1]: GameWindow: mouse_move exit", "[lua][1]: quest: took room/key",
                            "[lua][1]: quest: took room/coin", "[lua][1]: quest: took room/star",
                            "[lua][1]: quest: took room/feather", "[lua][1]: quest: wrong click",
                            "[lua][1]: quest: took room/ring", "[lua][1]: quest: took closeup/letter",
                            "[lua][1]: quest: inventory closeup/letter,room/ring,room/feather,room/star,room/coin,"
                            "room/key",
                            "[lua][1]: level complete", "[lua][1]: quest: used room/key"});
        const std::string log = Log();
        EXPECT_EQ(log.find("][3]: "), std::string::npos) << "no error line:\n" << log;
        // The sign answered only on its painted pixels: its corner's move reported nothing and its
        // corner's press reached the scene; the press on its paint did not.
        EXPECT_LT(log.find("quest: wrong click"), log.find("GameWindow: mouse_move exit")) << log;
        size_t wrongClicks = 0;
        for (size_t at = log.find("quest: wrong click"); at != std::string::npos;
             at = log.find("quest: wrong click", at + 1))
            ++wrongClicks;
        EXPECT_EQ(wrongClicks, 2u) << log;
        EXPECT_EQ(log.find("level end: no pixel shaders"), std::string::npos) << log;
    }
};

TEST_F(LevelReplay, TheLevelIsPlayedToTheEnd)
{
    WriteLevelReplay();
    PlayToTheEnd();
}

TEST_F(LevelReplay, TheLevelIsPlayedToTheEndFromTheQuestDump)
{
    ASSERT_EQ(Start({"--create-dumps"}).Wait(), 0) << Output();
    ASSERT_TRUE(fs::exists(game / "properties/quest.bindump"));
    fs::remove(game / "properties/quest.xml");
    fs::remove(LogPath());
    WriteLevelReplay();
    PlayToTheEnd();
}

} // namespace

namespace {

// A first start with the sample's scripts asks for a name: the profile "Player" is made and saved;
// SIGTERM runs quest.OnClose, which saves the options and the list; the next start finds the
// profile and goes straight to the menu.
TEST_F(SampleGame, TheFirstRunMakesAndSavesAProfileThatTheNextRunFinds)
{
    RemoveProfiles();
    WriteReplay("name.replay", ClickReplay().Type(u"Player").Return().Events());
    WriteReplay("wait.replay", ClickReplay().Events());
    const fs::path saves = SavesFolder();
    for (int round = 0; round < 2; ++round) {
        GameProcess& run = Start({"playback", round == 0 ? "name.replay" : "wait.replay"});
        EXPECT_TRUE(WaitForFrame(&MenuShown).first);
        run.Signal(SIGTERM);
        EXPECT_EQ(run.Wait(), 0) << Output();
        const std::string log = Log();
        EXPECT_EQ(log.find("[lua][1]: Profiles: created Player") != std::string::npos, round == 0) << log;
        EXPECT_EQ(log.find("][3]: "), std::string::npos) << "no error line:\n" << log;
        const std::string list = ReadAll(saves / "saves.xml");
        EXPECT_NE(list.find("<Profiles current_profile_name=\"Player\" >"), std::string::npos) << list;
        EXPECT_EQ(CountOccurrences(list, "<profile name=\"Player\""), 1) << list;
        EXPECT_EQ(ReadAll(saves / "saves.xml.crc"), SavesChecksum(list));
        EXPECT_NE(ReadAll(saves / "options.xml").find("<profile_options guid=\""), std::string::npos);
        EXPECT_NE(log.find("[lua][1]: MainMenu: shown"), std::string::npos) << log;
        EXPECT_FALSE(fs::exists(saves / "corrupt"));
        fs::remove(LogPath());
    }
    // A run killed outright (no close script) leaves saves that the next start accepts.
    for (int signal : {SIGKILL, SIGTERM}) {
        GameProcess& run = Start({"playback", "wait.replay"});
        EXPECT_TRUE(WaitForFrame(&MenuShown).first);
        run.Signal(signal);
        EXPECT_EQ(run.Wait(), signal == SIGKILL ? 1000 + SIGKILL : 0);
    }
    const std::string log = Log();
    EXPECT_EQ(log.find("does not match its checksum"), std::string::npos) << log;
    EXPECT_EQ(log.find("[lua][1]: Profiles: created Player"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(saves / "corrupt"));
}

} // namespace
