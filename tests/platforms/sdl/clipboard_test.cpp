/*
 * Tests the clipboard helpers that read and write UTF-16 text through SDL's clipboard, and the
 * taskbar thumbnail object that does nothing here. The fixture starts SDL's video subsystem for
 * each clipboard test and stops it afterwards. One test runs without video to check that the
 * helpers fail on their own.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "platforms/sdl/clipboard.h"
#include "platforms/sdl/taskbar_thumbnail.h"

namespace {

using qz::misc::ReadWindowsClipboardAsText;
using qz::misc::WriteWindowsClipboardAsText;

class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

TEST_F(ClipboardTest, TextRoundTripsThroughUtf8)
{
    // Cyrillic, a character outside the basic plane (a surrogate pair) and line breaks.
    const std::u16string texts[] = {u"plain", u"Ошибка", u"a\U0001F600b", u"line\r\nnext"};
    for (const std::u16string& text : texts) {
        ASSERT_TRUE(WriteWindowsClipboardAsText(text));
        // Preset so the check proves the read replaces the string's contents.
        std::u16string back = u"stale";
        ASSERT_TRUE(ReadWindowsClipboardAsText(back));
        EXPECT_EQ(back, text);
    }
}

TEST_F(ClipboardTest, EmptyClipboardReadsAsNoTextAndClearsTheString)
{
    // Writing an empty text succeeds, but reading it back reports no text and leaves the string
    // empty.
    ASSERT_TRUE(WriteWindowsClipboardAsText(u""));
    std::u16string back = u"stale";
    EXPECT_FALSE(ReadWindowsClipboardAsText(back));
    EXPECT_TRUE(back.empty());
}

TEST(ClipboardWithoutVideo, FailsWithoutTouchingSdl)
{
    ASSERT_FALSE(SDL_WasInit(SDL_INIT_VIDEO));
    std::u16string text = u"x";
    EXPECT_FALSE(ReadWindowsClipboardAsText(text));
    // Without video the read fails and still clears its output string.
    EXPECT_TRUE(text.empty());
    EXPECT_FALSE(WriteWindowsClipboardAsText(u"y"));
}

TEST(TaskbarThumbnail, IsUnavailableAndEveryCallDoesNothing)
{
    qz::core::CTaskbarThumbnail thumbnail;
    int window = 0;
    thumbnail.Attach(nullptr, &window, u"IDI_MAIN_ICON");
    EXPECT_FALSE(thumbnail.IsAvailable());
    thumbnail.SetIconic(true);
    thumbnail.OnSendIconicThumbnail(200, 120);
    EXPECT_EQ(thumbnail.CreateThumbnailBitmap(200, 120), nullptr);
    // Attach keeps the window pointer, and GetWindow returns it, even though the thumbnail is
    // unavailable.
    EXPECT_EQ(thumbnail.GetWindow(), &window);
}

} // namespace
