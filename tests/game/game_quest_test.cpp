// The quest list: levels built from properties/quest.xml on first request, in the order asked,
// each once per load.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/game_quest.h"
#include "qe/level.h"
#include "support/log_capture.h"
#include "support/work_folder.h"

namespace {

namespace fs = std::filesystem;

class GameQuestTest : public ::testing::Test {
protected:
    // The working folder has a properties subfolder for quest.xml.
    GameQuestTest() : folder("qz_game_quest_", "properties")
    {
        // Three level elements a, b and c, plus an element of another kind with id x that is no
        // level. Level c has one scene.
        std::ofstream(folder / "properties" / "quest.xml")
            << "<?xml version=\"1.0\"?><quest><level id=\"a\"/><other id=\"x\"/><level id=\"b\"/>"
               "<level id=\"c\"><scene id=\"s\"/></level></quest>";
    }
    qz::testing::WorkFolder folder;
};

TEST_F(GameQuestTest, LevelsAreBuiltOnceInTheOrderAsked)
{
    qz::testing::LogCapture log;
    game::CGameQuest quest;
    // The first lookup loads the whole file. All three levels are counted although only c is asked
    // for, and the other element is skipped.
    qe::CLevel* c = quest.GetLevelById(qz::StringA88("c"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(quest.GetLevelCount(), 3);
    EXPECT_EQ(c->GetId(), qz::StringA88("c"));
    EXPECT_EQ(c->EnumScenes(), 1u);
    // The file is not read again.
    fs::remove(folder / "properties" / "quest.xml");
    qe::CLevel* a = quest.GetLevelById(qz::StringA88("a"));
    ASSERT_NE(a, nullptr);
    // Levels occupy consecutive slots in the order first asked: c took the first slot, a the next,
    // and b the last.
    EXPECT_EQ(a, c + 1);
    EXPECT_EQ(quest.GetLevelById(qz::StringA88("c")), c);
    // The id of a non-level element, an unknown id and an empty id all give null.
    for (const char* unknown : {"x", "zz", ""}) EXPECT_EQ(quest.GetLevelById(qz::StringA88(unknown)), nullptr) << unknown;
    EXPECT_EQ(quest.GetLevelById(qz::StringA88("b")), c + 2);
    // One start and one done message: the file was loaded once.
    EXPECT_EQ(log.Count("CGameQuest::Load(): start"), 1);
    EXPECT_EQ(log.Count("CGameQuest::Load(): done"), 1);
}

TEST_F(GameQuestTest, AMissingFileHasNoLevelsAndRepeatedIdsUseOneSlot)
{
    std::ofstream(folder / "properties" / "quest.xml")
        << "<?xml version=\"1.0\"?><quest><level id=\"a\"/><level id=\"a\"/></quest>";
    game::CGameQuest quest;
    qe::CLevel* a = quest.GetLevelById(qz::StringA88("a"));
    EXPECT_EQ(quest.GetLevelById(qz::StringA88("a")), a);
    // The repeated id still counts as two levels, but every lookup returns the first one found.
    EXPECT_EQ(quest.GetLevelCount(), 2);

    fs::remove(folder / "properties" / "quest.xml");
    // An explicit Load with the file gone empties the list: count 0 and no level a.
    quest.Load();
    EXPECT_EQ(quest.GetLevelCount(), 0);
    EXPECT_EQ(quest.GetLevelById(qz::StringA88("a")), nullptr);
}

} // namespace
