// The draw hook's frames counter on the recording device, with the program's clock driven by the
// test: the frame that finds the font draws nothing, then "0" until more than 1000 ms have
// passed, then the frames counted in that interval, drawn once per frame at (0, 0).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/time_manager.h"
#include "fixtures/fontwriter.h"
#include "fixtures/imagewriter.h"
#include "game/app.h"
#include "graphics/direct3d.h"
#include "graphics/renderer.h"
#include "graphics/vertex.h"
#include "platforms/gl/recording_device.h"
#include "support/app_fixture.h"

namespace {

namespace fs = std::filesystem;
using qz::testing::AppFixture;

// The program's clock, in milliseconds; set before anything asks for the time manager.
double g_Now = 0;
const bool g_ClockSet = [] {
    qz::core::CTimeManager::SetInstanceClock([] { return g_Now; });
    return true;
}();

// One glyph of the drawn text: its top-left corner and the left texture coordinate that tells
// which character it is.
struct Glyph {
    float x, y, u;
};

class FramesCounterTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        game::ResetFramesCounterForTest();
        // The font "main": glyphs 10 apart, its picture declared as a texture of the game.
        qz::fixtures::FontSpec spec;
        spec.advance = 10;
        spec.ink = 8;
        const qz::fixtures::FontFiles font = qz::fixtures::MakeBitmapFont(spec);
        const fs::path game = root / "game";
        fs::create_directories(game / "fonts");
        fs::create_directories(game / "properties");
        qz::fixtures::WriteBytes((game / "fonts" / "main.png").string(), font.png);
        std::ofstream(game / "fonts" / "main.xml", std::ios::binary) << font.properties;
        std::ofstream(game / "properties" / "resources.xml")
            << "<?xml version=\"1.0\"?><r><surfaces><surface path=\"fonts/main.png\"/></surfaces>"
               "<group id=\"g\"><image id=\"font_main\" path=\"fonts/main.png\"/></group></r>";
        std::ofstream(game / "properties" / "fonts.xml")
            << "<?xml version=\"1.0\"?><fonts><font id=\"main\" image=\"font_main\" file=\"fonts/main.xml\"/></fonts>";
    }
    void TearDown() override
    {
        game::ResetFramesCounterForTest();
        AppFixture::TearDown();
    }
    void Settings(const std::string& attributes)
    {
        std::ofstream(root / "game" / "game.xml")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<settings company=\"QZ Tests\" product=\"App Test\" "
               "version=\"203\" "
            << attributes << "/>\n";
    }

    // One frame `step` milliseconds after the last: the glyphs the draw hook sent to the device.
    static std::vector<Glyph> Frame(game::CApp& app, double step)
    {
        g_Now += step;
        qz::core::CTimeManager::Instance().Update();
        auto* device = dynamic_cast<qz::device::CRecordingDevice*>(qz::graphics::CDirect3D::Instance()->GetDevice());
        qz::graphics::CRenderer* renderer = app.GetRenderer();
        if (!device || !renderer || !renderer->BeginScene()) {
            ADD_FAILURE() << "no recording device to draw on";
            return {};
        }
        device->SetRecording(true);
        device->ClearCalls();
        app.OnDraw();
        renderer->Flush();
        std::vector<Glyph> glyphs;
        for (const auto* call : device->CallsOf(qz::device::Call::DrawPrimitiveUP)) {
            const auto* v = reinterpret_cast<const qz::graphics::Vertex*>(call->Data.data());
            const size_t count = call->Data.size() / sizeof(qz::graphics::Vertex);
            for (size_t q = 0; q + 6 <= count; q += 6) {
                Glyph g{1e9f, 1e9f, 1e9f};
                for (size_t i = q; i < q + 6; ++i) {
                    g.x = std::min(g.x, v[i].x);
                    g.y = std::min(g.y, v[i].y);
                    g.u = std::min(g.u, v[i].u);
                }
                glyphs.push_back(g);
            }
        }
        renderer->EndScene();
        device->SetRecording(false);
        return glyphs;
    }
};

TEST_F(FramesCounterTest, ShowsZeroUntilMoreThanASecondHasPassedThenTheFramesOfThatSecond)
{
    ASSERT_TRUE(g_ClockSet);
    Settings("debug=\"1\" show_fps=\"true\" show_fps_font=\"main\"");
    game::CApp app;
    ASSERT_TRUE(app.Init());
    EXPECT_TRUE(Frame(app, 100).empty()) << "the frame that finds the font draws nothing";
    // The interval starts at the next frame; frames 100 ms apart: the eleventh after it is the
    // first more than 1000 ms later, and twelve frames were counted by then.
    std::vector<Glyph> zero;
    for (int frame = 0; frame <= 10; ++frame) {
        const std::vector<Glyph> glyphs = Frame(app, 100);
        ASSERT_EQ(glyphs.size(), 1u) << "\"0\" at frame " << frame;
        if (zero.empty())
            zero = glyphs;
        EXPECT_EQ(glyphs[0].u, zero[0].u) << "the same text at frame " << frame;
    }
    // The text's top-left corner is the screen's (Direct3D's pixel centres lie half a pixel in).
    EXPECT_NEAR(zero[0].x, 0.f, 0.5f);
    EXPECT_NEAR(zero[0].y, 0.f, 0.5f);

    const std::vector<Glyph> twelve = Frame(app, 100);
    ASSERT_EQ(twelve.size(), 2u) << "\"12\"";
    EXPECT_NEAR(twelve[0].x, 0.f, 0.5f);
    EXPECT_NEAR(twelve[1].x - twelve[0].x, 10.f, 0.01f);
    EXPECT_NE(twelve[0].u, zero[0].u);
    EXPECT_NE(twelve[1].u, twelve[0].u);
    for (int frame = 0; frame < 10; ++frame) {
        const std::vector<Glyph> glyphs = Frame(app, 100);
        ASSERT_EQ(glyphs.size(), 2u);
        EXPECT_EQ(glyphs[1].u, twelve[1].u) << "still \"12\" within the next second, frame " << frame;
    }
    // Eleven frames in the next interval: "11", both glyphs the first one of "12".
    const std::vector<Glyph> eleven = Frame(app, 100);
    ASSERT_EQ(eleven.size(), 2u);
    EXPECT_EQ(eleven[0].u, twelve[0].u);
    EXPECT_EQ(eleven[1].u, twelve[0].u);
}

// The counter needs a non-zero debug level, "show_fps" and a font it can find.
TEST_F(FramesCounterTest, DrawsNothingWithoutDebugModeTheSettingOrItsFont)
{
    for (const char* settings : {"debug=\"0\" show_fps=\"true\" show_fps_font=\"main\"",
                                 "debug=\"1\" show_fps=\"false\" show_fps_font=\"main\"",
                                 "debug=\"1\" show_fps=\"true\" show_fps_font=\"missing\"",
                                 "debug=\"1\" show_fps=\"true\""}) {
        game::ResetFramesCounterForTest();
        Settings(settings);
        game::CApp app;
        ASSERT_TRUE(app.Init());
        for (int frame = 0; frame < 3; ++frame)
            EXPECT_TRUE(Frame(app, 400).empty()) << settings << ", frame " << frame;
    }
}

} // namespace
