// A bound method call, a property read and an overloaded call through the binding kit, each
// against the usual hand-written binding of the same class: methods in the metatable's __index
// table called as obj:Method(args), a field read through an __index function. A plain function
// call is the floor; an __index that makes a bound closure on every lookup is kept as one row.
// obj.Method has to give a function bound to obj from a metatable shared by the whole class, so
// __index must be a function there: a hand-written __index that hands out the object's own bound
// functions from a table kept with it (what the kit does) is the floor of that form.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "luabind/kit.h"

namespace {

namespace lb = qz::luabind;

struct Counter {
    int n = 0;
    void Add(int k) { n += k; }
    void Bump(int k) { n += k; }
    void Bump(bool b) { n += b ? 1 : 0; }
};

// Hand-written bindings of the same class.
const char* const kHandMeta = "bench.HandCounter";

// The same kind of check the kit makes: a full userdata of the right size.
Counter* CheckCounter(lua_State* L, int idx)
{
    if (lua_type(L, idx) != LUA_TUSERDATA || lua_objlen(L, idx) != sizeof(Counter*))
        luaL_error(L, "not a counter");
    return *static_cast<Counter**>(lua_touserdata(L, idx));
}

int HandAdd(lua_State* L)
{
    CheckCounter(L, 1)->Add(int(luaL_checknumber(L, 2)));
    return 0;
}

int HandBump(lua_State* L)
{
    Counter* c = CheckCounter(L, 1);
    if (lua_gettop(L) != 2) return luaL_error(L, "Bump");
    if (lua_type(L, 2) == LUA_TNUMBER) c->Bump(int(lua_tonumber(L, 2)));
    else if (lua_type(L, 2) == LUA_TBOOLEAN) c->Bump(lua_toboolean(L, 2) != 0);
    else return luaL_error(L, "Bump");
    return 0;
}

// Fields need an __index function; this one also answers Add with a closure bound to the object,
// made anew on every lookup.
const char* const kHandFieldsMeta = "bench.HandCounterFields";

int HandAddBound(lua_State* L)
{
    Counter* c = *static_cast<Counter**>(lua_touserdata(L, lua_upvalueindex(1)));
    if (lua_gettop(L) != 1 || lua_type(L, 1) != LUA_TNUMBER) return luaL_error(L, "Add(int)");
    c->Add(int(lua_tonumber(L, 1)));
    return 0;
}

int HandFieldsIndex(lua_State* L)
{
    Counter* c = CheckCounter(L, 1);
    const char* key = lua_tostring(L, 2);
    if (!key) return 0;
    if (std::strcmp(key, "n") == 0) {
        lua_pushnumber(L, c->n);
        return 1;
    }
    if (std::strcmp(key, "Add") == 0) {
        lua_pushvalue(L, 1);
        lua_pushcclosure(L, HandAddBound, 1);
        return 1;
    }
    return 0;
}

// The least an __index function does to give obj.Method a function bound to obj: the object's
// environment table keeps the functions bound to it, made on first use.
const char* const kHandCachedMeta = "bench.HandCounterCached";

int HandCachedIndex(lua_State* L)
{
    CheckCounter(L, 1);
    lua_getfenv(L, 1);
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    if (lua_type(L, -1) == LUA_TFUNCTION) return 1;
    const char* key = lua_tostring(L, 2);
    if (!key || std::strcmp(key, "Add") != 0) return 0;
    lua_pushvalue(L, 1);
    lua_pushcclosure(L, HandAddBound, 1);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, -2);
    lua_rawset(L, -5);
    return 1;
}

