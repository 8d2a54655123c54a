#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../graphics/device_test_helpers.h"
#include "fake_shell.h"
#include "graphics/texture.h"
#include "graphics/texture_manager.h"
#include "gui/cursor.h"

// The cursor kinds in system and custom mode, as the shell sees them.
namespace {

using namespace qz;
using gui::CCursor;
using qz::testing::FakeShell;

struct CursorFixture : ::testing::Test {
    CursorFixture()
    {
        cursor.Reset();
        cursor.SetSystemIntegration(&shell);
        cursor.SetActiveQuery([this] { return active; });
    }
    ~CursorFixture() override
    {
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
    const std::pair<int, std::string> cases[] = {
        {CCursor::CursorPointer, "cursor kind 0 applied"}, {CCursor::CursorHand, "cursor kind 1 applied"},
        {CCursor::CursorText, "cursor kind 2 applied"},    {CCursor::CursorHourglass, "cursor kind 3 applied"},
        {CCursor::CursorCustom, "cursor kind 0 applied"},  {CCursor::CursorNone, "cursor kind 0 applied"},
    };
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
        graphics::CTexture custom(core::CTextureManager::Instance().CreateSurface(32, 16), 0, 0);
        cursor.EnableCustomCursors(true);
        EXPECT_EQ(cursor.GetCursor(), CCursor::CursorPointer) << "the kind stays";

        cursor.SetCursor(CCursor::CursorNone);
        cursor.Update();
        EXPECT_EQ(shell.calls, std::vector<std::string>{"hide cursor"});
        EXPECT_EQ(cursor.GetCurrentImage(), nullptr) << "nothing to draw";

        cursor.SetCursor(CCursor::CursorHand);
        cursor.Update();
        EXPECT_EQ(cursor.GetCurrentImage(), nullptr) << "no texture of that name: no sprite";

        cursor.SetCustomCursor(&custom);
        EXPECT_EQ(cursor.GetCursor(), CCursor::CursorCustom);
        cursor.Update();
        const graphics::CImage* sprite = cursor.GetCurrentImage();
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->GetTexture(), &custom);
        EXPECT_EQ(sprite->GetTransformationMatrix(), misc::MatrixTranslation(-16.f, -8.f)) << "centred";

        cursor.LoadCursors();
        EXPECT_EQ(cursor.GetCurrentImage()->GetTexture(), &custom) << "a loaded sprite is never replaced";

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

} // namespace
