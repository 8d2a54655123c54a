// Runs the Lua case files under tests/bindings/qe/level_state in a level's state prepared as the
// game prepares one: a state named "qe_level" handed to qe.StartLevel (which declares the quest
// engine and the mini-games into it and loads a recording quest script), held by the thread
// manager, beside a main state declared as the program's is.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bindings/core/bind_qz.h"
#include "bindings/game/bind_game.h"
#include "bindings/minigames/bind_minigames.h"
#include "bindings/qe/bind_qe.h"
#include "diag/message.h"
#include "fixtures/imagewriter.h"
#include "graphics/device_test_helpers.h"
#include "graphics/texture_manager.h"
#include "graphics/textures_bindump.h"
#include "lua/lua.h"
#include "luabind/case_runner.h"
#include "qe/level.h"
#include "qe/lua_thread_manager.h"
#include "qe/script_functions.h"
#include "support/work_folder.h"

namespace {

const int g_NullDriver = setenv("ALSOFT_DRIVERS", "null", 0);

using Host = kitfix::ReportingHost<qz::lua::CLua>;

// The picture "press" (4 x 4 texels, the left half painted, the right half clear), declared in the
// working folder; the texture manager reads the declarations once, on a recording device, and
// loads the picture from whichever case folder is current.
void WritePressPicture()
{
    std::vector<uint32_t> pixels(16, 0xFFFFFFFFu);
    for (size_t i = 0; i < pixels.size(); ++i)
        if (i % 4 >= 2)
            pixels[i] = 0x00FFFFFFu;
    const std::string resources = "<?xml version=\"1.0\"?><r><surfaces><surface path=\"img/press.png\"/></surfaces>"
                                  "<group id=\"g\"><image id=\"press\" path=\"img/press.png\"/></group></r>";
    ASSERT_TRUE(qz::fixtures::WriteBytes("img/press.png", qz::fixtures::MakePng(pixels, 4, 4)));
    ASSERT_TRUE(qz::fixtures::WriteBytes("properties/resources.xml", qz::fixtures::Bytes(resources.begin(), resources.end())));
    static const bool declared = [] {
        EXPECT_NE(qz::testing::UseRecordingDevice(), nullptr);
        auto* dump = new qz::core::CTexturesBindump(); // read by the manager to the end
        EXPECT_TRUE(dump->Load());
        qz::core::CTextureManager::Instance().BuildTextureInformation(dump);
        return true;
    }();
    (void)declared;
}

class LevelStateFolder {
public:
    LevelStateFolder() : m_Folder("qz_bindqe_level_")
    {
        const std::string fixtures = std::string(QZ_SOURCE_DIR) + "/tests/bindings/qe/fixtures/";
        std::filesystem::create_directories("scripts/game_engine");
        std::filesystem::copy_file(fixtures + "recording_quest.lua", "scripts/game_engine/quest.lua");
        std::filesystem::create_directories("properties");
        std::filesystem::copy_file(fixtures + "quest.xml", "properties/quest.xml");
        qz::diag::message::Supress(true);
        qe::SetLevelScriptInterface(&qe::BindQuestEngineToLua, &qzminigames::BindMiniGameToLua);
        WritePressPicture();
    }
    ~LevelStateFolder()
    {
        qe::g_LuaThreadManager::Instance().Clear();
        qe::SetLevelScriptInterface(nullptr, nullptr);
        qz::diag::message::Supress(false);
    }

private:
    qz::testing::WorkFolder m_Folder;
};

// A main state as the program declares it.
void DeclareMain(Host& host)
{
    qz::lua::BindQZ(host);
    game::BindGameToLua(host);
    qe::BindQuestEngineToLua(host);
}

class LevelStateCase : public ::testing::TestWithParam<std::string> {};

TEST_P(LevelStateCase, Runs)
{
    LevelStateFolder folder;
    Host main("qe_main", false);
    DeclareMain(main);
    {
        Host level("qe_level", false);
        qz::lua::BindQZ(level);
        qe::CLevelPtr started(new qe::CLevel);
        ASSERT_EQ(qe::StartLevel(&level, nullptr, started.get(), qe::ObjectId("L1"), nullptr, "", u"", u"", false), 7);
        ASSERT_TRUE(level.reports.empty()) << level.reports.front();
        qe::g_LuaThreadManager::Instance().SetLua(level);
        for (const std::string& f : kitfix::RunCaseFile(level, "tests/bindings/qe/level_state", GetParam()))
            ADD_FAILURE() << f;
        qe::g_LuaThreadManager::Instance().Clear();
    }
    EXPECT_TRUE(main.reports.empty()) << main.reports.front();
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelStateCase, ::testing::ValuesIn(kitfix::CaseFiles("tests/bindings/qe/level_state")),
                         [](const ::testing::TestParamInfo<std::string>& info) { return kitfix::CaseName(info.param); });

// g_MainLua is the state named "qe_level" when the declaration runs: nil in a level state of
// another name while none of that name exists; the main state never gets the mini-games.
TEST(LevelState, WithoutAStateNamedQeLevelMainLuaIsNil)
{
    LevelStateFolder folder;
    Host main("qe_main", false);
    DeclareMain(main);
    Host other("another_level", false);
    qz::lua::BindQZ(other);
    qe::CLevelPtr started(new qe::CLevel);
    ASSERT_EQ(qe::StartLevel(&other, nullptr, started.get(), qe::ObjectId("L1"), nullptr, "", u"", u"", false), 7);
    EXPECT_EQ(other.Run("assert(type(qzminigames) == 'table' and qzminigames.CMiniGameWidget ~= nil)"), "");
    EXPECT_EQ(other.Run("assert(qzminigames.g_MainLua == nil)"), "");
    EXPECT_EQ(main.Run("assert(qzminigames == nil)"), "");
    EXPECT_TRUE(other.reports.empty()) << other.reports.front();
}

} // namespace
