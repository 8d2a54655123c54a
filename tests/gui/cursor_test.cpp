/*
 * Checks the cursor singleton against a fake shell that records, as strings, each call the cursor
 * makes on the system. The fixture resets the singleton, hands it the shell and a query for
 * whether the application is active, and takes both back on teardown, because the singleton
 * outlives every fixture. System-mode tests only read the shell's calls. Custom-mode tests also
 * need the recording device and texture manager for the sprite, and one builds a renderer to show
 * the sprite held inside the letterboxed design area in full screen.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../graphics/device_test_helpers.h"
#include "fake_shell.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "graphics/texture_manager.h"
#include "graphics/vertex.h"
#include "gui/cursor.h"

// The cursor kinds in system and custom mode, as the shell sees them.
namespace {

using namespace qz;
using gui::CCursor;
using qz::testing::FakeShell;

struct CursorFixture : ::testing::Test {
    CursorFixture()
    {
        // Reset first, since the singleton keeps its kind, mode and sprite from earlier tests.
        cursor.Reset();
        cursor.SetSystemIntegration(&shell);
        // Reads `active` on each query, so a test can clear the flag to act as an inactive
        // application.
        cursor.SetActiveQuery([this] { return active; });
    }
    ~CursorFixture() override
    {
        // Unhooks the shell and the lambda, both tied to this fixture, before the fixture is
        // destroyed.
        cursor.Reset();
        cursor.SetSystemIntegration(nullptr);
        cursor.SetActiveQuery(nullptr);
    }

    CCursor& cursor = CCursor::Instance();
    FakeShell shell;
    bool active = true;
};

TEST_F(CursorFixture, SystemModeShowsTheFourKindsAndTheArrowForTheRest)
{
    // Kinds 0 to 3 pass to the shell unchanged; custom and none fall back to the arrow, kind 0.
    const std::pair<int, std::string> cases[] = {
        {CCursor::CursorPointer, "cursor kind 0 applied"}, {CCursor::CursorHand, "cursor kind 1 applied"},
        {CCursor::CursorText, "cursor kind 2 applied"},    {CCursor::CursorHourglass, "cursor kind 3 applied"},
        {CCursor::CursorCustom, "cursor kind 0 applied"},  {CCursor::CursorNone, "cursor kind 0 applied"},
    };
    // Hidden once for the whole loop, to show that hiding changes nothing about the kind applied.
    cursor.HideCursor(true);
    for (const auto& [kind, shown] : cases) {
        shell.calls.clear();
        cursor.SetCursor(kind);
        cursor.Update();
        EXPECT_EQ(shell.calls, std::vector<std::string>{shown}) << "kind " << kind << ", hidden plays no part";
    }
}

TEST_F(CursorFixture, AMoveResetsTheKindUnlessTheCursorIsHidden)
{
    // A move resets the kind to the pointer, but not while the cursor is hidden; the position is
    // stored either way.
    cursor.SetCursor(CCursor::CursorHand);
    cursor.SetPosition({3, 4});
    EXPECT_EQ(cursor.GetCursor(), CCursor::CursorPointer);
    cursor.SetCursor(CCursor::CursorHand);
    cursor.HideCursor(true);
    cursor.SetPosition({5, 6});
    EXPECT_EQ(cursor.GetCursor(), CCursor::CursorHand);
    EXPECT_EQ(cursor.GetPosition(), misc::Vector<int>(5, 6));
}

TEST_F(CursorFixture, CustomModeHidesTheSystemCursorAndPicksTheSprite)
{
    ASSERT_NE(qz::testing::UseRecordingDevice(), nullptr);
    {
        // A 32 x 16 surface. The inner block ends this texture before the purge below, so its
        // surface counts as unused by then.
        graphics::CTexture custom(core::CTextureManager::Instance().CreateSurface(32, 16), 0, 0);
        cursor.EnableCustomCursors(true);
        EXPECT_EQ(cursor.GetCursor(), CCursor::CursorPointer) << "the kind stays";

        // Custom mode hides the system cursor, and kind none has no sprite.
        cursor.SetCursor(CCursor::CursorNone);
        cursor.Update();
        EXPECT_EQ(shell.calls, std::vector<std::string>{"hide cursor"});
        EXPECT_EQ(cursor.GetCurrentImage(), nullptr) << "nothing to draw";

        cursor.SetCursor(CCursor::CursorHand);
        cursor.Update();
        EXPECT_EQ(cursor.GetCurrentImage(), nullptr) << "no texture of that name: no sprite";

        // Setting a sprite switches the kind to custom.
        cursor.SetCustomCursor(&custom);
        EXPECT_EQ(cursor.GetCursor(), CCursor::CursorCustom);
        cursor.Update();
        const graphics::CImage* sprite = cursor.GetCurrentImage();
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->GetTexture(), &custom);
        // Moving by half of 32 x 16 puts the sprite's centre on the pointer.
        EXPECT_EQ(sprite->GetTransformationMatrix(), misc::MatrixTranslation(-16.f, -8.f)) << "centred";

        cursor.LoadCursors();
        EXPECT_EQ(cursor.GetCurrentImage()->GetTexture(), &custom) << "a loaded sprite is never replaced";

        // With the application inactive, Update makes no shell call and leaves the sprite as it
        // was.
        active = false;
        shell.calls.clear();
        cursor.SetCursor(CCursor::CursorNone);
        cursor.Update();
        EXPECT_TRUE(shell.calls.empty()) << "an inactive application leaves the cursor alone";
        EXPECT_EQ(cursor.GetCurrentImage(), sprite);
        cursor.Reset();
    }
    core::CTextureManager::Instance().PurgeUnusedSurfaces();
    graphics::CDirect3D::Instance()->Release(false);
}

// In full screen the sprite never vanishes over a letterbox bar: the pointer is clamped to the
// edge of the design area. The picture is 400 x 600 in the middle of an 800 x 600 screen (bars
// of 200 on both sides; the shell's client area starts at (100, 50) on the screen).
TEST_F(CursorFixture, FullScreenClampsTheSpriteToTheDesignArea)
{
    ASSERT_NE(qz::testing::UseRecordingDevice(), nullptr);
    {
        graphics::CRenderer renderer;
        renderer.InitWindow(true, true, 800, 600);
        renderer.SetSourceResolution(400, 600);
        ASSERT_TRUE(renderer.IsFullscreen());
        auto* device = static_cast<device::CRecordingDevice*>(graphics::CDirect3D::Instance()->GetDevice());
        graphics::CTexture custom(core::CTextureManager::Instance().CreateSurface(32, 16), 0, 0);
        cursor.EnableCustomCursors(true);
        cursor.SetCustomCursor(&custom);
        cursor.Update();

        // The sprite's screen rectangle (left, top, right, bottom), or nothing drawn.
        auto spriteAt = [&](int x, int y) {
            // The client point (x, y) as a screen position, offset by the client area's origin.
            shell.cursorPos = {100 + x, 50 + y};
            EXPECT_TRUE(renderer.BeginScene());
            device->ClearCalls();
            cursor.Draw(&renderer);
            renderer.Flush();
            std::vector<float> box;
            // Bounding box of every vertex drawn by DrawPrimitiveUP.
            for (const auto* call : device->CallsOf(device::Call::DrawPrimitiveUP)) {
                // Each call's data is a packed Vertex array, whose length is the byte count
                // divided by sizeof(Vertex).
                const auto* v = reinterpret_cast<const graphics::Vertex*>(call->Data.data());
                for (size_t i = 0; i < call->Data.size() / sizeof(graphics::Vertex); ++i) {
                    // The first vertex seeds the box.
                    if (box.empty())
                        box = {v[i].x, v[i].y, v[i].x, v[i].y};
                    box = {std::min(box[0], v[i].x), std::min(box[1], v[i].y), std::max(box[2], v[i].x),
                           std::max(box[3], v[i].y)};
                }
            }
            renderer.EndScene();
            // Direct3D's half-pixel offset: whole pixels again.
            for (float& c : box)
                c = std::round(c + 0.5f);
            return box;
        };
        // The sprite is 32 x 16, so centred it reaches 16 to each side and 8 above and below. The
        // design area runs from x = 200 to 600 and y = 0 to 600, so (50, 300) clamps to x = 200,
        // giving 184 to 216, and (900, 700) clamps to the corner (600, 600).
        const struct {
            int x, y;
            std::vector<float> box;
        } cases[] = {
            {300, 200, {284, 192, 316, 208}},  // inside: centred on the pointer
            {50, 300, {184, 292, 216, 308}},   // over the left bar: on the left edge
            {900, 700, {584, 592, 616, 608}},  // beyond the bottom right: in that corner
            {-40, -30, {184, -8, 216, 8}},     // beyond the top left
        };
        for (const auto& c : cases)
            EXPECT_EQ(spriteAt(c.x, c.y), c.box) << c.x << "," << c.y;

        // In a window the same pointer positions are not clamped, so over the bar nothing is
        // drawn.
        renderer.InitWindow(false, true, 800, 600);
        ASSERT_FALSE(renderer.IsFullscreen());
        EXPECT_EQ(spriteAt(300, 200), (std::vector<float>{284, 192, 316, 208}));
        EXPECT_EQ(spriteAt(50, 300), std::vector<float>{}) << "windowed: nothing over the bar";
        cursor.Reset();
    }
    // The custom surface is now unused and is freed before the device is released.
    core::CTextureManager::Instance().PurgeUnusedSurfaces();
    graphics::CDirect3D::Instance()->Release(false);
}

} // namespace
