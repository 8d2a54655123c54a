#pragma once
#include <cstdarg>
#include <cstdio>
#include <deque>
#include <string>

#include <lua.hpp>

#include "luabind/host.h"

namespace kitfix {

// A host that keeps every report so a test can read them back instead of a message box.
class TestHost : public qz::luabind::CHost {
public:
    std::deque<std::string> reports;

    TestHost() { luaL_openlibs(GetLuaState()); }

    void ReportError(const char* format, ...) override
    {
        va_list args;
        va_start(args, format);
        va_list copy;
        va_copy(copy, args);
        int n = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        std::string text(n > 0 ? size_t(n) : 0, '\0');
        std::vsnprintf(text.data(), text.size() + 1, format, args);
        va_end(args);
        reports.push_back(std::move(text));
    }

    // Runs a chunk; returns "" or the Lua error.
    std::string Run(const char* chunk)
    {
        lua_State* L = GetLuaState();
        qz::luabind::CurrentHost scope(*this);
        if (luaL_loadstring(L, chunk) || lua_pcall(L, 0, 0, 0)) {
            std::string e = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
            lua_pop(L, 1);
            return e;
        }
        return "";
    }
};

} // namespace kitfix
