// Runs every Lua case file under tests/bindings/qe on a state declared as the program's main
// state is (the framework, the game, the quest engine), in a working folder that holds the cases'
// quest script and quest.xml; levels started there get the quest engine's and the mini-games'
// declarations.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bindings/core/bind_qz.h"
#include "bindings/game/bind_game.h"
#include "bindings/minigames/bind_minigames.h"
#include "bindings/qe/bind_qe.h"
#include "diag/message.h"
#include "lua/lua.h"
#include "luabind/case_runner.h"
#include "qe/script_functions.h"
#include "support/work_folder.h"

namespace {

const int g_NullDriver = setenv("ALSOFT_DRIVERS", "null", 0);

class BindQeCase : public ::testing::TestWithParam<std::string> {};

TEST_P(BindQeCase, Runs)
{
    qz::testing::WorkFolder folder("qz_bindqe_cases_");
    std::filesystem::create_directories("scripts/game_engine");
    std::filesystem::copy_file(std::string(QZ_SOURCE_DIR) + "/tests/bindings/qe/fixtures/quest.lua",
                               "scripts/game_engine/quest.lua");
    std::filesystem::create_directories("properties");
    std::filesystem::copy_file(std::string(QZ_SOURCE_DIR) + "/tests/bindings/qe/fixtures/quest.xml",
                               "properties/quest.xml");
    qz::diag::message::Supress(true);
    qe::SetLevelScriptInterface(&qe::BindQuestEngineToLua, &qzminigames::BindMiniGameToLua);
    {
        kitfix::ReportingHost<qz::lua::CLua> host("qe_cases", false);
        qz::lua::BindQZ(host);
        game::BindGameToLua(host);
        qe::BindQuestEngineToLua(host);
        ASSERT_TRUE(host.reports.empty()) << host.reports.front();
        for (const std::string& f : kitfix::RunCaseFile(host, "tests/bindings/qe", GetParam())) ADD_FAILURE() << f;
    }
    qe::SetLevelScriptInterface(nullptr, nullptr);
    qz::diag::message::Supress(false);
}

INSTANTIATE_TEST_SUITE_P(Cases, BindQeCase, ::testing::ValuesIn(kitfix::CaseFiles("tests/bindings/qe")),
                         [](const ::testing::TestParamInfo<std::string>& info) { return kitfix::CaseName(info.param); });

} // namespace
