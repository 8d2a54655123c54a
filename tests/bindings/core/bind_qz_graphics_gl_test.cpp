// A script draws through qz.graphics and qz.misc.anim on the OpenGL device: a filled polygon, a
// texture of the manager, a clip and a string. The frame read back matches the same calls made
// from C++.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "bindings/core/bind_qz.h"
#include "graphics/gl_renderer_window.h"
#include "graphics_scene.h"
#include "lua/lua.h"
#include "luabind/test_host.h"
#include "misc/anim/clip.h"
#include "misc/poly.h"

namespace {

using qz::graphics::Color;
using qz::graphics::CRenderer;
using FloatRect = qz::misc::Rect<float>;

// The window's size in pixels. A frame read back holds kW * kH pixels, row by row, so pixel (x, y)
// sits at index y * kW + x; for example, (30, 30) is at 30 * 320 + 30 = 9630.
constexpr int kW = 320, kH = 240;

// Uses the globals renderer, tex_frames and font that Scene::Publish sets. Each call has the same
// arguments and order as DrawInCpp, because the two frames are compared pixel by pixel.
const char* const kScript = R"lua(
local g, m = qz.graphics, qz.misc
renderer.RenderFilledPoly4(m.Poly4FromRect(m.FloatRect(10, 10, 60, 40)), g.Color(255, 0, 0))
renderer.RenderTexture(tex_frames, m.FloatRect(100, 10, 64, 64), 1, g.Color())
local clip = m.anim.CClip()
clip.Load("title")
clip.SetPos(m.FloatVector(120, 160))
clip.Update()
clip.Draw(renderer)
renderer.RenderString(font, "ABC", 250, 30, 2, 2, 0, g.Color(), g.Color(0))
)lua";

// The C++ twin of kScript. Any change to one must be made to the other, or the count of differing
// pixels stops being zero.
void DrawInCpp(CRenderer& r, gfxscene::Scene& scene)
{
    r.RenderFilledPoly4(qz::misc::Poly4FromRect(FloatRect(10, 10, 60, 40)), Color(255, 0, 0));
    r.RenderTexture(gfxscene::Scene::Texture("frames"), FloatRect(100, 10, 64, 64), 1u, Color());
    qz::misc::anim::CClip clip;
    clip.Load("title");
    clip.SetPos({120, 160});
    clip.Update();
    clip.Draw(r);
    r.RenderString(&scene.Font(), u"ABC", 250, 30, 2, 2, 0, Color(), Color(0u));
}

// Draws the same picture twice, in separate scenes that each start from opaque black. The frame is
// read before EndScene, first after the script and then after DrawInCpp.
TEST(BindQZGraphicsGL, ScriptDrawingMatchesTheSameCallsFromCpp)
{
    qz::testing::GLRendererWindow window(kW, kH);
    ASSERT_TRUE(window.Open());
    {
        gfxscene::Scene scene;
        CRenderer& r = window.Renderer();
        kitfix::ReportingHost<qz::lua::CLua> host("bindqz_graphics_gl", false);
        qz::lua::BindQZ(host);
        scene.Publish(host, r);

        uint32_t w = 0, h = 0;
        ASSERT_TRUE(r.BeginScene());
        r.Clear(Color(0xFF000000u));
        ASSERT_EQ(host.Run(kScript), "");
        for (const std::string& report : host.reports) ADD_FAILURE() << report;
        const std::vector<uint32_t> fromLua = window.ReadFrame(w, h);
        r.EndScene();

        ASSERT_TRUE(r.BeginScene());
        r.Clear(Color(0xFF000000u));
        DrawInCpp(r, scene);
        const std::vector<uint32_t> fromCpp = window.ReadFrame(w, h);
        r.EndScene();

        ASSERT_EQ(fromLua.size(), size_t(kW) * kH);
        // ORs in full alpha, so the colour checks ignore whatever alpha the read-back pixel
        // carries.
        const auto at = [&](int x, int y) { return fromLua[size_t(y) * kW + x] | 0xFF000000u; };
        EXPECT_EQ(at(30, 30), gfxscene::kRed) << "the polygon";
        // The frames picture is red in its left 32 columns and green in its right 32. Frame 1,
        // stretched over 100..164 by 10..74, shows the green half at (130, 40).
        EXPECT_EQ(at(130, 40), gfxscene::kGreen) << "frame 1 of the texture";
        // The 200x100 clip is centred on (120, 160), so its top-left is (20, 110). The star, at
        // (50, 50) within the clip, lands at (70, 160).
        EXPECT_EQ(at(70, 160), gfxscene::kRed) << "the clip's star, the clip centred on its position";
        // No draw reaches this pixel, so it keeps the clear colour.
        EXPECT_EQ(at(5, 200), 0xFF000000u);
        int differing = 0;
        for (size_t i = 0; i < fromLua.size(); ++i)
            if (!qz::testing::NearArgb(fromLua[i], fromCpp[i], 0)) ++differing;
        EXPECT_EQ(differing, 0);
        int lit = 0;
        // Scans a box around the string's position (250, 30), drawn at scale 2, for any pixel that
        // is not the clear colour.
        for (int y = 15; y < 45; ++y)
            for (int x = 225; x < 275; ++x) lit += at(x, y) != 0xFF000000u;
        EXPECT_GT(lit, 0) << "the string";
    }
    // Runs after the inner block has destroyed the scene and the host, so the textures they used
    // are no longer held.
    qz::core::CTextureManager::Instance().PurgeUnusedSurfaces();
}

} // namespace
