// Runs the Lua case files under tests/bindings/qz/core: `qz.core` needs the application object
// alive, so each file gets its own application in a game folder of its own. Besides the case
// prelude a file may use `test_time`, a time manager on a clock the file sets with
// `set_clock(ms)` (which also runs the manager's frame update).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/application.h"
#include "bindings/core/bind_qz.h"
#include "core/time_manager.h"
#include "diag/log.h"
#include "diag/message.h"
#include "lua/lua.h"
#include "luabind/case_runner.h"
#include "luabind/declare.h"
#include "support/work_folder.h"

namespace {

using QzHost = kitfix::ReportingHost<qz::lua::CLua>;

double g_ClockMs = 0;
qz::core::CTimeManager* g_TestTime = nullptr;

int SetClock(lua_State* L)
{
    g_ClockMs = luaL_checknumber(L, 1);
    g_TestTime->Update();
    return 0;
}

class BindQZCoreCase : public ::testing::TestWithParam<std::string> {};

TEST_P(BindQZCoreCase, Runs)
{
    qz::testing::WorkFolder folder("qz_bindqz_core_cases_", "game");
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1);
    std::filesystem::current_path(folder / "game");
    std::ofstream("game.xml") << "<?xml version=\"1.0\"?><settings company=\"QZ Tests\" product=\"Core Cases\"/>";
    qz::diag::message::Supress(true);
    {
        g_ClockMs = 0;
        qz::core::CTimeManager time([] { return g_ClockMs; });
        g_TestTime = &time;
        qz::core::CApplication app;
        QzHost host("bindqz_core_cases", false);
        qz::lua::BindQZ(host);
        ASSERT_TRUE(host.reports.empty()) << host.reports.front();
        {
            qz::luabind::CurrentHost scope(host);
            host.SetGlobal("test_time", &time);
        }
        lua_register(host.GetLuaState(), "set_clock", &SetClock);
        for (const std::string& f : kitfix::RunCaseFile(host, "tests/bindings/qz/core", GetParam()))
            ADD_FAILURE() << f;
        g_TestTime = nullptr;
    }
    qz::diag::message::Supress(false);
    qz::diag::CLog::Instance().Close();
}

INSTANTIATE_TEST_SUITE_P(Cases, BindQZCoreCase, ::testing::ValuesIn(kitfix::CaseFiles("tests/bindings/qz/core")),
                         [](const ::testing::TestParamInfo<std::string>& info) { return kitfix::CaseName(info.param); });

} // namespace
