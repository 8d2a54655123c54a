// qz.graphics calls reach the program with the arguments a script gives: every RenderTexture and
// RenderTextureBox form and RenderText draw exactly what the same C++ call draws (the text with
// no selection), a particle system's DropOldPos leaves no travel and its emission grows the pool
// only to its limit, and a Flash movie without a player does nothing.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "bindings/core/bind_qz.h"
#include "graphics/flash.h"
#include "graphics/particle_system.h"
#include "graphics/particles_loader.h"
#include "graphics_scene.h"
#include "lua/lua.h"
#include "luabind/kit.h"
#include "luabind/test_host.h"
#include "misc/anim/clip_object.h"
#include "misc/poly.h"

namespace {

using qz::graphics::Color;
using qz::graphics::CRenderer;
using FloatRect = qz::misc::Rect<float>;
using ShortRect = qz::misc::Rect<short>;

// The recorded world (device, renderer, textures) is built once for the suite. Each test gets a
// fresh host, declared by BindQZ and given the scene's globals.
class BindQZGraphics : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_World = std::make_unique<gfxscene::RecordedWorld>(); }
    static void TearDownTestSuite() { gfxscene::RecordedWorld::Close(s_World); }
    void SetUp() override
    {
        // Every draw check reads the recording device, so without it nothing in the suite can
        // pass.
        ASSERT_NE(s_World->device, nullptr);
        qz::lua::BindQZ(host);
        // gtest streams the message only on failure, so front() runs only when reports is not
        // empty.
        ASSERT_TRUE(host.reports.empty()) << host.reports.front();
        s_World->scene.Publish(host, s_World->renderer);
    }

    // Flushes the renderer and takes the raw vertex bytes recorded since the last call. This also
    // empties the device's record, so each call starts a fresh batch.
    std::vector<uint8_t> Drawn() { return gfxscene::TakeDrawnVertices(s_World->renderer, *s_World->device); }

    // Shared by every test of the suite; set and cleared by the suite's set-up and tear-down.
    static inline std::unique_ptr<gfxscene::RecordedWorld> s_World;
    kitfix::ReportingHost<qz::lua::CLua> host{"bindqz_graphics", false};
};

TEST_F(BindQZGraphics, DrawsReachTheRendererAsTheSameCallsFromCpp)
{
    CRenderer& r = s_World->renderer;
    const qz::graphics::CTexture* red = gfxscene::Scene::Texture("red");
    const qz::graphics::CTexture* frames = gfxscene::Scene::Texture("frames");
    const Color tint(180, 200, 100, 50); // alpha first, as in Lua
    const Color none(0, 0, 0, 0);
    const auto poly = qz::misc::Poly4FromRect(FloatRect(4, 6, 30, 20));
    // Defines tint, poly, dest and src once in Lua, with the same values as the C++ locals, so
    // each row's script can use them.
    ASSERT_EQ(host.Run("tint = qz.graphics.Color(180, 200, 100, 50) "
                       "poly = qz.misc.Poly4FromRect(qz.misc.FloatRect(4, 6, 30, 20)) "
                       "dest = qz.misc.FloatRect(4, 6, 30, 20) src = qz.misc.ShortRect(2, 3, 8, 9)"),
              "");
    // One case: a script draw and the C++ call expected to put the same vertex bytes on the
    // device.
    struct Row {
        const char* script;
        std::function<void()> cpp;
    } rows[] = {
        {"renderer.RenderTexture(tex_frames, 10, 20, 1, tint)", [&] { r.RenderTexture(frames, 10, 20, 1u, tint); }},
        {"renderer.RenderTexture(tex_red, 10, 20, src, tint)",
         [&] { r.RenderTexture(red, 10, 20, ShortRect(2, 3, 8, 9), tint); }},
        {"renderer.RenderTexture(tex_frames, dest, 1, tint)",
         [&] { r.RenderTexture(frames, FloatRect(4, 6, 30, 20), 1u, tint); }},
        {"renderer.RenderTexture(tex_red, dest, src, tint)",
         [&] { r.RenderTexture(red, FloatRect(4, 6, 30, 20), ShortRect(2, 3, 8, 9), tint); }},
        {"renderer.RenderTexture(tex_frames, poly, 1, tint)", [&] { r.RenderTexture(frames, poly, 1u, tint); }},
        {"renderer.RenderTexture(tex_red, poly, src, tint)",
         [&] { r.RenderTexture(red, poly, ShortRect(2, 3, 8, 9), tint); }},
        {"renderer.RenderTextureBox(tex_frames, dest, 1, tint)",
         [&] { r.RenderTextureBox(frames, FloatRect(4, 6, 30, 20), 1u, tint); }},
        {"renderer.RenderTextureBox(tex_red, dest, src, tint)",
         [&] { r.RenderTextureBox(red, FloatRect(4, 6, 30, 20), ShortRect(2, 3, 8, 9), tint); }},
        {"renderer.RenderText(font, 'AB CD', qz.misc.IntRect(5, 5, 100, 30), 0x40, 0, tint, qz.graphics.Color(0xFF0000FF))",
         [&] {
             qz::misc::Rect<int> box(5, 5, 100, 30);
             // none and the two -1s fill the trailing arguments of the C++ RenderText call that
             // the script form does not pass.
             r.RenderText(&s_World->scene.Font(), u"AB CD", box, 0x40, 0, tint, Color(0xFF0000FFu), none, none, -1, -1);
         }},
        {"renderer.RenderString(font, 'AB', 50, 60, 0, 1, 3.5, tint, qz.graphics.Color(0))",
         [&] { r.RenderString(&s_World->scene.Font(), u"AB", 50, 60, 0, 1, 0, tint, Color(0u)); }},
    };
    // Drawn() right after BeginScene discards anything recorded earlier, so the first row sees
    // only its own draw.
    ASSERT_TRUE(r.BeginScene());
    Drawn();
    // For each row: run the script, take its vertices, make the C++ call, take those. The Drawn()
    // between them is what keeps the two draws apart.
    for (const Row& row : rows) {
        ASSERT_EQ(host.Run(row.script), "") << row.script;
        EXPECT_TRUE(host.reports.empty()) << row.script << ": " << host.reports.front();
        const std::vector<uint8_t> fromLua = Drawn();
        row.cpp();
        const std::vector<uint8_t> fromCpp = Drawn();
        // Guards against both sides drawing nothing, which would make the equality below pass
        // trivially.
        EXPECT_FALSE(fromLua.empty()) << row.script;
        EXPECT_EQ(fromLua, fromCpp) << row.script;
    }
    r.EndScene();
}

