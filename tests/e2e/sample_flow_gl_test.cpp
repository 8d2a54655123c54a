#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <cctype>
#include <string>
#include <vector>

#include "e2e/sample_game.h"

// The sample game from its first screen to its end, as a new player meets it: the name asked
// for, the options changed, the level played to its end, the record table; and the next start,
// which continues the profile and shows its record.
namespace {

namespace fs = std::filesystem;
using namespace qz::testing;

// The profile window (gui.xml "profile", the main window at the menu's place): its name box
// starts at (80, 80), its text 4 pixels in; glyphs are 20 pixels apart.
constexpr int kNameX = kMenuX + 80 + 4, kNameY = kMenuY + 80;
// The record table (gui.xml "records", over the menu at its corner): row i's name at (24, 48 +
// 28 (i - 1)), its score at (280, ...).
constexpr int kRecordsX = kMenuX, kRecordsY = kMenuY;
constexpr int kRowHeight = 28;

// The number of glyph cells, from the first, that hold white text in a row of text 24 high.
int GlyphCells(const Frame& f, int x0, int y0, int maxCells)
{
    int cells = 0;
    for (int cell = 0; cell < maxCells; ++cell) {
        bool ink = false;
        for (int y = y0; y < y0 + 24 && !ink; ++y)
            for (int x = x0 + 20 * cell; x < x0 + 20 * cell + 20 && !ink; ++x)
                ink = Near(f.At(x, y), kText);
        if (!ink)
            break;
        ++cells;
    }
    return cells;
}

// The name box shows exactly `glyphs` letters.
bool NameTyped(const Frame& f, int glyphs)
{
    for (int y = kNameY; y < kNameY + 8; ++y)
        if (GlyphCells(f, kNameX, y, 12) == glyphs && GlyphCells(f, kNameX, kNameY + 4, 12) == glyphs)
            return true;
    return GlyphCells(f, kNameX, kNameY + 4, 12) == glyphs;
}

// Row `row` (from 1) of the record table shows a name of `name` letters and a score of `score`
// digits; the row's label may sit a few pixels below its place.
bool RecordRowShows(const Frame& f, int row, int name, int score)
{
    const int top = kRecordsY + 48 + kRowHeight * (row - 1);
    return GlyphCells(f, kRecordsX + 24, top, 12) == name && GlyphCells(f, kRecordsX + 280, top, 6) == score;
}

class SampleFlow : public SampleGame {
protected:
    // The record table's rows as the scripts report them when it opens, in order.
    std::vector<std::string> RecordLines() const
    {
        std::vector<std::string> lines;
        const std::string log = Log(), prefix = "[lua][1]: Records: ";
        for (size_t at = log.find(prefix); at != std::string::npos; at = log.find(prefix, at + 1)) {
            const size_t from = at + prefix.size();
            const std::string line = log.substr(from, log.find('\n', from) - from);
            // "<row>. <name> <score>", not the scoring line.
            if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])))
                lines.push_back(line);
        }
        return lines;
    }
    static std::string Attribute(const std::string& xml, const std::string& element, const std::string& name)
    {
        const size_t at = xml.find(element);
        if (at == std::string::npos)
            return "(no " + element + ")";
        const size_t end = xml.find('>', at);
        const size_t value = xml.find(" " + name + "=\"", at);
        if (value == std::string::npos || value > end)
            return "(no " + name + ")";
        const size_t from = value + name.size() + 3;
        return xml.substr(from, xml.find('"', from) - from);
    }
};

