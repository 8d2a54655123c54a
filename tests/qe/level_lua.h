#pragma once
// The level's Lua state "qe_level" for the quest engine's tests: it keeps its error reports for
// the cases (take_error) instead of showing them, and runs Lua case files on the shared prelude.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <string>

#include <lua.hpp>

#include "lua/lua.h"
#include "support/lua_case_prelude.h"

namespace qetest {

// "qe_level" that keeps its error reports for the cases instead of showing them.
class LevelLua : public qz::lua::CLua {
public:
    LevelLua() : CLua("qe_level", false)
    {
        lua_State* L = GetLuaState();
        lua_pushlightuserdata(L, this);
        lua_pushcclosure(L, &TakeError, 1);
        lua_setglobal(L, "take_error");
        Run("quest = {}");
        Run(qz::testing::kCasePrelude);
    }
    void ReportError(const char* format, ...) override
    {
        char text[1024];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        reports.push_back(text);
    }
    // True when the chunk runs without error.
    bool Check(const std::string& chunk) { return Run(chunk) && reports.empty(); }
    std::string Global(const char* name)
    {
        lua_State* L = GetLuaState();
        lua_getglobal(L, name);
        std::string v = lua_isstring(L, -1) ? lua_tostring(L, -1) : "<nil>";
        lua_pop(L, 1);
        return v;
    }
    std::deque<std::string> reports;

private:
    static int TakeError(lua_State* L)
    {
        auto* self = static_cast<LevelLua*>(lua_touserdata(L, lua_upvalueindex(1)));
        if (self->reports.empty()) return 0;
        lua_pushstring(L, self->reports.front().c_str());
        self->reports.pop_front();
        return 1;
    }
};

// Runs tests/qe/cases/<name> on the state; each failed check of the file is one test failure.
inline void RunCaseFile(LevelLua& lua, const std::string& name)
{
    const std::string path = std::string(QZ_SOURCE_DIR) + "/tests/qe/cases/" + name;
    ASSERT_TRUE(lua.Run("__failures = {} dofile(\"" + path + "\")")) << name;
    lua_State* L = lua.GetLuaState();
    lua_getglobal(L, "__failures");
    for (int i = 1; i <= int(lua_objlen(L, -1)); ++i) {
        lua_rawgeti(L, -1, i);
        ADD_FAILURE() << lua_tostring(L, -1);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

} // namespace qetest