struct Bench {
    lb::CHost host;
    Counter bound, hand;
    Bench()
    {
        lua_State* L = host.GetLuaState();
        luaL_openlibs(L);
        {
            lb::CurrentHost scope(host);
            lb::Namespace ns("bench");
            ns.Add(lb::Class<Counter>("Counter")
                       .Property("n", &Counter::n)
                       .Method("Add", &Counter::Add)
                       .Method("Bump", static_cast<void (Counter::*)(int)>(&Counter::Bump))
                       .Method("Bump", static_cast<void (Counter::*)(bool)>(&Counter::Bump)));
            ns.Constant("bound", &bound);
            host.Insert(ns);
        }
        static const luaL_Reg methods[] = {{"Add", HandAdd}, {"Bump", HandBump}, {nullptr, nullptr}};
        luaL_newmetatable(L, kHandMeta);
        lua_newtable(L);
        luaL_register(L, nullptr, methods);
        lua_setfield(L, -2, "__index");
        lua_pop(L, 1);
        luaL_newmetatable(L, kHandFieldsMeta);
        lua_pushcfunction(L, HandFieldsIndex);
        lua_setfield(L, -2, "__index");
        lua_pop(L, 1);
        NewHandObject(L, kHandMeta, "hand");
        NewHandObject(L, kHandFieldsMeta, "fields");
        luaL_newmetatable(L, kHandCachedMeta);
        lua_pushcfunction(L, HandCachedIndex);
        lua_setfield(L, -2, "__index");
        lua_pop(L, 1);
        NewHandObject(L, kHandCachedMeta, "cached");
        lua_getglobal(L, "cached");
        lua_newtable(L);
        lua_setfenv(L, -2);
        lua_pop(L, 1);
        lua_register(L, "HandAdd", HandAdd);
        luaL_dostring(L, "bound = bench.bound");
    }
    void NewHandObject(lua_State* L, const char* meta, const char* global)
    {
        *static_cast<Counter**>(lua_newuserdata(L, sizeof(Counter*))) = &hand;
        luaL_getmetatable(L, meta);
        lua_setmetatable(L, -2);
        lua_setglobal(L, global);
    }
    // Compiles `body` inside a loop of 1000 iterations as a function kept in the registry.
    int Compile(const char* body)
    {
        lua_State* L = host.GetLuaState();
        std::string chunk = std::string("return function() local bound, hand, fields, cached = bound, hand, fields, cached for i = 1, 1000 do ") +
                            body + " end end";
        luaL_loadstring(L, chunk.c_str());
        lua_call(L, 0, 1);
        return luaL_ref(L, LUA_REGISTRYINDEX);
    }
    void Run(benchmark::State& state, const char* body)
    {
        lua_State* L = host.GetLuaState();
        int fn = Compile(body);
        for (auto _ : state) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
            if (lua_pcall(L, 0, 0, 0) != 0) {
                state.SkipWithError(lua_tostring(L, -1));
                break;
            }
        }
        state.SetItemsProcessed(state.iterations() * 1000);
    }
};

Bench& Shared()
{
    static Bench bench;
    return bench;
}

void BM_BoundMethodCall(benchmark::State& s) { Shared().Run(s, "bound.Add(1)"); }
void BM_HandMethodCall(benchmark::State& s) { Shared().Run(s, "hand:Add(1)"); }
void BM_HandPlainFunctionCall(benchmark::State& s) { Shared().Run(s, "HandAdd(hand, 1)"); }
void BM_HandClosureMethodCall(benchmark::State& s) { Shared().Run(s, "fields.Add(1)"); }
void BM_HandCachedMethodCall(benchmark::State& s) { Shared().Run(s, "cached.Add(1)"); }
void BM_BoundPropertyRead(benchmark::State& s) { Shared().Run(s, "local v = bound.n"); }
void BM_HandPropertyRead(benchmark::State& s) { Shared().Run(s, "local v = fields.n"); }
void BM_BoundOverloadedCall(benchmark::State& s) { Shared().Run(s, "bound.Bump(true)"); }
void BM_HandOverloadedCall(benchmark::State& s) { Shared().Run(s, "hand:Bump(true)"); }

BENCHMARK(BM_BoundMethodCall);
BENCHMARK(BM_HandMethodCall);
BENCHMARK(BM_HandPlainFunctionCall);
BENCHMARK(BM_HandClosureMethodCall);
BENCHMARK(BM_HandCachedMethodCall);
BENCHMARK(BM_BoundPropertyRead);
BENCHMARK(BM_HandPropertyRead);
BENCHMARK(BM_BoundOverloadedCall);
BENCHMARK(BM_HandOverloadedCall);

} // namespace

// The standard string class from scripts: a search and a 1,000-step iterator walk through the
// bound `std.string`, each against a hand-written lua_CFunction binding doing the same (with the
// same position checks) in the same run.
#include "bindings/containers/std_containers.h"
#include "lua_loop.h"

