// One frame of 1,000 `renderer.RenderTexture(tex, x, y, 0, color)` calls from a script on the
// recording device (which keeps no record), through the declared qz.graphics binding, against a
// hand-written lua_CFunction making the same calls, and against the same calls from C++, in the
// same run. The ratios that matter: bound / hand (goal: within 1.1x) and bound / C++. A free
// function bound with only this one signature shows what choosing among the six overloads costs.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bindings/core/bind_qz.h"
#include "graphics/direct3d.h"
#include "graphics/primitive_batcher.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "graphics/texture_manager.h"
#include "lua/lua.h"
#include "luabind/kit.h"
#include "platforms/gl/recording_device.h"

namespace {

using qz::graphics::Color;
using qz::graphics::CRenderer;
using qz::graphics::CTexture;

std::unique_ptr<qz::device::ISystem> MakeRecordingSystem()
{
    return std::make_unique<qz::device::CRecordingSystem>();
}

CRenderer* g_Renderer = nullptr;

// Hand-written: the renderer and the texture as light userdata upvalues, the colour as a
// kit-made Color read from its holder, arguments checked as strictly as the kit checks them.
int HandRenderTexture(lua_State* L)
{
    auto* r = static_cast<CRenderer*>(lua_touserdata(L, lua_upvalueindex(1)));
    auto* t = static_cast<const CTexture*>(lua_touserdata(L, lua_upvalueindex(2)));
    if (lua_gettop(L) != 4 || lua_type(L, 1) != LUA_TNUMBER || lua_type(L, 2) != LUA_TNUMBER ||
        lua_type(L, 3) != LUA_TNUMBER)
        return luaL_error(L, "RenderTexture(x, y, frame, colour)");
    auto* h = qz::luabind::ToHolder(L, 4);
    if (!h) return luaL_error(L, "RenderTexture: colour");
    r->RenderTexture(t, float(lua_tonumber(L, 1)), float(lua_tonumber(L, 2)), unsigned(lua_tonumber(L, 3)),
                     *static_cast<const Color*>(h->object));
    return 0;
}

struct Bench {
    qz::lua::CLua host{"bench", false};
    std::unique_ptr<CRenderer> renderer;
    std::unique_ptr<CTexture> texture;

    Bench()
    {
        auto* d3d = qz::graphics::CDirect3D::Instance();
        d3d->SetSystemFactory(&MakeRecordingSystem);
        d3d->InitDevice(nullptr, 0, 0, false);
        static_cast<qz::device::CRecordingDevice*>(d3d->GetDevice())->SetRecording(false);
        renderer = std::make_unique<CRenderer>();
        g_Renderer = renderer.get();
        texture = std::make_unique<CTexture>(qz::core::CTextureManager::Instance().CreateSurface(32, 32), 0, 0);
        qz::lua::BindQZ(host);
        host.SetGlobal("renderer", renderer.get());
        host.SetGlobal("tex", texture.get());
        lua_State* L = host.GetLuaState();
        lua_pushlightuserdata(L, renderer.get());
        lua_pushlightuserdata(L, texture.get());
        lua_pushcclosure(L, HandRenderTexture, 2);
        lua_setglobal(L, "HandRenderTexture");
        {
            qz::luabind::CurrentHost scope(host);
            qz::luabind::Namespace ns("bench");
            ns.Function("RenderTexture", +[](CRenderer& r, const CTexture* t, float x, float y, unsigned frame,
                                             const Color& c) { r.RenderTexture(t, x, y, frame, c); });
            host.Insert(ns);
        }
        luaL_dostring(L, "color = qz.graphics.Color(255, 255, 255)");
    }

    void Run(benchmark::State& state, const char* body)
    {
        lua_State* L = host.GetLuaState();
        const std::string chunk = std::string("return function() local renderer, tex, color, hand = renderer, tex, "
                                              "color, HandRenderTexture for i = 1, 1000 do ") +
                                  body + " end end";
        luaL_loadstring(L, chunk.c_str());
        lua_call(L, 0, 1);
        const int fn = luaL_ref(L, LUA_REGISTRYINDEX);
        for (auto _ : state) {
            renderer->BeginScene();
            lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
            if (lua_pcall(L, 0, 0, 0) != 0) {
                state.SkipWithError(lua_tostring(L, -1));
                break;
            }
            renderer->EndScene();
        }
        luaL_unref(L, LUA_REGISTRYINDEX, fn);
        state.SetItemsProcessed(state.iterations() * 1000);
    }
};

Bench& Shared()
{
    static Bench bench;
    return bench;
}

void BM_BoundRenderTexture(benchmark::State& s) { Shared().Run(s, "renderer.RenderTexture(tex, i, 20, 0, color)"); }
void BM_HandRenderTexture(benchmark::State& s) { Shared().Run(s, "hand(i, 20, 0, color)"); }
void BM_OneOverloadRenderTexture(benchmark::State& s)
{
    Shared().Run(s, "bench.RenderTexture(renderer, tex, i, 20, 0, color)");
}

void BM_CppRenderTexture(benchmark::State& state)
{
    Bench& b = Shared();
    const Color color(255, 255, 255);
    for (auto _ : state) {
        b.renderer->BeginScene();
        for (int i = 1; i <= 1000; ++i) b.renderer->RenderTexture(b.texture.get(), float(i), 20.f, 0u, color);
        b.renderer->EndScene();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

BENCHMARK(BM_BoundRenderTexture);
BENCHMARK(BM_HandRenderTexture);
BENCHMARK(BM_OneOverloadRenderTexture);
BENCHMARK(BM_CppRenderTexture);

} // namespace
