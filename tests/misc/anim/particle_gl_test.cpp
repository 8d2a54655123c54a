// Particles drawn through OpenGL, checked by reading the back buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "core/time_manager.h"
#include "graphics/device_test_helpers.h"
#include "fixtures/imagewriter.h"
#include "graphics/gl_renderer_window.h"
#include "graphics/particle_system.h"
#include "graphics/particles_loader.h"
#include "graphics/renderer.h"
#include "graphics/texture_manager.h"
#include "graphics/textures_bindump.h"
#include "misc/anim/clip_services.h"
#include "misc/anim/particle_object.h"
#include "support/work_folder.h"

namespace {

using namespace qz;
using graphics::CParticleSystem;
using graphics::CRenderer;
using misc::Rect;

constexpr uint32_t kRed = 0xFFFF0000u, kBlack = 0xFF000000u;

// The game's generator from its first seed, as the program would hand it in.
uint32_t g_Seed = 7;
// Draws each value from a shared seed, starting at 7, that is multiplied by 16807 (wrapping at 32
// bits) on every call; bits 16 to 30 are then divided by 32767, so results run from 0 to 1.
// Example: the first call gives 7 * 16807 = 117649, which shifted right by 16 is 1, so it returns
// about 0.00003.
float SeededRandom()
{
    g_Seed *= 16807u;
    return float((g_Seed >> 16) & 0x7FFF) / 32767.0f;
}
// The window size. At() also uses kW as the row stride, so every frame read back must be kW pixels
// wide.
constexpr int kW = 400, kH = 300;

// Bursts of still particles: one point of the emitter, no speed, size 1, red, living 1 s.
const char* kParticles = R"(<?xml version="1.0"?><p>
<particle id="dot" flags="4096" emission="3" emiter_type="2" pos="100 80" life_time_min="1000" life_time_max="1000"
          max_life_particles="3" size="1 1 1" start_color="-65536" mid_color="-65536" end_color="-65536" var_color="0"
          base_var_color="0" tex_id="spark"/>
<particle id="line" flags="4096" emission="40" emiter_type="0" emiter_size="200 0" pos="200 200" life_time_min="1000"
          life_time_max="1000" max_life_particles="40" size="1 1 1" start_color="-65536" mid_color="-65536"
          end_color="-65536" var_color="0" base_var_color="0" tex_id="spark"/>
</p>)";

