// The clipboard functions of qz.misc on the X server of the test run.
#include <gtest/gtest.h>

#include <SDL.h>

#include "bindings/core/bind_qz.h"
#include "lua/lua.h"
#include "luabind/test_host.h"

namespace {

using QzHost = kitfix::ReportingHost<qz::lua::CLua>;

TEST(MiscLuaClipboard, NonAsciiTextRoundTripsAndAnEmptyClipboardReadsNothing)
{
    // The clipboard calls need SDL's video subsystem, so it is started before the host and stopped
    // after it.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    {
        QzHost host("clipboard", false);
        qz::lua::BindQZ(host);
        // Writes text with non-ASCII bytes, reads it back into a string that starts as 'old', and
        // compares the two byte for byte.
        EXPECT_EQ("", host.Run("local text = std.wstring('\\208\\175 \\226\\130\\172 \\240\\159\\152\\128 ok') "
                               "assert(qz.misc.WriteWindowsClipboardAsText(text)) "
                               "local back = std.wstring('old') "
                               "assert(qz.misc.ReadWindowsClipboardAsText(back)) "
                               "assert(back.c_str() == text.c_str(), back.c_str())"));
        // After an empty write, the read reports false and still clears the 'old' contents to
        // empty.
        EXPECT_EQ("", host.Run("assert(qz.misc.WriteWindowsClipboardAsText(std.wstring(''))) "
                               "local back = std.wstring('old') "
                               "assert(qz.misc.ReadWindowsClipboardAsText(back) == false) "
                               "assert(back.c_str() == '')"));
        // Lua errors surface through Run; this catches problems that were only reported.
        EXPECT_TRUE(host.reports.empty());
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace
