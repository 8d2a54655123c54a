// Runs every Lua case file under tests/bindings/gui on a named Lua state declared by BindQZ, the
// way the program declares its main state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bindings/core/bind_qz.h"
#include "lua/lua.h"
#include "luabind/case_runner.h"
#include "misc/ref_counted_obj.h"

namespace {

using QzHost = kitfix::ReportingHost<qz::lua::CLua>;

// live_objects(): how many counted objects exist now.
int LiveObjects(lua_State* L)
{
    lua_pushinteger(L, static_cast<lua_Integer>(qz::misc::CRefCountedObj::LiveCount()));
    return 1;
}

class GuiCase : public ::testing::TestWithParam<std::string> {};

TEST_P(GuiCase, Runs)
{
    QzHost host("gui_cases", false);
    qz::lua::BindQZ(host);
    ASSERT_TRUE(host.reports.empty()) << host.reports.front();
    lua_register(host.GetLuaState(), "live_objects", &LiveObjects);
    for (const std::string& f : kitfix::RunCaseFile(host, "tests/bindings/gui", GetParam())) ADD_FAILURE() << f;
}

INSTANTIATE_TEST_SUITE_P(Cases, GuiCase, ::testing::ValuesIn(kitfix::CaseFiles("tests/bindings/gui")),
                         [](const ::testing::TestParamInfo<std::string>& info) { return kitfix::CaseName(info.param); });

} // namespace