// Two moves leave the previous location at the first point. After DropOldPos, the next SetLocation
// makes the previous location equal the new one, (500, 400), so there is no travel. A further move
// then travels from (500, 400) as usual.
TEST_F(BindQZGraphics, DropOldPosLeavesTheEmitterNoTravel)
{
    qz::graphics::CParticleSystem ps;
    host.SetGlobal("ps", &ps);
    ASSERT_EQ(host.Run("ps.SetLocation(10, 10) ps.SetLocation(20, 20)"), "");
    EXPECT_EQ(ps.GetPrevLocation(), qz::misc::Vector<float>(10, 10)) << "a move travels from the old place";
    ASSERT_EQ(host.Run("ps.DropOldPos() ps.SetLocation(500, 400)"), "");
    EXPECT_EQ(ps.GetPrevLocation(), qz::misc::Vector<float>(500, 400));
    ASSERT_EQ(host.Run("ps.SetLocation(600, 400)"), "");
    EXPECT_EQ(ps.GetPrevLocation(), qz::misc::Vector<float>(500, 400));
}

TEST_F(BindQZGraphics, EmissionGrowsThePoolToItsLimit)
{
    // Declares particle p with an emission of 10, a limit of 20 live particles and a fixed life of
    // 1000.
    const std::string xml = "<?xml version=\"1.0\"?><particles><particle id=\"p\" flags=\"2048\" tex_id=\"red\" emission=\"10\" "
                            "max_life_particles=\"20\" life_time_min=\"1000\" life_time_max=\"1000\"/></particles>";
    // The loader must hold the declaration before the script calls LoadById('p').
    qz::graphics::CParticlesLoader::Instance().LoadXmlData(xml.data(), xml.size());
    qz::graphics::CParticleSystem ps;
    host.SetGlobal("ps", &ps);
    ASSERT_EQ(host.Run("loaded = ps.LoadById('p') ps.SetEmission(40)"), "");
    // At emission 40 the pool has grown to at least the declared limit of 20.
    const int atForty = ps.GetMaxParticles();
    EXPECT_GE(atForty, 20);
    // An emission of 1e6 would call for far more than the cap. The pool stops at MaxParticles,
    // while the emission keeps the value given.
    ASSERT_EQ(host.Run("ps.SetEmission(1e6)"), "");
    EXPECT_EQ(ps.GetMaxParticles(), qz::graphics::CParticleSystem::MaxParticles);
    EXPECT_EQ(ps.GetEmission(), 1e6f);
    EXPECT_TRUE(host.reports.empty());
}

// probe.TypeOf takes a CClipObject reference, so each call passes a script-made derived object
// where its base is expected. GetType tells them apart.
TEST_F(BindQZGraphics, ScriptMadeImagesAndClipViewsPassAsClipObjects)
{
    {
        // The scope gives the declarations below a current host and ends that frame before any
        // script runs.
        qz::luabind::CurrentHost scope(host);
        qz::luabind::Namespace ns("probe");
        // The unary + turns the captureless lambda into a plain function pointer for Function.
        ns.Function("TypeOf", +[](const qz::misc::anim::CClipObject& o) { return o.GetType(); });
        host.Insert(ns);
    }
    EXPECT_EQ(host.Run("local a = qz.misc.anim "
                       "assert(probe.TypeOf(a.CImageObject('red')) == 'image') "
                       "assert(probe.TypeOf(a.CClipViewObject('small')) == 'clip')"),
              "");
    EXPECT_TRUE(host.reports.empty()) << host.reports.front();
}

