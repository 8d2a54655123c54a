// Runs every Lua case file under tests/luabind/cases on a fresh host with the kit's fixture
// classes. A case calls check/check_eq/expect_error; each failure names its file and line, and a
// binding report that no case expected is a failure too.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "luabind/kit_fixture.h"
#include "luabind/test_host.h"

namespace {

using kitfix::TestHost;

const char* const kPrelude = R"lua(
__failures = {}
local function fail(level, msg)
  local info = debug.getinfo(level + 1, "Sl")
  __failures[#__failures + 1] = info.short_src .. ":" .. info.currentline .. ": " .. msg
end
function check(cond, msg)
  if not cond then fail(2, tostring(msg or "check failed")) end
end
function check_eq(got, want, msg)
  if got ~= want then
    fail(2, (msg and (msg .. ": ") or "") .. "got " .. tostring(got) .. ", want " .. tostring(want))
  end
end
-- The oldest binding report must contain `fragment` (plain text); it is consumed.
function expect_error(fragment)
  local e = take_error()
  if e == nil then
    fail(2, "expected a report containing " .. string.format("%q", fragment) .. ", got none")
  elseif not string.find(e, fragment, 1, true) then
    fail(2, "expected a report containing " .. string.format("%q", fragment) .. ", got " .. string.format("%q", e))
  end
end
function expect_exact_error(text)
  local e = take_error()
  if e ~= text then
    fail(2, "expected report " .. string.format("%q", text) .. ", got " .. string.format("%q", tostring(e)))
  end
end
function expect_no_error()
  local e = take_error()
  if e ~= nil then fail(2, "unexpected report " .. string.format("%q", e)) end
end
)lua";

int TakeError(lua_State* L)
{
    auto* host = static_cast<TestHost*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (host->reports.empty()) return 0;
    lua_pushstring(L, host->reports.front().c_str());
    host->reports.pop_front();
    return 1;
}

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

std::vector<std::string> CaseFiles()
{
    std::vector<std::string> files;
    std::filesystem::path dir = std::filesystem::path(QZ_SOURCE_DIR) / "tests/luabind/cases";
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.path().extension() == ".lua") files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
}

class LuaCase : public ::testing::TestWithParam<std::string> {};

TEST_P(LuaCase, Runs)
{
    std::string path = std::string(QZ_SOURCE_DIR) + "/tests/luabind/cases/" + GetParam();
    std::vector<std::string> failures;
    {
        TestHost host;
        lua_State* L = host.GetLuaState();
        ASSERT_NE(L, nullptr);
        kitfix::Declare(host);
        lua_pushlightuserdata(L, &host);
        lua_pushcclosure(L, TakeError, 1);
        lua_setglobal(L, "take_error");
        lua_register(L, "counter", Counter);
        ASSERT_EQ(host.Run(kPrelude), "");

        qz::luabind::CurrentHost scope(host);
        if (luaL_loadfile(L, path.c_str()) || lua_pcall(L, 0, 0, 0)) {
            failures.push_back(std::string("error: ") + (lua_tostring(L, -1) ? lua_tostring(L, -1) : "?"));
            lua_pop(L, 1);
        }
        lua_getglobal(L, "__failures");
        for (int i = 1; i <= int(lua_objlen(L, -1)); ++i) {
            lua_rawgeti(L, -1, i);
            failures.push_back(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        for (const std::string& r : host.reports) failures.push_back(GetParam() + ": unexpected report: " + r);
        host.reports.clear();
    }
    kitfix::ReleaseHeldWidgets();
    for (const std::string& f : failures) ADD_FAILURE() << f;
}

INSTANTIATE_TEST_SUITE_P(Cases, LuaCase, ::testing::ValuesIn(CaseFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string n = info.param.substr(0, info.param.find('.'));
                             std::replace_if(n.begin(), n.end(), [](char c) { return !std::isalnum((unsigned char)c); }, '_');
                             return n;
                         });

} // namespace
