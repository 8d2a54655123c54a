// The application's members that reach the window and the main loop, called by a script on the
// real shell (dummy video driver, recording device): a screen-mode change, then Stop or Shutdown
// ends the loop after the frame that asked, and the test goes on.
#include <gtest/gtest.h>

#include "bindings/core/bind_qz.h"
#include "graphics/renderer.h"
#include "lua/lua.h"
#include "luabind/test_host.h"
#include "support/app_fixture.h"

namespace {

using qz::testing::AppFixture;
using qz::testing::FramesApp;
using QzHost = kitfix::ReportingHost<qz::lua::CLua>;

class CoreOnShell : public AppFixture {
protected:
    void RunAndEndFromScript(const char* end, FramesApp& app);
};

void CoreOnShell::RunAndEndFromScript(const char* end, FramesApp& app)
{
    app.stopAt = 1000;
    ASSERT_TRUE(app.Init());
    QzHost host("core_on_shell", false);
    qz::lua::BindQZ(host);
    std::string result;
    app.atFrame2 = [&](FramesApp&) {
        result = host.Run((std::string("local app = qz.core.g_Application "
                                       "changed = app.ChangeScreenMode(false, true, 800, 600) "
                                       "app.") +
                           end + "()")
                              .c_str());
    };
    app.Run();
    EXPECT_EQ(result, "");
    EXPECT_TRUE(host.reports.empty()) << host.reports.front();
    EXPECT_EQ(app.frames, 2) << "the loop ends after the frame that asked";
    EXPECT_EQ(app.GetRenderer()->GetWidth(), 800u);
    EXPECT_EQ(app.GetRenderer()->GetHeight(), 600u);
    EXPECT_EQ(host.Run("assert(changed == true)"), "");
    EXPECT_TRUE(qz::testing::Contains(qz::testing::LogMessages(LogPath()), "screen mode changed"));
}

TEST_F(CoreOnShell, StopFromAScriptEndsTheLoop)
{
    FramesApp app;
    RunAndEndFromScript("Stop", app);
}

TEST_F(CoreOnShell, ShutdownFromAScriptEndsTheLoop)
{
    FramesApp app;
    RunAndEndFromScript("Shutdown", app);
    EXPECT_TRUE(app.IsShutDown());
}

} // namespace