// The first start: a name typed, the options changed, the level played to its end, the record
// table; the second start continues the profile and shows the record.
TEST_F(SampleFlow, ANewPlayerPlaysToTheEndAndIsContinued)
{
    RemoveProfiles();
    // The first start: the name box has the keys; the player types "Ann" and, once the frame has
    // been read, Return. Positions are the screen's; the menu's and its windows' are given from
    // the menu's corner (312, 234).
    // Playback keeps to its clock: a start that stalls (saves are synced to the disk) gets the late
    // events at once, so each step starts seconds after the one before could have ended.
    ClickReplay first_run;
    first_run.Type(u"Ann").At(6000).Return();
    first_run.At(14000);
    first_run.Click(kMenuX + 110, kMenuY + 60, 500); // the menu's options button
    first_run.Click(kMenuX + 30, kMenuY + 104, 300); // the level's text field opens its list
    first_run.Click(kMenuX + 40, kMenuY + 150, 300); // its second line: "Hard"
    first_run.Click(kMenuX + 280, kMenuY + 60, 300); // the sound check box: off
    first_run.Click(kMenuX + 400, kMenuY + 94, 300); // the music slider's track, right of its middle
    first_run.Click(kMenuX + 60, kMenuY + 378, 800); // Close applies them
    first_run.At(21000).Play(1500).PlayLevel().Wait(3000); // positions are the game window's
    first_run.Click(872 + 60, 704 + 18, 4000); // the game window's "Menu" button
    first_run.Click(kMenuX + 160 + 12, kMenuY + 52 + 12, 6300);  // the menu's records button; time enough to read the table
    first_run.Click(kMenuX + 200, kMenuY + 358, 5000);           // its Close
    first_run.Escape(700).Return();            // "quit?" answered yes
    WriteReplay("first.replay", first_run.Events());

    GameProcess& first = Start({"playback", "first.replay"});
    const auto [named, nameFrame] = WaitForFrame([](const Frame& f) { return NameTyped(f, 3); });
    EXPECT_TRUE(named) << "three letters in the name box, " << GlyphCells(nameFrame, kNameX, kNameY + 4, 12);
    const auto [table, tableFrame] = WaitForFrame(
        [](const Frame& f) { return RecordRowShows(f, 1, 3, 4) && RecordRowShows(f, 2, 8, 1); }, std::chrono::seconds(120));
    EXPECT_TRUE(table) << "Ann's record first, then the default player's: "
                       << GlyphCells(tableFrame, kRecordsX + 24, kRecordsY + 48, 12) << " and "
                       << GlyphCells(tableFrame, kRecordsX + 280, kRecordsY + 48, 6) << " glyphs";
    // Closed: the menu alone again; then "quit?" answered yes ends the game.
    EXPECT_TRUE(WaitForFrame([](const Frame& f) { return MenuShown(f) && !RecordRowShows(f, 2, 8, 1); }).first);
    EXPECT_EQ(first.Wait(std::chrono::seconds(60)), 0) << Output();

    ExpectLinesInOrder({"[lua][1]: Profiles: asking for a name", "[lua][1]: Profiles: created Ann",
                        "[lua][1]: MainMenu: shown", "[lua][1]: MainMenu: pressed options",
                        "[lua][1]: Options: applied difficulty 1, sound 0, music ", "[lua][1]: MainMenu: options closed 1",
                        "[lua][1]: quest.StartLevel level1", "[lua][1]: level complete",
                        // Six objects, two wrong clicks, on the hard level.
                        "[lua][1]: Records: Ann scored 1160 in level1, position 1", "[lua][1]: MainMenu: shown",
                        "[lua][1]: Game: left the level", "[lua][1]: MainMenu: pressed records",
                        "[lua][1]: MainMenu: records closed 1", "[lua][1]: MainMenu: quit? answered 1"});
    std::vector<std::string> rows = RecordLines();
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[0], "1. Ann 1160");
    EXPECT_EQ(rows[1], "2. Gardener 0");
    ExpectCleanLog(false);

    // The options as chosen, in the player's record of options.xml.
    const std::string options = ReadAll(SavesFolder() / "options.xml");
    const std::string applied = Log().substr(Log().find("Options: applied"));
    const std::string music = applied.substr(applied.find("music ") + 6, applied.find(',', applied.find("music ")) -
                                                                               applied.find("music ") - 6);
    EXPECT_NE(music, "70") << "the slider moved the music volume";
    EXPECT_EQ(Attribute(options, "<option id=\"dificulty_level\"", "value"), "1") << options;
    EXPECT_EQ(std::stod(Attribute(options, "<option id=\"sound_volume\"", "value")), 0.0) << options;
    EXPECT_EQ(std::stod(Attribute(options, "<option id=\"music_volume\"", "value")), std::stod(music)) << options;
    EXPECT_EQ(Attribute(options, "<option id=\"full_screen\"", "value"), "false") << options;

    // The list with its checksum: Ann's finished game and her points; her save file, whose
    // checksum the list keeps.
    const std::string list = ReadAll(SavesFolder() / "saves.xml");
    EXPECT_EQ(ReadAll(SavesFolder() / "saves.xml.crc"), SavesChecksum(list));
    EXPECT_EQ(Attribute(list, "<profile name=\"Ann\"", "points_count"), "1160") << list;
    EXPECT_EQ(Attribute(list, "<profile name=\"Ann\"", "level_state"), "2") << list;
    EXPECT_EQ(Attribute(list, "<profile name=\"Ann\"", "step"), "level1") << list;
    const std::string guid = Attribute(list, "<profile name=\"Ann\"", "guid");
    const std::string save = ReadAll(SavesFolder() / (guid + ".sav"));
    EXPECT_NE(save.find("level=level1\n"), std::string::npos) << save;
    EXPECT_NE(save.find("score=1160\n"), std::string::npos) << save;
    EXPECT_NE(save.find("found=6\n"), std::string::npos) << save;
    EXPECT_EQ(Attribute(list, "<profile name=\"Ann\"", "save_game_CRC"), SavesChecksum(save)) << list;
    EXPECT_FALSE(fs::exists(SavesFolder() / (guid + ".sav.tmp")));

    // The next start continues Ann's profile, its save checked, with her options: she plays the
    // level twice more (each time in a new level state: the one left is gone) and the table shows
    // the three games.
    fs::remove(LogPath());
    ClickReplay second_run(3000);
    for (int game = 0; game < 2; ++game)
        second_run.Play(1500).PlayLevel().Wait(3000).Click(872 + 60, 704 + 18, 1500);
    second_run.Click(kMenuX + 160 + 12, kMenuY + 52 + 12, 6300).Click(kMenuX + 200, kMenuY + 358, 5000);
    second_run.Escape(700).Return();
    WriteReplay("second.replay", second_run.Events());
    GameProcess& second = Start({"playback", "second.replay"});
    EXPECT_TRUE(WaitForFrame(
                    [](const Frame& f) {
                        return RecordRowShows(f, 1, 3, 4) && RecordRowShows(f, 3, 3, 4) && RecordRowShows(f, 4, 8, 1);
                    },
                    std::chrono::seconds(120))
                    .first);
    EXPECT_TRUE(WaitForFrame([](const Frame& f) { return MenuShown(f) && !RecordRowShows(f, 4, 8, 1); }).first);
    EXPECT_EQ(second.Wait(std::chrono::seconds(60)), 0) << Output();
    ExpectLinesInOrder({"[lua][1]: Profiles: continuing Ann, step 'level1' state 2, 1160 points",
                        "[lua][1]: Profiles: save of Ann: level level1, found 6, score 1160", "[lua][1]: MainMenu: shown",
                        "[lua][1]: quest.StartLevel level1", "[lua][1]: level complete",
                        "[lua][1]: Records: Ann scored 1160 in level1, position 2", "[lua][1]: Game: left the level",
                        "[lua][1]: quest.StartLevel level1", "[lua][1]: level complete",
                        "[lua][1]: Records: Ann scored 1160 in level1, position 3", "[lua][1]: Game: left the level",
                        "[lua][1]: MainMenu: pressed records", "[lua][1]: MainMenu: records closed 1",
                        "[lua][1]: MainMenu: quit? answered 1"});
    EXPECT_EQ(Log().find("Profiles: asking for a name"), std::string::npos);
    rows = RecordLines();
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[0], "1. Ann 1160");
    EXPECT_EQ(rows[1], "2. Ann 1160");
    EXPECT_EQ(rows[2], "3. Ann 1160");
    EXPECT_EQ(rows[3], "4. Gardener 0");
    ExpectCleanLog(false);
}

} // namespace