namespace {

struct HandIterator {
    const std::string* s;
    size_t at;
};

int HandFind(lua_State* L)
{
    auto* s = *static_cast<std::string**>(luaL_checkudata(L, 1, "bench.HandString"));
    const char* text = luaL_checkstring(L, 2);
    lua_pushnumber(L, lua_Number(unsigned(s->find(text, size_t(luaL_checknumber(L, 3))))));
    return 1;
}

int HandBegin(lua_State* L)
{
    auto* s = *static_cast<std::string**>(luaL_checkudata(L, 1, "bench.HandString"));
    auto* it = static_cast<HandIterator*>(lua_newuserdata(L, sizeof(HandIterator)));
    *it = {s, 0};
    luaL_getmetatable(L, "bench.HandIterator");
    lua_setmetatable(L, -2);
    return 1;
}

int HandInc(lua_State* L)
{
    auto* it = static_cast<HandIterator*>(luaL_checkudata(L, 1, "bench.HandIterator"));
    if (it->at >= it->s->size()) return luaL_error(L, "inc at the end");
    ++it->at;
    return 0;
}

// `value` is a field, so the iterator's __index is a function; methods come from a table.
int HandIteratorIndex(lua_State* L)
{
    auto* it = static_cast<HandIterator*>(luaL_checkudata(L, 1, "bench.HandIterator"));
    const char* key = luaL_checkstring(L, 2);
    if (std::strcmp(key, "value") == 0) {
        if (it->at >= it->s->size()) return luaL_error(L, "value at the end");
        lua_pushlstring(L, it->s->data() + it->at, 1);
        return 1;
    }
    lua_getfield(L, lua_upvalueindex(1), key);
    return 1;
}

struct StringBench {
    lb::CHost host;
    std::string handText;
    StringBench()
    {
        lua_State* L = host.GetLuaState();
        {
            lb::CurrentHost scope(host);
            lb::Namespace stdList("std");
            qz::lua::DeclareStdStrings(stdList);
            host.Insert(stdList);
        }
        luaL_newmetatable(L, "bench.HandString");
        lua_newtable(L);
        lua_pushcfunction(L, HandFind);
        lua_setfield(L, -2, "find");
        lua_pushcfunction(L, HandBegin);
        lua_setfield(L, -2, "begin");
        lua_setfield(L, -2, "__index");
        lua_pop(L, 1);
        luaL_newmetatable(L, "bench.HandIterator");
        lua_newtable(L);
        lua_pushcfunction(L, HandInc);
        lua_setfield(L, -2, "inc");
        lua_pushcclosure(L, HandIteratorIndex, 1);
        lua_setfield(L, -2, "__index");
        lua_pop(L, 1);
        handText = std::string(1000, 'a') + "x";
        *static_cast<std::string**>(lua_newuserdata(L, sizeof(std::string*))) = &handText;
        luaL_getmetatable(L, "bench.HandString");
        lua_setmetatable(L, -2);
        lua_setglobal(L, "hs");
        luaL_dostring(L, ("bs = std.string('" + handText + "')").c_str());
    }
    void Thousand(benchmark::State& state, const char* body)
    {
        RunLuaThousand(state, host.GetLuaState(),
                       std::string("return function() local bs, hs = bs, hs for i = 1, 1000 do ") + body + " end end");
    }
    void Walk(benchmark::State& state, const char* begin, const char* step)
    {
        RunLuaThousand(state, host.GetLuaState(),
                       std::string("return function() local bs, hs = bs, hs local it = ") + begin +
                           " for i = 1, 1000 do " + step + " end end");
    }
};

StringBench& Strings()
{
    static StringBench bench;
    return bench;
}

void BM_BoundStringFind(benchmark::State& s) { Strings().Thousand(s, "local r = bs.find('x', 0)"); }
void BM_HandStringFind(benchmark::State& s) { Strings().Thousand(s, "local r = hs:find('x', 0)"); }
void BM_BoundIteratorWalk(benchmark::State& s) { Strings().Walk(s, "bs.begin()", "local v = it.value it.inc()"); }
void BM_HandIteratorWalk(benchmark::State& s) { Strings().Walk(s, "hs:begin()", "local v = it.value it:inc()"); }

BENCHMARK(BM_BoundStringFind);
BENCHMARK(BM_HandStringFind);
BENCHMARK(BM_BoundIteratorWalk);
BENCHMARK(BM_HandIteratorWalk);

} // namespace

// The quest engine's interface: declaring `qe` and the mini-games into a fresh state, which every
// level start pays; and a 1,000-object walk of a scene through `qe.CScene.ObjectIteratorT`
// against a hand-written lua_CFunction iterator over the same list in the same run.
#include "bindings/minigames/bind_minigames.h"
#include "bindings/qe/bind_qe.h"
#include "lua/lua.h"
#include "qe/image_object.h"
#include "qe/scene.h"

