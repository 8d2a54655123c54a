#pragma once
#include <cstring>
#include <string>

#include "luabind/types.h"

// Calling a Lua function from the program by its dotted name, with up to ten arguments and one
// result. Failures go to the host's error report and the call yields false.
namespace qz::luabind {

namespace detail {
// Pushes the function named `name` ("a.b.c" from the global table) or reports
// "CallLuaFunction: error - can't find function %s." and pushes nothing.
bool PushLuaFunction(CHost& host, const char* name);
// The same without the report: false and nothing pushed when there is no such function.
bool FindLuaFunction(lua_State* L, const char* name);
// Runs the function below its `nargs` arguments in protected mode with one result left on the
// stack; a Lua error is reported unchanged and nothing is left.
bool RunLuaFunction(CHost& host, int nargs);
void ReportBadResult(CHost& host);

template <class A>
void PushCallArg(CallContext& c, const A& a)
{
    if constexpr (IsScalar<A> || std::is_same_v<std::decay_t<A>, const char*> ||
                  std::is_same_v<std::decay_t<A>, char*>) {
        Ret<A>::Push(c, a);
    } else if constexpr (std::is_same_v<A, std::string>) {
        PushText(c, a.data(), a.size());
    } else if constexpr (std::is_pointer_v<A>) {
        // A pointer to a const object reaches the script const: only const members run on it.
        using T = std::remove_cv_t<std::remove_pointer_t<A>>;
        if (PushClassResult(c, TypeId<T>(), typeid(T), const_cast<T*>(a), false,
                            std::is_const_v<std::remove_pointer_t<A>>, false) == 0)
            lua_pushnil(c.L);
    } else if constexpr (std::is_copy_constructible_v<A>) {
        // A value goes as a copy that Lua owns: a script may keep it after the call returns.
        A* copy = new A(a);
        if (PushClassResult(c, TypeId<A>(), typeid(A), copy, true, false, true) == 0) {
            delete copy;
            lua_pushnil(c.L);
        }
    } else {
        // An object that can't be copied goes by reference, and the argument is a const one.
        if (PushClassResult(c, TypeId<A>(), typeid(A), const_cast<A*>(&a), false, true, false) == 0)
            lua_pushnil(c.L);
    }
}
} // namespace detail

namespace detail {
// Runs `body` under lua_cpcall, so that a Lua error raised by the API itself (an exhausted heap
// while arguments are pushed) cannot end the process through the panic handler, and a C++
// exception inside (a value Lua could not take: PushFailed) never meets Lua's C frames: it is
// reported like a Lua error.
template <class F>
bool RunProtected(CHost& host, F& body)
{
    struct Run {
        F* body;
        std::string error;
        bool threw = false;
        static int Step(lua_State* L)
        {
            auto* run = static_cast<Run*>(lua_touserdata(L, 1));
            lua_pop(L, 1);
            try {
                (*run->body)(L);
            } catch (const std::exception& e) {
                run->threw = true;
                run->error = e.what();
            } catch (...) {
                run->threw = true;
                run->error = "unknown C++ exception";
            }
            return 0;
        }
    };
    lua_State* L = host.GetLuaState();
    int top = lua_gettop(L);
    Run run{&body, {}, false};
    int status = lua_cpcall(L, &Run::Step, &run);
    if (status != 0) {
        const char* msg = lua_tostring(L, -1);
        host.ReportText(msg ? msg : "CallLuaFunction: error");
    } else if (run.threw) {
        host.ReportText(run.error.c_str());
    }
    lua_settop(L, top);
    return status == 0 && !run.threw;
}
} // namespace detail

template <class R, class... A>
bool CallLuaFunction(CHost& host, const char* name, R& result, const A&... args)
{
    static_assert(sizeof...(A) <= 10, "at most ten arguments");
    static_assert(!std::is_same_v<R, const char*>, "the Lua string would not outlive the call");
    if (!host.GetLuaState()) return false;
    CurrentHost scope(host);
    bool ok = false;
    std::string got;
    bool failed = false;
    auto body = [&](lua_State* L) {
        if (!detail::PushLuaFunction(host, name)) return;
        CallContext c{L, &host, 0, 1, nullptr, false, true};
        (detail::PushCallArg(c, args), ...);
        if (!detail::RunLuaFunction(host, int(sizeof...(A)))) return;
        c.base = lua_gettop(L);
        if constexpr (std::is_same_v<R, std::string>) {
            ok = lua_type(L, -1) == LUA_TSTRING;
            if (ok) {
                size_t n = 0;
                const char* s = lua_tolstring(L, -1, &n);
                try {
                    got.assign(s, n);
                } catch (...) {
                    failed = true;
                }
            }
        } else {
            ok = Arg<R>::Cost(c, c.base) < kNoMatch;
            if (ok) {
                auto stored = Arg<R>::Fetch(c, c.base);
                result = Arg<R>::Pass(stored);
            }
        }
        lua_pop(L, 1);
        if (!ok) detail::ReportBadResult(host);
    };
    if (!detail::RunProtected(host, body) || failed) return false;
    if constexpr (std::is_same_v<R, std::string>) {
        if (ok) result = std::move(got);
    }
    return ok;
}

// Whether `name` ("a.b.c" from the global table) is a function, without reporting anything; a
// Lua error raised by the walk is reported and counts as absent.
bool LuaFunctionExists(CHost& host, const char* name);

// The same when the result does not matter.
template <class... A>
bool CallLuaProcedure(CHost& host, const char* name, const A&... args)
{
    static_assert(sizeof...(A) <= 10, "at most ten arguments");
    if (!host.GetLuaState()) return false;
    CurrentHost scope(host);
    bool ok = false;
    auto body = [&](lua_State* L) {
        if (!detail::PushLuaFunction(host, name)) return;
        [[maybe_unused]] CallContext c{L, &host, 0, 1, nullptr, false, true};
        (detail::PushCallArg(c, args), ...);
        if (!detail::RunLuaFunction(host, int(sizeof...(A)))) return;
        lua_pop(L, 1);
        ok = true;
    };
    return detail::RunProtected(host, body) && ok;
}

} // namespace qz::luabind
