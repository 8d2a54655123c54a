/*
 * Finds a Lua function by a dotted name, starting from the global table, and runs pushed functions
 * in protected mode, turning every failure into a host report. The call templates in the header
 * use these pieces in order: find and push the function, push the arguments, run it, then read the
 * one result.
 */
#include "luabind/call_lua.h"

namespace qz::luabind::detail {

bool PushLuaFunction(CHost& host, const char* name)
{
    if (FindLuaFunction(host.GetLuaState(), name))
        return true;
    host.ReportError("CallLuaFunction: error - can't find function %s.", name);
    return false;
}

bool FindLuaFunction(lua_State* L, const char* name)
{
    // Every failed walk restores this top, so nothing stays pushed.
    int top = lua_gettop(L);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    const char* part = name;
    for (;;) {
        const char* dot = std::strchr(part, '.');
        size_t len = dot ? size_t(dot - part) : std::strlen(part);
        int t = lua_type(L, -1);
        if (t != LUA_TTABLE && t != LUA_TUSERDATA) break;
        // Userdata that ToHolder rejects ends the walk.
        if (t == LUA_TUSERDATA && !ToHolder(L, -1)) break;
        lua_pushlstring(L, part, len);
        lua_gettable(L, -2);
        // Drops the container, so one value stays above top after each step: "a.b" leaves a, then
        // a.b.
        lua_remove(L, -2);
        if (!dot) {
            if (lua_isfunction(L, -1)) return true;
            break;
        }
        part = dot + 1;
    }
    lua_settop(L, top);
    return false;
}

bool RunLuaFunction(CHost& host, int nargs)
{
    lua_State* L = host.GetLuaState();
    if (lua_pcall(L, nargs, 1, 0) == 0) return true;
    const char* msg = lua_tostring(L, -1);
    // An error object that is not a string still gets a report.
    host.ReportText(msg ? msg : "(error object is not a string)");
    lua_pop(L, 1);
    return false;
}

void ReportBadResult(CHost& host)
{
    host.ReportText("CallLuaFunction: return value can't be converted to desired type.");
}

} // namespace qz::luabind::detail

namespace qz::luabind {

bool LuaFunctionExists(CHost& host, const char* name)
{
    if (!host.GetLuaState()) return false;
    CurrentHost scope(host);
    bool found = false;
    // Protected: a table's __index metamethod may raise an error during the walk.
    auto body = [&](lua_State* L) {
        found = detail::FindLuaFunction(L, name);
        lua_settop(L, 0);
    };
    return detail::RunProtected(host, body) && found;
}

} // namespace qz::luabind
