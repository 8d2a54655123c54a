#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <string>

#include "e2e/sample_game.h"

// What a player sees of the sample beyond its main flow: the room without editor marks, the
// level's title and the hover hints where they belong, the options' volumes at start, and the
// mini-game left without winning it.
namespace {

using namespace qz::testing;

constexpr uint32_t kAreaOutline = 0xFFFF00u; // the editor's yellow outline of an area
constexpr uint32_t kCloseUpBack = 0xC03070u; // the close-up's frame (the logo picture)
constexpr uint32_t kStarBox = 0x9040C0u;
// The door area of the room (quest.xml): (880, 150) to (1000, 450).
constexpr int kDoorLeft = 880, kDoorTop = 150, kDoorRight = 1000;
// The close-up (quest.xml "closeup", 600 x 500 at 212, 134) and its letter in the middle.
constexpr int kLetterX = 512, kLetterY = 384;

bool RoomShown(const Frame& f)
{
    return Near(f.At(900, 400), kSky) && Near(f.At(1000, 760), kGround) && !Near(f.At(kMenuX + 1, kMenuY + 1), kWindowFrame);
}

bool CloseUpShown(const Frame& f)
{
    return Near(f.At(240, 160), kCloseUpBack) && Near(f.At(900, 700), kGround);
}

// White text in the rectangle [x0, x1) x [y0, y1).
bool TextIn(const Frame& f, int x0, int y0, int x1, int y1)
{
    for (int y = y0; y < y1; ++y)
        if (f.RowHas(y, x0, x1, kText))
            return true;
    return false;
}

// The door's outline and its corner marks: a few rows around its top edge, a few columns around
// its right edge.
bool DoorOutlined(const Frame& f)
{
    for (int y = kDoorTop - 4; y <= kDoorTop + 4; ++y)
        if (f.RowHas(y, kDoorLeft + 5, kDoorRight - 5, kAreaOutline) || f.RowHas(y, kDoorLeft - 4, kDoorLeft + 4, kText))
            return true;
    for (int y = kDoorTop + 10; y < 440; y += 10)
        if (f.RowHas(y, kDoorRight - 3, kDoorRight + 3, kAreaOutline))
            return true;
    return false;
}

// The hover hint is drawn 10 pixels right of and below the pointer, in the font's white.
bool HintAt(const Frame& f, int x, int y)
{
    return TextIn(f, x + 10, y + 8, x + 140, y + 34);
}

// The level's title row, under the inventory; its glyphs are 20 pixels apart and centred.
constexpr int kTitleTop = 120, kTitleBottom = 146;

// "LEVEL 1": seven glyphs from 442 to 582, nothing beside them.
bool TitleReadsLevel1(const Frame& f)
{
    return TextIn(f, 440, kTitleTop, 460, kTitleBottom) && TextIn(f, 560, kTitleTop, 582, kTitleBottom) &&
           !TextIn(f, 0, kTitleTop, 430, kTitleBottom) && !TextIn(f, 594, kTitleTop, kWidth, kTitleBottom);
}

class SampleScreens : public SampleGame {};

// The room shows no editor outline of the door; the title reads "LEVEL 1" (seven glyphs) and
// goes while the close-up is open, where it would lie over the close-up's picture; the letter's
// hint shows while the pointer is over the letter and goes with the letter into the inventory.
TEST_F(SampleScreens, TheGameViewShowsNoEditorMarksAndNoStaleTexts)
{
    ClickReplay clicks;
    clicks.Play(1500);
    clicks.Move(100, 400).Wait(4000);         // time enough to read the room
    clicks.Click(940, 300, 1500);             // the door: the close-up
    clicks.Move(kLetterX, kLetterY).Wait(4000); // over the letter: its hint
    clicks.Click(kLetterX, kLetterY, 300);    // taken
    WriteReplay("screens.replay", clicks.Events());
    GameProcess& run = Start({"playback", "screens.replay"});

    // The room: a short centred title, and no outline.
    const auto [room, roomFrame] = WaitForFrame([](const Frame& f) { return RoomShown(f) && TitleReadsLevel1(f); });
    EXPECT_TRUE(room) << "the room with its title \"LEVEL 1\"";
    if (room)
        EXPECT_FALSE(DoorOutlined(roomFrame)) << "the door area's editor outline is drawn in the game view";
    // The close-up with the pointer over its letter: the hint, and no title over the picture.
    const auto [hinted, hintFrame] = WaitForFrame([](const Frame& f) { return CloseUpShown(f) && HintAt(f, kLetterX, kLetterY); });
    EXPECT_TRUE(hinted) << "the letter's hint at the pointer";
    if (hinted)
        EXPECT_FALSE(TextIn(hintFrame, 212, kTitleTop, 812, kTitleBottom)) << "the level's title over the close-up";
    // Taken: the letter leaves the close-up, and its hint leaves the screen.
    const auto [taken, takenFrame] = WaitForFrame([](const Frame& f) {
        return CloseUpShown(f) && Near(f.At(kLetterX - 20, kLetterY - 20), kCloseUpBack);
    });
    EXPECT_TRUE(taken) << "the letter taken";
    if (taken)
        EXPECT_TRUE(WaitForFrame([](const Frame& f) { return CloseUpShown(f) && !HintAt(f, kLetterX, kLetterY); }).first)
            << "the hint \"LETTER\" stays on the screen after the letter went into the inventory";
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(), 0) << Output();
    ExpectLinesInOrder({"[lua][1]: quest.StartLevel level1", "[lua][1]: quest: took closeup/letter"});
    EXPECT_EQ(Log().find("][3]: "), std::string::npos) << "no error line:\n" << Log();
}

