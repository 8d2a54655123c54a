// Runs the Lua case files under tests/bindings/qz/graphics on a state declared by BindQZ, inside a
// frame's scene of a renderer on the recording device, with the world of graphics_scene.h.
// drawn_vertices() gives the number of vertices drawn since its last call, log_text() the log's
// text so far.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bindings/core/bind_qz.h"
#include "graphics/vertex.h"
#include "graphics_scene.h"
#include "lua/lua.h"
#include "luabind/case_runner.h"

namespace {

using QzHost = kitfix::ReportingHost<qz::lua::CLua>;

std::unique_ptr<gfxscene::RecordedWorld> g_World;
// "modes": 200 display modes, set anew for each file.
qz::graphics::ResolutionsT g_Modes;

int DrawnVertices(lua_State* L)
{
    const auto bytes = gfxscene::TakeDrawnVertices(g_World->renderer, *g_World->device);
    lua_pushnumber(L, lua_Number(bytes.size() / sizeof(qz::graphics::Vertex)));
    return 1;
}

int LogText(lua_State* L)
{
    const std::string text = g_World->scene.Log();
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

class BindQZGraphicsCase : public ::testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite() { g_World = std::make_unique<gfxscene::RecordedWorld>(); }
    static void TearDownTestSuite() { gfxscene::RecordedWorld::Close(g_World); }
};

TEST_P(BindQZGraphicsCase, Runs)
{
    ASSERT_NE(g_World->device, nullptr);
    QzHost host("bindqz_graphics_cases", false);
    qz::lua::BindQZ(host);
    ASSERT_TRUE(host.reports.empty()) << host.reports.front();
    g_World->scene.Publish(host, g_World->renderer);
    g_Modes = {{800, 600, true}, {1024, 768, false}};
    g_Modes.resize(200, {640, 480, true}); // more than any device offers
    host.SetGlobal("modes", &g_Modes);
    lua_register(host.GetLuaState(), "drawn_vertices", &DrawnVertices);
    lua_register(host.GetLuaState(), "log_text", &LogText);
    ASSERT_TRUE(g_World->renderer.BeginScene());
    gfxscene::TakeDrawnVertices(g_World->renderer, *g_World->device);
    for (const std::string& f : kitfix::RunCaseFile(host, "tests/bindings/qz/graphics", GetParam())) ADD_FAILURE() << f;
    g_World->renderer.EndScene();
}

INSTANTIATE_TEST_SUITE_P(Cases, BindQZGraphicsCase, ::testing::ValuesIn(kitfix::CaseFiles("tests/bindings/qz/graphics")),
                         [](const ::testing::TestParamInfo<std::string>& info) { return kitfix::CaseName(info.param); });

} // namespace
