#pragma once
#include <cstdarg>
#include <cstdio>
#include <deque>
#include <string>
#include <type_traits>
#include <utility>

#include <lua.hpp>

#include "luabind/host.h"

namespace kitfix {

// A host that keeps every report so a test can read them back instead of a message box. Base is
// the kit's host or one derived from it (the program's named Lua state).
template <class Base>
class ReportingHost : public Base {
public:
    std::deque<std::string> reports;

    template <class... A>
    explicit ReportingHost(A&&... args) : Base(std::forward<A>(args)...)
    {
        if constexpr (std::is_same_v<Base, qz::luabind::CHost>) luaL_openlibs(this->GetLuaState());
    }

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
        lua_State* L = this->GetLuaState();
        qz::luabind::CurrentHost scope(*this);
        if (luaL_loadstring(L, chunk) || lua_pcall(L, 0, 0, 0)) {
            std::string e = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
            lua_pop(L, 1);
            return e;
        }
        return "";
    }
};

using TestHost = ReportingHost<qz::luabind::CHost>;

} // namespace kitfix
