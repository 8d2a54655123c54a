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

// The sample game's title screen (without its scripts) and its main menu, played back, recorded
// and drawn from its dumps.
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace qz::testing;
using qz::replay::MakeKeyRecord;
using qz::replay::MakePointerRecord;

class TitleScreen : public SampleGame {
protected:
    void SetUp() override
    {
        SampleGame::SetUp();
        if (!IsSkipped() && !HasFatalFailure())
            RemoveScripts();
    }

    // The first screen as the sample describes it: sky and ground of the background, the moving
    // star on its line (past its first second, so the clip has been playing a while), the caption
    // in the bitmap font (row 112 crosses its middle bars), sparks of the particle effect over the
    // ground line, and the replay marker in the top-left corner.
    static bool IsFirstScreen(const Frame& f, uint32_t marker)
    {
        return Near(f.At(100, 100), kSky) && Near(f.At(900, 400), kSky) && Near(f.At(100, 700), kGround) &&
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
    // The title clip's sound cue reached the mix, and no menu music (no scripts, no menu).
    const Mix mix = ReadMix();
    EXPECT_GT(mix.Loudest(), 0.01);
    const double cue = mix.ToneAmplitude(kTitleCueHz, 0, mix.Seconds());
    EXPECT_GT(cue, 4 * mix.ToneAmplitude(kMenuMusicHz, 0, mix.Seconds())) << "the cue's own frequency";
}

// The sample's own main menu (scripts/main.lua) with its music: a replay drags it and answers its
// "quit?"; the custom cursor's sprite follows the pointer that playback moves.
TEST_F(SampleGame, TheMainMenuIsDraggedItsQuitQuestionAnsweredAndItsMusicPlays)
{
    // Positions are the main window's own: the menu (400 x 240 at 312, 264) is the main window.
    // The keys come first: once the frame shows the window moved, they have been handled.
    WriteReplay("menu.replay", {
                                   MakeKeyRecord(qz::replay::EventKeyDown, 0, 10014, 0x00010001u, 100),
                                   MakeKeyRecord(qz::replay::EventKeyDown, 0, 10012, 0x001C0001u, 300),
                                   MakePointerRecord(qz::replay::EventMouseMove, 0, 0, 20, 20, 400),
                                   MakePointerRecord(qz::replay::EventMouseDown, 0, 0, 20, 20, 500),
                                   MakePointerRecord(qz::replay::EventMouseMove, 0, 0, 120, 70, 600),
                                   MakePointerRecord(qz::replay::EventMouseUp, 0, 0, 20, 20, 700),
                                   MakePointerRecord(qz::replay::EventMouseMove, 0, 0, 10, 10, 3600000),
                               });
    const auto opened = std::chrono::steady_clock::now();
    GameProcess& run = Start({"playback", "menu.replay"});
    // The menu's frame ring at its new corner (412, 314) and its panel inside; nothing left at the
    // old corner. Playback warped the pointer to its last move, (120, 70) of the design area, and
    // the pointer sprite's tip (its centre) is there.
    const auto [moved, frame] = WaitForFrame([](const Frame& f) {
        return Near(f.At(413, 315), kWindowFrame) && Near(f.At(430, 330), kWindowPanel) &&
               !Near(f.At(313, 265), kWindowFrame) && Near(f.At(122, 78), kCursorFill);
    });
    EXPECT_TRUE(moved) << "the menu's ring is at " << frame.Find(kWindowFrame).first << ","
                       << frame.Find(kWindowFrame).second << " (want 412,314), the sprite at "
                       << frame.Find(kCursorFill).first << "," << frame.Find(kCursorFill).second << " (want 120,70 to its tip)";
    EXPECT_FALSE(frame.RowHas(28, 0, 60, kCursorFill)) << "no sprite left where the pointer was before";
    // A few seconds of menu music, then the end.
    std::this_thread::sleep_until(opened + 8s);
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(), 0) << Output();

    ExpectLinesInOrder({"[lua][1]: Init: ui timer 'ui' at speed 1, sound volume 80, music volume 60",
                        "[sample][1]: started: Hidden Garden: Main menu, Quit?, Score: 0",
                        "[lua][1]: MainMenu: shown", "[lua][1]: MainMenu.OnKeyDown escape",
                        "[lua][1]: QuitDialog.OnKeyDown return", "[lua][1]: MainMenu: quit? answered 1",
                        "[lua][1]: MainMenu.OnMouseDown 20,20"});
    ExpectCleanLog(false);
    // The last seconds of the mix (before the shutdown's own sounds) hold the menu loop's tone,
    // faded in, and no title cue: the scripts' menu replaced the title screen.
    const Mix mix = ReadMix();
    ASSERT_GT(mix.Seconds(), 4.0);
    const double from = mix.Seconds() - 2.5, to = mix.Seconds() - 0.5;
    const double music = mix.ToneAmplitude(kMenuMusicHz, from, to);
    EXPECT_GT(music, 0.02);
    EXPECT_GT(music, 10 * mix.ToneAmplitude(kTitleCueHz, from, to));
    EXPECT_GT(music, 10 * mix.ToneAmplitude(kMenuMusicHz * 1.5, from, to)) << "a tone, not noise";
    for (double hz : kGameMusicHz)
        EXPECT_GT(music, 10 * mix.ToneAmplitude(hz, from, to)) << "the game music's group stays silent: " << hz << " Hz";
    // Before that, the windows' chimes: opening the menu and "quit?", closing "quit?".
    const double silence = mix.ToneAmplitude(kTitleCueHz, 0, from);
    EXPECT_GT(mix.ToneAmplitude(kWindowOpenHz, 0, from), std::max(0.002, 10 * silence));
    EXPECT_GT(mix.ToneAmplitude(kWindowCloseHz, 0, from), std::max(0.002, 10 * silence));
}

TEST_F(TitleScreen, CreateDumpsWritesEveryDumpAndASecondRunDrawsFromThem)
{
    ASSERT_EQ(Start({"--create-dumps"}).Wait(), 0) << Output();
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