// The player's saved volumes are the ones the game starts with: the menu's own volumes in
// constants.xml serve only a game that keeps no saves.
TEST_F(SampleScreens, TheSavedVolumesWinAtStart)
{
    std::ofstream(SavesFolder() / "options.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Options >\n<Profiles_Options >\n"
           "<profile_options guid=\"e2e0player\" >\n<option id=\"sound_volume\" value=\"33\" />\n"
           "<option id=\"music_volume\" value=\"44\" />\n</profile_options>\n</Profiles_Options>\n</Options>\n";
    WriteReplay("idle.replay", ClickReplay().Events());
    GameProcess& run = Start({"playback", "idle.replay"});
    EXPECT_TRUE(WaitForFrame(MenuShown).first);
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(), 0) << Output();
    ExpectLinesInOrder({"[lua][1]: Init: ui timer 'ui' at speed 1, sound volume 33, music volume 44",
                        "[lua][1]: MainMenu: shown"});
}

// The star box's mini-game can be left without winning it, by Escape and by its "Close" button;
// the box stays in the room each time and opens the game again.
bool MiniGameOpen(const Frame& f)
{
    return Near(f.At(212 + 1, 134 + 1), kWindowFrame) && Near(f.At(212 + 40, 134 + 40), kWindowPanel);
}

bool BoxInTheRoom(const Frame& f)
{
    // The box's corner: its middle holds a star.
    return !MiniGameOpen(f) && Near(f.At(446, 406), kStarBox) && !f.RowHas(64, 192, 832, kStarBox);
}

TEST_F(SampleScreens, TheMiniGameIsLeftByEscapeOrItsCloseButton)
{
    ClickReplay clicks;
    clicks.Play(1500);
    clicks.Click(470, 430, 4000);                              // the star box
    clicks.Click(212 + 12 + 60 + 32, 134 + 12 + 80 + 32, 300); // one star found
    clicks.Escape(4000);                                       // left
    clicks.Click(470, 430, 4000);                              // again
    clicks.Click(212 + 240 + 60, 134 + 500 + 18, 4000);        // its Close button
    WriteReplay("leave.replay", clicks.Events());
    GameProcess& run = Start({"playback", "leave.replay"});
    EXPECT_TRUE(WaitForFrame(MiniGameOpen).first) << "the mini-game opens";
    EXPECT_TRUE(WaitForFrame(BoxInTheRoom).first) << "Escape leaves it, the box in the room";
    EXPECT_TRUE(WaitForFrame(MiniGameOpen).first) << "the box opens it again";
    const auto [closed, frame] = WaitForFrame(BoxInTheRoom);
    EXPECT_TRUE(closed) << "its Close button leaves it, the box in the room";
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(), 0) << Output();
    ExpectLinesInOrder({"[lua][1]: quest: star box opened", "[lua][1]: MiniGame: star 1 found",
                        "[lua][1]: MiniGame: left with escape", "[lua][1]: quest: star box mini-game ended 0",
                        "[lua][1]: quest: star box opened", "[lua][1]: MiniGame: closed",
                        "[lua][1]: quest: star box mini-game ended 0"});
    const std::string log = Log();
    EXPECT_EQ(log.find("took room/starbox"), std::string::npos) << log;
    EXPECT_EQ(log.find("][3]: "), std::string::npos) << "no error line:\n" << log;
}

} // namespace