namespace {

void BM_DeclareQuestEngineAndMiniGames(benchmark::State& state)
{
    for (auto _ : state) {
        qz::lua::CLua level("bench_level", false);
        qe::BindQuestEngineToLua(level);
        qzminigames::BindMiniGameToLua(level);
    }
}
BENCHMARK(BM_DeclareQuestEngineAndMiniGames)->Unit(benchmark::kMillisecond);

using SceneList = qe::CScene::ObjectList;

struct HandSceneIterator {
    const SceneList* list;
    SceneList::const_iterator at;
};

int HandSceneBegin(lua_State* L)
{
    auto* scene = static_cast<qe::CScene*>(lua_touserdata(L, lua_upvalueindex(1)));
    auto* it = static_cast<HandSceneIterator*>(lua_newuserdata(L, sizeof(HandSceneIterator)));
    new (it) HandSceneIterator{&scene->GetObjectList(), scene->GetObjectList().begin()};
    luaL_getmetatable(L, "bench.HandSceneIterator");
    lua_setmetatable(L, -2);
    return 1;
}

int HandSceneIsEnd(lua_State* L)
{
    auto* it = static_cast<HandSceneIterator*>(luaL_checkudata(L, 1, "bench.HandSceneIterator"));
    lua_pushboolean(L, it->at == it->list->end());
    return 1;
}

int HandSceneNext(lua_State* L)
{
    auto* it = static_cast<HandSceneIterator*>(luaL_checkudata(L, 1, "bench.HandSceneIterator"));
    if (it->at == it->list->end()) return luaL_error(L, "Next at the end");
    ++it->at;
    return 0;
}

// Hands out a counted reference, as the bound iterator's pointer value holds one.
int HandSceneGet(lua_State* L)
{
    auto* it = static_cast<HandSceneIterator*>(luaL_checkudata(L, 1, "bench.HandSceneIterator"));
    if (it->at == it->list->end()) return luaL_error(L, "Get at the end");
    auto* held = static_cast<qe::CBaseSceneObjectPtr*>(lua_newuserdata(L, sizeof(qe::CBaseSceneObjectPtr)));
    new (held) qe::CBaseSceneObjectPtr(*it->at);
    luaL_getmetatable(L, "bench.HandObjectPtr");
    lua_setmetatable(L, -2);
    return 1;
}

int HandObjectPtrGc(lua_State* L)
{
    static_cast<qe::CBaseSceneObjectPtr*>(lua_touserdata(L, 1))->~intrusive_ptr();
    return 0;
}

struct SceneWalkBench {
    qz::lua::CLua host{"bench_scene", false};
    qe::CScene* scene = new qe::CScene();
    SceneWalkBench()
    {
        qe::BindQuestEngineToLua(host);
        scene->AddRef();
        for (int i = 0; i < 1000; ++i) scene->InsertObject(new qe::CImageObject(), nullptr);
        lua_State* L = host.GetLuaState();
        luaL_newmetatable(L, "bench.HandSceneIterator");
        lua_newtable(L);
        lua_pushcfunction(L, HandSceneIsEnd);
        lua_setfield(L, -2, "IsEnd");
        lua_pushcfunction(L, HandSceneNext);
        lua_setfield(L, -2, "Next");
        lua_pushcfunction(L, HandSceneGet);
        lua_setfield(L, -2, "Get");
        lua_setfield(L, -2, "__index");
        lua_pop(L, 1);
        luaL_newmetatable(L, "bench.HandObjectPtr");
        lua_pushcfunction(L, HandObjectPtrGc);
        lua_setfield(L, -2, "__gc");
        lua_pop(L, 1);
        lua_pushlightuserdata(L, scene);
        lua_pushcclosure(L, HandSceneBegin, 1);
        lua_setglobal(L, "HandObjects");
        host.PushObject(host.Find<qe::CScene>(), scene, false, false);
        lua_setglobal(L, "scene");
    }
    ~SceneWalkBench() { scene->Release(); }
    // One iteration is the whole walk; the per-object cost is the iteration time / 1000.
    void Walk(benchmark::State& state, const char* begin, const char* step)
    {
        RunLuaThousand(state, host.GetLuaState(),
                       std::string("return function() local it = ") + begin + " while not it" + step +
                           "IsEnd() do local v = it" + step + "Get() it" + step + "Next() end end");
    }
};

SceneWalkBench& SceneWalk()
{
    static SceneWalkBench bench;
    return bench;
}

void BM_BoundSceneWalk(benchmark::State& s) { SceneWalk().Walk(s, "scene.GetObjects()", "."); }
void BM_HandSceneWalk(benchmark::State& s) { SceneWalk().Walk(s, "HandObjects()", ":"); }

BENCHMARK(BM_BoundSceneWalk);
BENCHMARK(BM_HandSceneWalk);

} // namespace

