// Runs every Lua case file under tests/bindings/game on a Lua state declared as the program's
// main state is: the framework first (its string classes carry the scripts' texts), then the game.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "bindings/core/bind_qz.h"
#include "bindings/game/bind_game.h"
#include "game/game_options.h"
#include "game/profile_manager.h"
#include "lua/lua.h"
#include "luabind/case_runner.h"
#include "support/work_folder.h"

namespace {

const int g_NullDriver = setenv("ALSOFT_DRIVERS", "null", 0);

class BindGameCase : public ::testing::TestWithParam<std::string> {};

TEST_P(BindGameCase, Runs)
{
    // The profiles and options the cases use keep their files in a folder of the test's own.
    qz::testing::WorkFolder folder("qz_bindgame_cases_", "saves");
    game::g_ProfileManager::Instance().SetSavesFolder((folder / "saves").u16string());
    game::g_GameOptions::Instance().SetFolder((folder / "saves").u16string());
    kitfix::ReportingHost<qz::lua::CLua> host("bindgame_cases", false);
    qz::lua::BindQZ(host);
    game::BindGameToLua(host);
    ASSERT_TRUE(host.reports.empty()) << host.reports.front();
    for (const std::string& f : kitfix::RunCaseFile(host, "tests/bindings/game", GetParam())) ADD_FAILURE() << f;
}

INSTANTIATE_TEST_SUITE_P(Cases, BindGameCase, ::testing::ValuesIn(kitfix::CaseFiles("tests/bindings/game")),
                         [](const ::testing::TestParamInfo<std::string>& info) { return kitfix::CaseName(info.param); });

} // namespace
