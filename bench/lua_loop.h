#pragma once
// The timed part of a Lua benchmark: `maker` is a chunk that returns a function doing 1000 calls;
// each iteration calls that function once, so a call costs the iteration time / 1000.
#include <benchmark/benchmark.h>

#include <string>

#include <lua.hpp>

inline void RunLuaThousand(benchmark::State& state, lua_State* L, const std::string& maker)
{
    if (luaL_loadstring(L, maker.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
        state.SkipWithError(lua_tostring(L, -1));
        lua_pop(L, 1);
        return;
    }
    const int fn = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
        if (lua_pcall(L, 0, 0, 0) != 0) {
            state.SkipWithError(lua_tostring(L, -1));
            lua_pop(L, 1);
            break;
        }
    }
    luaL_unref(L, LUA_REGISTRYINDEX, fn);
    state.SetItemsProcessed(state.iterations() * 1000);
}