// qz.gui's schemes through the kit: a call through a pointer class's up-cast link, and a call on
// a plain value of a tracked (counted) object, each against a hand-written lua_CFunction binding
// of the same object in the same run; and declaring the framework with qz.gui into a new state.
#include "bindings/core/bind_qz.h"
#include "lua/lua.h"
#include "misc/ref_counted_obj.h"

namespace {

struct Gauge : qz::misc::CRefCountedObj {
    int n = 0;
    void Add(int k) { n += k; }
};

int HandGaugeAdd(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TUSERDATA || lua_objlen(L, 1) != sizeof(boost::intrusive_ptr<Gauge>))
        return luaL_error(L, "not a gauge");
    auto* p = static_cast<boost::intrusive_ptr<Gauge>*>(lua_touserdata(L, 1));
    if (!*p) return luaL_error(L, "empty gauge");
    (*p)->Add(int(luaL_checknumber(L, 2)));
    return 0;
}

struct GaugeBench {
    lb::CHost host;
    boost::intrusive_ptr<Gauge> gauge{new Gauge};
    GaugeBench()
    {
        lua_State* L = host.GetLuaState();
        luaL_openlibs(L);
        {
            lb::CurrentHost scope(host);
            lb::Namespace ns("bench");
            ns.Add(lb::Class<Gauge>("Gauge").Constructor<>().Method("Add", &Gauge::Add));
            ns.Add(lb::DeclarePtrClass<Gauge>("GaugePtrT"));
            ns.Constant("gauge", gauge.get());
            host.Insert(ns);
        }
        luaL_newmetatable(L, "bench.HandGauge");
        lua_newtable(L);
        lua_pushcfunction(L, HandGaugeAdd);
        lua_setfield(L, -2, "Add");
        lua_setfield(L, -2, "__index");
        lua_pushcfunction(L, [](lua_State* S) {
            static_cast<boost::intrusive_ptr<Gauge>*>(lua_touserdata(S, 1))->~intrusive_ptr();
            return 0;
        });
        lua_setfield(L, -2, "__gc");
        lua_pop(L, 1);
        new (lua_newuserdata(L, sizeof(boost::intrusive_ptr<Gauge>))) boost::intrusive_ptr<Gauge>(gauge);
        luaL_getmetatable(L, "bench.HandGauge");
        lua_setmetatable(L, -2);
        lua_setglobal(L, "hg");
        luaL_dostring(L, "pg = bench.GaugePtrT(bench.Gauge()) tg = bench.gauge");
    }
    void Thousand(benchmark::State& state, const char* body)
    {
        RunLuaThousand(state, host.GetLuaState(),
                       std::string("return function() local pg, tg, hg = pg, tg, hg for i = 1, 1000 do ") + body +
                           " end end");
    }
};

GaugeBench& Gauges()
{
    static GaugeBench bench;
    return bench;
}

void BM_BoundPtrUpCastCall(benchmark::State& s) { Gauges().Thousand(s, "pg.Add(1)"); }
void BM_BoundTrackedValueCall(benchmark::State& s) { Gauges().Thousand(s, "tg.Add(1)"); }
void BM_HandGaugeCall(benchmark::State& s) { Gauges().Thousand(s, "hg:Add(1)"); }

void BM_DeclareBindQZIntoNewState(benchmark::State& state)
{
    for (auto _ : state) {
        qz::lua::CLua host("bench_bindqz", false);
        qz::lua::BindQZ(host);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_BoundPtrUpCastCall);
BENCHMARK(BM_BoundTrackedValueCall);
BENCHMARK(BM_HandGaugeCall);
BENCHMARK(BM_DeclareBindQZIntoNewState)->Unit(benchmark::kMillisecond);

} // namespace

// A widget's virtual SetOffset from scripts: on a qz.gui.CWidget value and through a
// qz.gui.CWidgetPtrT (the up-cast link), against hand-written lua_CFunctions calling the same
// virtual member in the same run: obj:SetOffset from a method table, and obj.SetOffset through
// bound functions kept with the object (the floor of the dot form).
#include "bindings/core/bind_qz.h"
#include "gui/widget.h"
#include "lua/lua.h"