// Window, renderer and texture set-up for drawing particles and reading the pixels back.
class ParticleGLTest : public ::testing::Test {
protected:
    // The order matters: the random source and the files come first, then the bindump is loaded
    // and handed to the texture manager, and the particle definitions come last, so the "spark"
    // tex_id can be looked up.
    static void SetUpTestSuite()
    {
        // Every test then places its particles from the same sequence of values, so the pixel
        // checks can be repeated.
        graphics::SetParticleRandomSource(&SeededRandom);
        s_Folder = std::make_unique<qz::testing::WorkFolder>("qz_particle_gl_", "properties");
        // An all-white 8 x 8 image, so the colour of each drawn quad is just the particle's colour
        // times the renderer's colour.
        fixtures::WriteBytes("img/spark.png", fixtures::MakePng(std::vector<uint32_t>(64, 0xFFFFFFFFu), 8, 8));
        std::ofstream("properties/resources.xml")
            << "<?xml version=\"1.0\"?><r><surfaces><surface path=\"img/spark.png\"/></surfaces>"
               "<group id=\"g\"><image id=\"spark\" path=\"img/spark.png\"/></group></r>";
        s_Dump = new core::CTexturesBindump();
        ASSERT_TRUE(s_Dump->Load());
        core::CTextureManager::Instance().BuildTextureInformation(s_Dump);
        graphics::CParticlesLoader::Instance().LoadXmlData(kParticles, std::strlen(kParticles));
    }
    // Undoes the global state that SetUpTestSuite installed, so suites that run later start
    // without these definitions or this random source.
    static void TearDownTestSuite()
    {
        graphics::CParticlesLoader::Instance().Clear();
        graphics::SetParticleRandomSource(nullptr);
        s_Folder.reset();
    }
    // Each test gets a fresh window and renderer. A failed Open stops that test before any
    // drawing.
    void SetUp() override
    {
        m_Window = std::make_unique<qz::testing::GLRendererWindow>(kW, kH);
        ASSERT_TRUE(m_Window->Open());
        m_Renderer = &m_Window->Renderer();
    }
    void TearDown() override
    {
        m_Renderer = nullptr;
        m_Window.reset();
    }
    // Runs draw() inside one scene and returns the back buffer as it is after Flush and before
    // EndScene. Flush comes first so that anything queued during draw() is in the pixels read
    // back. The size that ReadFrame reports is not used.
    template <class DrawFn>
    std::vector<uint32_t> DrawFrame(DrawFn draw)
    {
        EXPECT_TRUE(m_Renderer->BeginScene());
        draw();
        m_Renderer->Flush();
        uint32_t w = 0, h = 0;
        std::vector<uint32_t> out = m_Window->ReadFrame(w, h);
        m_Renderer->EndScene();
        return out;
    }
    // Reads pixel (x, y) from a row-major frame kW wide, forcing alpha to 0xFF so the checks
    // compare only colour.
    static uint32_t At(const std::vector<uint32_t>& f, int x, int y) { return f[size_t(y) * kW + x] | 0xFF000000u; }

    static std::unique_ptr<qz::testing::WorkFolder> s_Folder;
    static core::CTexturesBindump* s_Dump;
    std::unique_ptr<qz::testing::GLRendererWindow> m_Window;
    CRenderer* m_Renderer = nullptr;
};

std::unique_ptr<qz::testing::WorkFolder> ParticleGLTest::s_Folder;
core::CTexturesBindump* ParticleGLTest::s_Dump = nullptr;

TEST_F(ParticleGLTest, BurstAppearsAtItsTimeWhereTheEmitterIs)
{
    double now = 0;
    // The clock reads the captured `now`, so the test moves time forward by hand: 16 ms per
    // simulated frame.
    core::CTimeManager time([&now] { return now; });
    CParticleSystem s(time.AttachTimer());
    ASSERT_TRUE(s.LoadById("dot"));
    ASSERT_NE(s.GetTexture(), nullptr);
    // Paused from the start, so that 30 updates, 480 ms in all, must emit nothing.
    s.Pause(true); // the burst waits until the system runs

    auto before = DrawFrame([&] { s.Render(*m_Renderer); });
    EXPECT_EQ(At(before, 100, 80), kBlack);

    for (int frame = 0; frame < 30; ++frame) {
        now += 16;
        time.Update();
        s.Update();
    }
    // After unpausing, a single 16 ms update must produce the whole burst of three particles.
    EXPECT_EQ(s.GetLifeParticlesCount(), 0);
    s.Pause(false);
    now += 16;
    time.Update();
    s.Update();
    ASSERT_EQ(s.GetLifeParticlesCount(), 3);

    const auto f = DrawFrame([&] { s.Render(*m_Renderer); });
    // An 8 x 8 quad centred on the emitter.
    EXPECT_EQ(At(f, 100, 80), kRed);
    // The quad covers x and y from 4 below the centre to 3 above it (96..103 and 76..83), so these
    // corners are inside it and 106 and 90 are outside it.
    EXPECT_EQ(At(f, 97, 77), kRed);
    EXPECT_EQ(At(f, 103, 83), kRed);
    EXPECT_EQ(At(f, 106, 80), kBlack);
    EXPECT_EQ(At(f, 100, 90), kBlack);
    EXPECT_EQ(At(f, 300, 200), kBlack);
}

