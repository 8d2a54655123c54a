// The high-score table: default entries, where a score lands, one game's entry updated in place,
// and the default name from the constants.
#include <gtest/gtest.h>

#include <vector>

#include "core/settings.h"
#include "game/profile.h"
#include "game/record_table.h"

namespace {

using game::CProfile;
using game::CRecordTable;

// The table's scores in list order, top entry first.
std::vector<int> Scores(const CRecordTable& table)
{
    std::vector<int> out;
    for (const game::RecordInfo& r : table.GetRecordList()) out.push_back(r.Score);
    return out;
}

// A profile with a null manager; AddRecord reads its name and its game GUID.
CProfile Player(const char16_t* name, const char16_t* game)
{
    CProfile p(name, u"g", nullptr);
    p.SetGameGUID(game);
    return p;
}

class RecordTableTest : public ::testing::Test {
protected:
    // The empty def_player_name falls back to "Player", as the last test shows.
    RecordTableTest() { constants.LoadXmlString("<?xml version=\"1.0\"?><Constants><records_window def_player_name=\"\"/></Constants>"); }
    qz::core::CSettings constants;
    const qz::core::CSettingsGroup* Constants() const { return &constants.GetChild("Constants"); }
};

TEST_F(RecordTableTest, NothingEntersBeforeClear)
{
    CRecordTable table(Constants());
    // Before Clear the table has no entries, so no score finds a place, not even a million.
    for (int score : {0, 1, 1000000}) EXPECT_EQ(table.AddRecord(Player(u"a", u"x"), score), -1);
    EXPECT_TRUE(table.GetRecords().IsEnd());
    EXPECT_EQ(table.GetLastRecordPos(), -1);
}

TEST_F(RecordTableTest, ScoresLandAfterEqualOnesAndTheTableKeepsTen)
{
    CRecordTable table(Constants());
    table.Clear();
    // Clear fills ten entries with score 0 and the default name.
    EXPECT_EQ(Scores(table), std::vector<int>(10, 0));
    EXPECT_EQ(table.GetRecordList().front().Name, u"Player");
    // A score equal to the lowest entry is not enough; 1 beats it and lands at position 1, so
    // positions count from 1.
    EXPECT_EQ(table.AddRecord(Player(u"a", u"A"), 0), -1);
    EXPECT_EQ(table.AddRecord(Player(u"a", u"A"), 1), 1);
    EXPECT_EQ(table.GetLastRecordPos(), 1);
    // A refused score leaves the last position unchanged.
    EXPECT_EQ(table.AddRecord(Player(u"z", u"Z"), 0), -1);
    EXPECT_EQ(table.GetLastRecordPos(), 1);

    table.Clear();
    EXPECT_EQ(table.GetLastRecordPos(), -1);
    EXPECT_EQ(table.AddRecord(Player(u"a", u"A"), 500), 1);
    // Equal scores land after those already there, so the three 300s take positions 2, 3 and 4 in
    // the order they arrive, and "d" is fourth.
    EXPECT_EQ(table.AddRecord(Player(u"b", u"B"), 300), 2);
    EXPECT_EQ(table.AddRecord(Player(u"c", u"C"), 300), 3);
    EXPECT_EQ(table.AddRecord(Player(u"d", u"D"), 300), 4);
    EXPECT_EQ(Scores(table), (std::vector<int>{500, 300, 300, 300, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(std::next(table.GetRecordList().begin(), 3)->Name, u"d");

    // The same game's better score updates its entry, with the profile's name of now.
    EXPECT_EQ(table.AddRecord(Player(u"a2", u"B"), 600), 1);
    // Game B's entry moves from 300 up to first place at 600, so the two 300s left belong to c and
    // d.
    EXPECT_EQ(Scores(table), (std::vector<int>{600, 500, 300, 300, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(table.GetRecordList().front().Name, u"a2");
    // A lower one is a second entry for that game.
    EXPECT_EQ(table.AddRecord(Player(u"a", u"A"), 400), 3);
    // The new 400 lands third, ahead of both 300s, and the list stays at ten as the last 0 drops
    // off.
    EXPECT_EQ(Scores(table), (std::vector<int>{600, 500, 400, 300, 300, 0, 0, 0, 0, 0}));
    EXPECT_EQ(table.GetRecordList().size(), 10u);
}

TEST_F(RecordTableTest, TheIteratorEndsWhenTheTableChanges)
{
    CRecordTable table(Constants());
    table.Clear();
    CRecordTable::RecordsIteratorT it = table.GetRecords();
    int count = 0;
    // A second iterator counts all ten entries and leaves "it" where it was.
    for (CRecordTable::RecordsIteratorT walk = table.GetRecords(); !walk.IsEnd(); walk.Next()) ++count;
    EXPECT_EQ(count, 10);
    // Current gives the entry itself, so a change through it shows in the table.
    it.Current()->Name = u"renamed";
    EXPECT_EQ(table.GetRecordList().front().Name, u"renamed");
    // The score 5 enters the table, and that change ends the iterator taken before it, so Current
    // then returns null.
    table.AddRecord(Player(u"a", u"A"), 5);
    EXPECT_TRUE(it.IsEnd());
    EXPECT_EQ(it.Current(), nullptr);
}

TEST(RecordTableNames, DefaultNameComesFromTheRecordsWindow)
{
    const struct {
        const char* constants;
        const char16_t* name;
    } cases[] = {{"<Constants/>", u""},
                 {"<Constants><records_window/></Constants>", u"Player"},
                 {"<Constants><records_window def_player_name=\"\"/></Constants>", u"Player"},
                 {"<Constants><records_window def_player_name=\"Ann\xC3\xA9\"/></Constants>", u"Ann\u00E9"}};
    for (const auto& c : cases) {
        qz::core::CSettings settings;
        ASSERT_TRUE(settings.LoadXmlString(std::string("<?xml version=\"1.0\"?>") + c.constants));
        CRecordTable table(&settings.GetChild("Constants"));
        EXPECT_EQ(table.GetDefaultPlayerName(), c.name) << c.constants;
    }
}

} // namespace