namespace {

int HandSetOffset(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TUSERDATA || lua_objlen(L, 1) != sizeof(qz::gui::CBaseWidget*))
        return luaL_error(L, "not a widget");
    auto* w = *static_cast<qz::gui::CBaseWidget**>(lua_touserdata(L, 1));
    w->SetOffset(float(luaL_checknumber(L, 2)), float(luaL_checknumber(L, 3)));
    return 0;
}

// obj.SetOffset(x, y) needs a function bound to the object: the least a hand-written __index
// does is keep the bound functions in the object's environment table (as HandCachedIndex does).
int HandSetOffsetBound(lua_State* L)
{
    auto* w = *static_cast<qz::gui::CBaseWidget**>(lua_touserdata(L, lua_upvalueindex(1)));
    w->SetOffset(float(luaL_checknumber(L, 1)), float(luaL_checknumber(L, 2)));
    return 0;
}

int HandWidgetCachedIndex(lua_State* L)
{
    lua_getfenv(L, 1);
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    if (lua_type(L, -1) == LUA_TFUNCTION) return 1;
    const char* key = lua_tostring(L, 2);
    if (!key || std::strcmp(key, "SetOffset") != 0) return 0;
    lua_pushvalue(L, 1);
    lua_pushcclosure(L, HandSetOffsetBound, 1);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, -2);
    lua_rawset(L, -5);
    return 1;
}

struct WidgetBench {
    qz::lua::CLua host{"bench_widgets", false};
    boost::intrusive_ptr<qz::gui::CWidget> hand{new qz::gui::CWidget};
    WidgetBench()
    {
        qz::lua::BindQZ(host);
        lua_State* L = host.GetLuaState();
        static const luaL_Reg methods[] = {{"SetOffset", HandSetOffset}, {nullptr, nullptr}};
        luaL_newmetatable(L, "bench.HandWidget");
        lua_newtable(L);
        luaL_register(L, nullptr, methods);
        lua_setfield(L, -2, "__index");
        lua_pop(L, 1);
        *static_cast<qz::gui::CBaseWidget**>(lua_newuserdata(L, sizeof(qz::gui::CBaseWidget*))) = hand.get();
        luaL_getmetatable(L, "bench.HandWidget");
        lua_setmetatable(L, -2);
        lua_setglobal(L, "hand_widget");
        luaL_newmetatable(L, "bench.HandWidgetCached");
        lua_pushcfunction(L, HandWidgetCachedIndex);
        lua_setfield(L, -2, "__index");
        lua_pop(L, 1);
        *static_cast<qz::gui::CBaseWidget**>(lua_newuserdata(L, sizeof(qz::gui::CBaseWidget*))) = hand.get();
        luaL_getmetatable(L, "bench.HandWidgetCached");
        lua_setmetatable(L, -2);
        lua_newtable(L);
        lua_setfenv(L, -2);
        lua_setglobal(L, "cached_widget");
        luaL_dostring(L, "widget = qz.gui.CWidget('w', 0, 0) widget_ptr = qz.gui.CWidgetPtrT(qz.gui.CWidget('p', 0, 0))");
    }
    void Run(benchmark::State& state, const char* call)
    {
        qz::luabind::CurrentHost scope(host);
        RunLuaThousand(state, host.GetLuaState(),
                       std::string("local widget, widget_ptr, hand_widget, cached_widget = widget, widget_ptr, hand_widget, cached_widget "
                                   "return function() for i = 1, 1000 do ") + call + " end end");
    }
};

WidgetBench& Widgets()
{
    static WidgetBench bench;
    return bench;
}

void BM_BoundWidgetSetOffset(benchmark::State& s) { Widgets().Run(s, "widget.SetOffset(i, 2)"); }
void BM_BoundWidgetPtrSetOffset(benchmark::State& s) { Widgets().Run(s, "widget_ptr.SetOffset(i, 2)"); }
void BM_HandWidgetSetOffset(benchmark::State& s) { Widgets().Run(s, "hand_widget:SetOffset(i, 2)"); }
void BM_HandCachedWidgetSetOffset(benchmark::State& s) { Widgets().Run(s, "cached_widget.SetOffset(i, 2)"); }

BENCHMARK(BM_BoundWidgetSetOffset);
BENCHMARK(BM_BoundWidgetPtrSetOffset);
BENCHMARK(BM_HandWidgetSetOffset);
BENCHMARK(BM_HandCachedWidgetSetOffset);

} // namespace
