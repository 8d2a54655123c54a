// The value classes of the script interface through the binding kit, each against a hand-written
// lua_CFunction doing the same work in the same run: FloatVector `a + b` (against a value kept in
// the userdata and against one on the heap with a finalizer, as the kit keeps it), StringA88 equality, a
// method call on a tracked object; and a call given a Lua string for a StringA88 parameter (a
// temporary is built and freed) against the same call given a ready StringA88.
#include <benchmark/benchmark.h>

#include <cstring>
#include <new>
#include <string>

#include "bindings/core/bind_qz.h"
#include "lua_loop.h"
#include "lua/lua.h"
#include "luabind/kit.h"
#include "misc/script_liveness.h"
#include "misc/string.h"
#include "misc/vector.h"

namespace {

namespace lb = qz::luabind;
using FloatVector = qz::misc::Vector<float>;

struct Ticker : qz::misc::CScriptTracked {
    int ticks = 0;
    void Tick() { ++ticks; }
};

int g_Taken = 0;
void TakeId(const qz::StringA88& id)
{
    g_Taken += int(id.Length());
}

// Hand-written: a vector userdata with its own metatable.
const char* const kHandVector = "bench.HandVector";
int HandVectorAdd(lua_State* L)
{
    auto* a = static_cast<FloatVector*>(luaL_checkudata(L, 1, kHandVector));
    auto* b = static_cast<FloatVector*>(luaL_checkudata(L, 2, kHandVector));
    auto* r = static_cast<FloatVector*>(lua_newuserdata(L, sizeof(FloatVector)));
    *r = *a + *b;
    luaL_getmetatable(L, kHandVector);
    lua_setmetatable(L, -2);
    return 1;
}

// The same with its value on the heap and a finalizer that frees it, as the kit keeps objects.
const char* const kHandHeapVector = "bench.HandHeapVector";
int HandHeapVectorAdd(lua_State* L)
{
    auto* a = *static_cast<FloatVector**>(luaL_checkudata(L, 1, kHandHeapVector));
    auto* b = *static_cast<FloatVector**>(luaL_checkudata(L, 2, kHandHeapVector));
    auto** r = static_cast<FloatVector**>(lua_newuserdata(L, sizeof(FloatVector*)));
    *r = new FloatVector(*a + *b);
    luaL_getmetatable(L, kHandHeapVector);
    lua_setmetatable(L, -2);
    return 1;
}
int HandHeapVectorGc(lua_State* L)
{
    delete *static_cast<FloatVector**>(lua_touserdata(L, 1));
    return 0;
}

const char* const kHandString = "bench.HandString";
int HandStringEq(lua_State* L)
{
    auto* a = static_cast<qz::StringA88*>(luaL_checkudata(L, 1, kHandString));
    auto* b = static_cast<qz::StringA88*>(luaL_checkudata(L, 2, kHandString));
    lua_pushboolean(L, *a == *b);
    return 1;
}

// A method bound to its object, checking that the object is still alive as the kit does.
struct HandTicker {
    Ticker* object;
    qz::misc::LivenessToken* token;
};
int HandTick(lua_State* L)
{
    auto* h = static_cast<HandTicker*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (lua_gettop(L) != 0 || !h->token->alive) return luaL_error(L, "Tick()");
    h->object->Tick();
    return 0;
}
int HandTickerIndex(lua_State* L)
{
    const char* key = lua_tostring(L, 2);
    if (key && std::strcmp(key, "Tick") == 0) {
        lua_pushvalue(L, 1);
        lua_pushcclosure(L, HandTick, 1);
        return 1;
    }
    return 0;
}

int HandTakeId(lua_State* L)
{
    size_t n = 0;
    const char* s = lua_tolstring(L, 1, &n);
    if (lua_gettop(L) != 1 || !s) return luaL_error(L, "TakeId");
    TakeId(qz::StringA88(s));
    return 0;
}

// A global holding a hand-written value of the metatable `meta`.
template <class V>
void SetHandGlobal(lua_State* L, const char* meta, const char* name, const V& value)
{
    new (lua_newuserdata(L, sizeof(V))) V(value);
    luaL_getmetatable(L, meta);
    lua_setmetatable(L, -2);
    lua_setglobal(L, name);
}

struct Bench {
    qz::lua::CLua host{"bench", false};
    Ticker bound, hand;
    qz::misc::LivenessToken* handToken = nullptr;
    Bench()
    {
        qz::lua::BindQZ(host);
        lua_State* L = host.GetLuaState();
        {
            lb::CurrentHost scope(host);
            lb::Namespace ns("bench");
            ns.Add(lb::Class<Ticker>("Ticker").Method("Tick", &Ticker::Tick));
            ns.Function("TakeId", &TakeId);
            ns.Constant("ticker", &bound);
            host.Insert(ns);
        }
        luaL_newmetatable(L, kHandVector);
        lua_pushcfunction(L, HandVectorAdd);
        lua_setfield(L, -2, "__add");
        lua_pop(L, 1);
        for (const char* name : {"ha", "hb"}) SetHandGlobal(L, kHandVector, name, FloatVector(1, 2));
        luaL_newmetatable(L, kHandHeapVector);
        lua_pushcfunction(L, HandHeapVectorAdd);
        lua_setfield(L, -2, "__add");
        lua_pushcfunction(L, HandHeapVectorGc);
        lua_setfield(L, -2, "__gc");
        lua_pop(L, 1);
        for (const char* name : {"hha", "hhb"}) SetHandGlobal(L, kHandHeapVector, name, new FloatVector(1, 2));
        luaL_newmetatable(L, kHandString);
        lua_pushcfunction(L, HandStringEq);
        lua_setfield(L, -2, "__eq");
        lua_pop(L, 1);
        for (const char* name : {"hs1", "hs2"}) SetHandGlobal(L, kHandString, name, qz::StringA88("clip_object_id"));
        auto* ht = static_cast<HandTicker*>(lua_newuserdata(L, sizeof(HandTicker)));
        handToken = hand.AcquireLivenessToken();
        *ht = HandTicker{&hand, handToken};
        lua_newtable(L);
        lua_pushcfunction(L, HandTickerIndex);
        lua_setfield(L, -2, "__index");
        lua_setmetatable(L, -2);
        lua_setglobal(L, "handTicker");
        lua_register(L, "HandTakeId", HandTakeId);
        luaL_dostring(L, "a, b = qz.misc.FloatVector(1, 2), qz.misc.FloatVector(1, 2) "
                         "s1, s2 = qz.StringA88('clip_object_id'), qz.StringA88('clip_object_id') "
                         "ready = qz.StringA88('clip_object_id')");
    }
    ~Bench() { qz::misc::ReleaseLivenessToken(handToken); }
    void Run(benchmark::State& state, const char* body)
    {
        RunLuaThousand(state, host.GetLuaState(),
                       std::string("return function() local a, b, ha, hb, hha, hhb, s1, s2, hs1, hs2, ready = "
                                   "a, b, ha, hb, hha, hhb, s1, s2, hs1, hs2, ready "
                                   "local t, ht = bench.ticker, handTicker for i = 1, 1000 do ") +
                           body + " end end");
    }
};

Bench& Shared()
{
    static Bench bench;
    return bench;
}

void BM_BoundVectorAdd(benchmark::State& s) { Shared().Run(s, "local c = a + b"); }
void BM_HandVectorAdd(benchmark::State& s) { Shared().Run(s, "local c = ha + hb"); }
void BM_HandHeapVectorAdd(benchmark::State& s) { Shared().Run(s, "local c = hha + hhb"); }
void BM_BoundStringEquality(benchmark::State& s) { Shared().Run(s, "local e = s1 == s2"); }
void BM_HandStringEquality(benchmark::State& s) { Shared().Run(s, "local e = hs1 == hs2"); }
void BM_BoundTrackedCall(benchmark::State& s) { Shared().Run(s, "t.Tick()"); }
void BM_HandTrackedCall(benchmark::State& s) { Shared().Run(s, "ht.Tick()"); }
void BM_StringParamFromLuaString(benchmark::State& s) { Shared().Run(s, "bench.TakeId('clip_object_id')"); }
void BM_StringParamReady(benchmark::State& s) { Shared().Run(s, "bench.TakeId(ready)"); }
void BM_HandStringParam(benchmark::State& s) { Shared().Run(s, "HandTakeId('clip_object_id')"); }

BENCHMARK(BM_BoundVectorAdd);
BENCHMARK(BM_HandVectorAdd);
BENCHMARK(BM_HandHeapVectorAdd);
BENCHMARK(BM_BoundStringEquality);
BENCHMARK(BM_HandStringEquality);
BENCHMARK(BM_BoundTrackedCall);
BENCHMARK(BM_HandTrackedCall);
BENCHMARK(BM_StringParamFromLuaString);
BENCHMARK(BM_StringParamReady);
BENCHMARK(BM_HandStringParam);

} // namespace
