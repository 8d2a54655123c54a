// Runs every Lua case file under tests/luabind/cases on a fresh host with the kit's fixture
// classes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "luabind/case_runner.h"
#include "luabind/kit_fixture.h"

namespace {

// Gives Lua a fixture counter by name, such as counter("Tracked.alive"); "held" counts the held
// widgets, and any other name gives -1. luaL_checkstring raises a Lua error when the first
// argument is not a string or a number.
int Counter(lua_State* L)
{
    std::string name = luaL_checkstring(L, 1);
    int value = -1;
    if (name == "Tracked.alive") value = kitfix::Tracked::alive;
    else if (name == "Tracked.deleted") value = kitfix::Tracked::deleted;
    else if (name == "Widget.deleted") value = kitfix::Widget::deleted;
    else if (name == "Name.alive") value = kitfix::Name::alive;
    else if (name == "Name.seenAlive") value = kitfix::Name::seenAlive;
    else if (name == "held") value = int(kitfix::HeldWidgets().size());
    lua_pushinteger(L, value);
    return 1;
}

class LuaCase : public ::testing::TestWithParam<std::string> {};

TEST_P(LuaCase, Runs)
{
    std::vector<std::string> failures;
    {
        // The host lives only in this block, so it is destroyed before the held widgets are
        // released and before the failures are reported.
        kitfix::TestHost host;
        ASSERT_NE(host.GetLuaState(), nullptr);
        kitfix::Declare(host);
        lua_register(host.GetLuaState(), "counter", Counter);
        // raw_pointer returns a light userdata that points at a static int, the same address on
        // every call.
        lua_register(host.GetLuaState(), "raw_pointer", [](lua_State* L) {
            static int somewhere = 0;
            lua_pushlightuserdata(L, &somewhere);
            return 1;
        });
        failures = kitfix::RunCaseFile(host, "tests/luabind/cases", GetParam());
    }
    kitfix::ReleaseHeldWidgets();
    for (const std::string& f : failures) ADD_FAILURE() << f;
}

// One test per case file found under the folder, named by CaseName from its path.
INSTANTIATE_TEST_SUITE_P(Cases, LuaCase, ::testing::ValuesIn(kitfix::CaseFiles("tests/luabind/cases")),
                         [](const ::testing::TestParamInfo<std::string>& info) { return kitfix::CaseName(info.param); });

} // namespace