TEST_F(BindQZGraphics, FlashWithoutAPlayerDoesNothing)
{
    qz::graphics::CFlash flash(u"movie.swf", 64, 64, "movie");
    host.SetGlobal("flash", &flash);
    // Calls every binding, nil arguments included. With no player, none of them may raise an error
    // or leave a report.
    ASSERT_EQ(host.Run("flash.Play() flash.SetVariable('a', 'b') flash.SetVariable(nil, nil) "
                       "kind = __get_typeex(flash.GetVariable('a')) flash.GetVariable(nil) flash.Stop()"),
              "");
    EXPECT_TRUE(host.reports.empty()) << host.reports.front();
    // Play did not take control, and the state is still stopped.
    EXPECT_FALSE(flash.HasControl());
    EXPECT_EQ(flash.GetState(), qz::graphics::CFlash::StateStopped);
    // Reads the script's global kind from the Lua stack; the pop leaves the stack as it was.
    lua_getglobal(host.GetLuaState(), "kind");
    // GetVariable still returns an owned wide string without a player.
    EXPECT_STREQ(lua_tostring(host.GetLuaState(), -1), "std.wstring owned");
    lua_pop(host.GetLuaState(), 1);
}

} // namespace

// The display-mode list's 39 registrations under 22 names, overloads in their order, and its
// iterators with the bidirectional set only.
TEST_F(BindQZGraphics, TheDisplayModeListDeclaresItsMembersAndIterators)
{
    using qz::luabind::ParamInfo;
    // Classes are looked up by their full dotted name.
    const qz::luabind::ClassRecord* list = host.FindClass("qz.graphics.CRenderer.ResolutionsT");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ctors.size(), 4u);
    EXPECT_EQ(list->methods.size(), 39u);
    // Built per name: overloads are joined by spaces in registration order, each written as n
    // (number) or o (other) per parameter, or - for none. For example, resize's "no n" means a
    // number-and-object overload followed by a number-only one.
    std::map<std::string, std::string> shapes; // per name: each overload's parameter kinds
    for (const qz::luabind::Callable* m : list->methods) {
        std::vector<ParamInfo> params;
        m->Params(params);
        std::string& shape = shapes[m->name];
        if (!shape.empty()) shape += ' ';
        for (const ParamInfo& p : params) shape += p.kind == ParamInfo::Number ? 'n' : 'o';
        if (params.empty()) shape += '-';
    }
    // The want table lists only 14 of the 22 names; the rest are counted but their shapes are not
    // checked.
    EXPECT_EQ(shapes.size(), 22u);
    const std::map<std::string, std::string> want = {
        {"begin", "- -"}, {"_end", "- -"}, {"rbegin", "- -"}, {"rend", "- -"}, {"erase", "o oo"},
        {"insert", "ooo ooo ooo ooo ono oo"}, {"assign", "no oo oo oo oo"}, {"front", "- -"}, {"back", "- -"},
        {"resize", "no n"}, {"merge", "o"}, {"swap", "o"}, {"remove", "o"}, {"max_size", "-"}};
    // Indexing a missing name inserts an empty shape, which fails the comparison.
    for (const auto& [name, shape] : want) EXPECT_EQ(shapes[name], shape) << name;

    for (const char* kind : {"iterator", "const_iterator", "reverse_iterator", "const_reverse_iterator"}) {
        SCOPED_TRACE(kind);
        const auto* it = host.FindClass(std::string("qz.graphics.CRenderer.ResolutionsT.") + kind);
        ASSERT_NE(it, nullptr);
        // Equality is present, but none of the ordering or arithmetic operators are, which is the
        // bidirectional set.
        EXPECT_EQ(it->operators[qz::luabind::OpEq].size(), 1u);
        for (int op : {qz::luabind::OpLt, qz::luabind::OpLe, qz::luabind::OpAdd, qz::luabind::OpSub})
            EXPECT_TRUE(it->operators[op].empty());
        ASSERT_EQ(it->methods.size(), 2u);
        ASSERT_EQ(it->properties.size(), 1u);
        EXPECT_EQ(it->properties[0]->name, "value");
        // Only iterator and reverse_iterator lack "const" in their names, so only those two have a
        // setter on value.
        EXPECT_EQ(it->properties[0]->hasSetter, std::string(kind).find("const") == std::string::npos);
        // Iterators come only from the list's own methods, never from a constructor.
        EXPECT_TRUE(it->ctors.empty());
    }
}
