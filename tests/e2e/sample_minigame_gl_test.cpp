#include <gtest/gtest.h>

#include <signal.h>

#include <string>

#include "e2e/sample_game.h"

// The room's star box opens the "find three stars" mini-game over the game window; its stars are
// found by clicks, the window hears "end_game" and closes, and the box goes into the inventory.
namespace {

using namespace qz::testing;

constexpr uint32_t kStarBox = 0x9040C0u;
// The star box in the room (sample/properties/quest.xml), and the mini-game window's corner
// (gui.xml); its mini-game widget lies 12 pixels in, and the stars' pictures 64 pixels square at
// their places in the widget.
constexpr int kStarBoxX = 470, kStarBoxY = 430;
constexpr int kMiniGameX = 212, kMiniGameY = 134;
constexpr int kStarCentres[3][2] = {{kMiniGameX + 12 + 60 + 32, kMiniGameY + 12 + 80 + 32},
                                    {kMiniGameX + 12 + 300 + 32, kMiniGameY + 12 + 260 + 32},
                                    {kMiniGameX + 12 + 460 + 32, kMiniGameY + 12 + 60 + 32}};
// The inventory's first cell: the inventory row runs from 192 to 832, 96 high from 16, in six
// cells.
constexpr int kInventoryRow = 64, kFirstCellLeft = 192, kFirstCellRight = 192 + 106;

bool MiniGameOpen(const Frame& f)
{
    return Near(f.At(kMiniGameX + 1, kMiniGameY + 1), kWindowFrame) && Near(f.At(kMiniGameX + 40, kMiniGameY + 40), kWindowPanel);
}

// Which of the three stars the window still shows: read up and left of each centre, away from the
// pointer's sprite, which hangs down and right from the last click.
bool StarsShown(const Frame& f, bool first, bool second, bool third)
{
    const bool want[3] = {first, second, third};
    for (int i = 0; i < 3; ++i)
        if (Near(f.At(kStarCentres[i][0] - 10, kStarCentres[i][1] - 10), kStar) != want[i])
            return false;
    return true;
}

class StarBoxMiniGame : public SampleGame {};

TEST_F(StarBoxMiniGame, TheStarBoxOpensTheMiniGameWhoseWinPutsTheBoxInTheInventory)
{
    ClickReplay clicks;
    clicks.Play(1500);
    clicks.Click(kStarBoxX, kStarBoxY, 4000); // time enough to read the open window
    clicks.Click(kMiniGameX + 50, kMiniGameY + 50, 300); // no star there
    clicks.Click(kStarCentres[0][0], kStarCentres[0][1], 300);
    clicks.Click(kStarCentres[1][0], kStarCentres[1][1], 4000); // time enough to read the two found
    clicks.Click(kStarCentres[2][0], kStarCentres[2][1], 300);
    WriteReplay("minigame.replay", clicks.Events());
    GameProcess& run = Start({"playback", "minigame.replay"});

    const auto [opened, open] = WaitForFrame([](const Frame& f) { return MiniGameOpen(f) && StarsShown(f, true, true, true); });
    EXPECT_TRUE(opened) << "the mini-game window with its three stars; its corner is " << std::hex
                        << (open.width ? open.At(kMiniGameX + 1, kMiniGameY + 1) : 0);
    const bool twoFound =
        WaitForFrame([](const Frame& f) { return MiniGameOpen(f) && StarsShown(f, false, false, true); }).first;
    EXPECT_TRUE(twoFound) << "the two stars found have left the picture";
    // The window is gone, and so is the box from the room: it is the inventory's first item.
    const auto [won, frame] = WaitForFrame([](const Frame& f) {
        return !MiniGameOpen(f) && Near(f.At(kStarBoxX, kStarBoxY), kSky) &&
               f.RowHas(kInventoryRow, kFirstCellLeft, kFirstCellRight, kStarBox) &&
               !f.RowHas(kInventoryRow, kFirstCellRight, 832, kStarBox);
    });
    EXPECT_TRUE(won) << "the box in the inventory's first cell and not in the room, where the frame shows " << std::hex
                     << (frame.width ? frame.At(kStarBoxX, kStarBoxY) : 0);
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(), 0) << Output();

    ExpectLinesInOrder({"[lua][1]: quest.StartLevel level1", "[lua][1]: quest: star box opened",
                        "[lua][1]: MiniGame: star 1 found", "[lua][1]: MiniGame: star 2 found",
                        "[lua][1]: MiniGame: star 3 found", "[lua][1]: MiniGame: won",
                        "[lua][1]: quest: star box mini-game ended 1", "[lua][1]: quest: took room/starbox",
                        "[lua][1]: quest: inventory room/starbox\n", "[lua][1]: quest: right click"});
    const std::string log = Log();
    EXPECT_EQ(CountOccurrences(log, "MiniGame: star "), 3) << "the miss found nothing:\n" << log;
    EXPECT_EQ(CountOccurrences(log, "quest: star box opened"), 1) << log;
    EXPECT_EQ(log.find("level complete"), std::string::npos) << "the box is not one of the level's objects:\n" << log;
    EXPECT_EQ(log.find("][3]: "), std::string::npos) << "no error line:\n" << log;
}

} // namespace
