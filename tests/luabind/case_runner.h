#pragma once
// Runs Lua case files: a case calls check/check_eq/expect_error; each failure names its file and
// line, and a binding report that no case expected is a failure too.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <lua.hpp>

#include "luabind/dispatch.h"
#include "luabind/test_host.h"
#include "support/lua_case_prelude.h"

namespace kitfix {

using qz::testing::kCasePrelude;

template <class Host>
int TakeError(lua_State* L)
{
    auto* host = static_cast<Host*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (host->reports.empty()) return 0;
    lua_pushstring(L, host->reports.front().c_str());
    host->reports.pop_front();
    return 1;
}

// same(a, b): whether two bound values name one object (Lua's == compares the userdata). Either
// value is seen as the other's class first, so a pointer and its object, or a widget seen as its
// base, count as the same.
inline int SameObject(lua_State* L)
{
    using qz::luabind::ToHolder;
    using qz::luabind::detail::CastObject;
    qz::luabind::Holder* a = ToHolder(L, 1);
    qz::luabind::Holder* b = ToHolder(L, 2);
    bool same = false;
    if (a && b && a->object && b->object && !qz::luabind::IsDead(a) && !qz::luabind::IsDead(b)) {
        if (void* p = CastObject(*b, a->cls)) same = p == a->object;
        else if (void* q = CastObject(*a, b->cls)) same = q == b->object;
    }
    lua_pushboolean(L, same);
    return 1;
}

// The .lua files of a folder under the source tree, sorted.
inline std::vector<std::string> CaseFiles(const char* folder)
{
    std::vector<std::string> files;
    std::filesystem::path dir = std::filesystem::path(QZ_SOURCE_DIR) / folder;
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.path().extension() == ".lua") files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
}

// Runs one case file on a host already declared; returns the failures.
template <class Host>
std::vector<std::string> RunCaseFile(Host& host, const std::string& folder, const std::string& file)
{
    std::vector<std::string> failures;
    lua_State* L = host.GetLuaState();
    lua_pushlightuserdata(L, &host);
    lua_pushcclosure(L, TakeError<Host>, 1);
    lua_setglobal(L, "take_error");
    lua_register(L, "same", SameObject);
    std::string prelude = host.Run(kCasePrelude);
    if (!prelude.empty()) return {"prelude: " + prelude};
    std::string path = std::string(QZ_SOURCE_DIR) + "/" + folder + "/" + file;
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
    for (const std::string& r : host.reports) failures.push_back(file + ": unexpected report: " + r);
    host.reports.clear();
    return failures;
}

// A test name from a file name.
inline std::string CaseName(const std::string& file)
{
    std::string n = file.substr(0, file.find('.'));
    std::replace_if(n.begin(), n.end(), [](char c) { return !std::isalnum((unsigned char)c); }, '_');
    return n;
}

} // namespace kitfix
