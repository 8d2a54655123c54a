// Runs every Lua case file under tests/bindings/game on a Lua state declared as the program's
// main state is: the framework first (its string classes carry the scripts' texts), then the game.
// Files named level_*.lua run on a state prepared as a level's: the framework, then __QEBindGame.
// The cases read the test's log through log_has(text).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <lua.hpp>

#include "bindings/core/bind_qz.h"
#include "bindings/game/bind_game.h"
#include "diag/log.h"
#include "diag/message.h"
#include "game/game_options.h"
#include "game/profile_manager.h"
#include "game/steps_clip.h"
#include "lua/lua.h"
#include "luabind/case_runner.h"
#include "misc/anim/clip_test_support.h"
#include "support/read_file.h"
#include "support/work_folder.h"

namespace {

const int g_NullDriver = setenv("ALSOFT_DRIVERS", "null", 0);

std::string g_LogPath;

// log_has(text): whether the test's log holds the text.
int LogHas(lua_State* L)
{
    const char* text = luaL_checkstring(L, 1);
    lua_pushboolean(L, qz::testing::ReadLog(g_LogPath).find(text) != std::string::npos);
    return 1;
}

// The clips the cases find in the store ("steps" and "plain", game/steps_clip.h).
void LoadCaseClips()
{
    qz::misc::anim::CClipsLoader::ClipMap map;
    for (const char* xml : {qz::testing::kStepsClip, qz::testing::kPlainClip})
        qz::misc::anim::CClipsLoader::ParseClipXml(xml, std::strlen(xml), map, "test");
    qz::misc::anim::CClipsLoader::Instance().BuildImage(map);
}

class BindGameCase : public ::testing::TestWithParam<std::string> {};

TEST_P(BindGameCase, Runs)
{
    // The profiles and options the cases use keep their files in a folder of the test's own.
    qz::testing::WorkFolder folder("qz_bindgame_cases_", "saves");
    game::g_ProfileManager::Instance().SetSavesFolder((folder / "saves").u16string());
    game::g_GameOptions::Instance().SetFolder((folder / "saves").u16string());
    g_LogPath = (folder / "cases.qzlog").string();
    qz::diag::CLog::Instance().Open(g_LogPath);
    // States made by the cases report their errors in the log, never in a box.
    qz::diag::message::Supress(true);
    cliptest::Clock clock;
    LoadCaseClips();
    kitfix::ReportingHost<qz::lua::CLua> host("bindgame_cases", false);
    qz::lua::BindQZ(host);
    if (GetParam().rfind("level_", 0) == 0)
        game::__QEBindGame(host);
    else
        game::BindGameToLua(host);
    ASSERT_TRUE(host.reports.empty()) << host.reports.front();
    lua_register(host.GetLuaState(), "log_has", &LogHas);
    for (const std::string& f : kitfix::RunCaseFile(host, "tests/bindings/game", GetParam())) ADD_FAILURE() << f;
    qz::diag::message::Supress(false);
    qz::diag::CLog::Instance().Close();
}

INSTANTIATE_TEST_SUITE_P(Cases, BindGameCase, ::testing::ValuesIn(kitfix::CaseFiles("tests/bindings/game")),
                         [](const ::testing::TestParamInfo<std::string>& info) { return kitfix::CaseName(info.param); });

} // namespace