TEST_F(ParticleGLTest, RendererColourAndScaleApply)
{
    CParticleSystem s;
    ASSERT_TRUE(s.LoadById("dot"));
    // Advances the system directly by 16 ms, with no time manager, so the burst is present.
    s.Step(16);
    // Scale 2 doubles the 8 x 8 quad to 16 x 16, covering 92..107 around x = 100. So 106 is
    // covered and 110 is not.
    s.SetScale({2.f, 2.f});
    const auto f = DrawFrame([&] {
        m_Renderer->PushColor();
        m_Renderer->SetColor(graphics::Color(0xFF800000u)); // half red
        s.Render(*m_Renderer);
        m_Renderer->PopColor();
    });
    const uint32_t c = At(f, 100, 80);
    // The renderer colour multiplies the red particle, so 0x80 gives about 128. A tolerance of 2
    // allows for rounding in the blend, and green and blue must stay 0.
    EXPECT_NEAR(int((c >> 16) & 0xFF), 128, 2);
    EXPECT_EQ(c & 0xFFFF, 0u);
    EXPECT_NE(At(f, 106, 86), kBlack); // 16 x 16 now
    EXPECT_EQ(At(f, 110, 80), kBlack);

    const auto none = DrawFrame([&] {
        m_Renderer->PushColor();
        m_Renderer->SetColor(graphics::Color(0x00FFFFFFu)); // alpha 0: nothing drawn
        s.Render(*m_Renderer);
        m_Renderer->PopColor();
    });
    EXPECT_EQ(At(none, 100, 80), kBlack);
}

TEST_F(ParticleGLTest, ClipRegionCutsParticles)
{
    CParticleSystem s;
    ASSERT_TRUE(s.LoadById("dot"));
    s.Step(16);
    const auto f = DrawFrame([&] {
        m_Renderer->PushState();
        // Clips to x 0..100. The quad spans 96..103, so its left part (97) is drawn and its right
        // part (102) is cut off.
        m_Renderer->SetClipPoly(misc::Poly4FromRect(Rect<float>(0, 0, 100, 300)));
        s.Render(*m_Renderer);
        m_Renderer->PopState();
    });
    EXPECT_EQ(At(f, 97, 80), kRed);
    EXPECT_EQ(At(f, 102, 80), kBlack);
}

TEST_F(ParticleGLTest, ClipObjectWithoutFixEmitCarriesTheEffectToItsPositionAndAngle)
{
    core::CTimeManager time([] { return 0.0; });
    // Clip objects take their time from this manager. It is set before the object is made and
    // cleared only after the inner scope has destroyed the object.
    misc::anim::SetClipTimeManager(&time);
    {
        misc::anim::CParticleObject o("line"); // a horizontal line of 40 particles, 200 wide
        // Without fix emit, position and angle reach the particles through the object's draw
        // transform, not by moving the emitter.
        o.SetFixEmit(false);
        o.SetPosition({200, 150});
        o.SetAngle(float(M_PI / 2)); // turned upright about the object's position
        o.GetSystem().Step(16);
        ASSERT_EQ(o.GetSystem().GetLifeParticlesCount(), 40);
        const auto f = DrawFrame([&] { o.Draw(*m_Renderer); });
        int onVertical = 0, onHorizontal = 0;
        for (int d = -100; d < 100; ++d) {
            onVertical += At(f, 200, 150 + d) == kRed;
            onHorizontal += At(f, 200 + d, 150) == kRed;
        }
        EXPECT_GE(onVertical, 120); // 40 quads 8 high spread over 200 pixels
        EXPECT_LE(onHorizontal, 9);  // the width of one quad
        // The line has a half-length of 100 and the quads a half-height of 4, so points 110 above
        // and below the centre must stay black.
        EXPECT_EQ(At(f, 200, 260), kBlack);
        EXPECT_EQ(At(f, 200, 40), kBlack);
    }
    misc::anim::SetClipTimeManager(nullptr);
}

} // namespace
