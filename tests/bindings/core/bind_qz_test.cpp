// The frame of the framework's declaration: its namespaces exist on the host it binds, the
// sound declaration leaves no table behind, the application's hook runs once with that host, and
// every host gets its own records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "app/application.h"
#include "bindings/core/bind_qz.h"
#include "gui/base_window.h"
#include "gui/widget_manager.h"
#include "diag/log.h"
#include "lua/lua.h"
#include "luabind/test_host.h"
#include "misc/vector.h"
#include "support/work_folder.h"

namespace {

using QzHost = kitfix::ReportingHost<qz::lua::CLua>;

// A plain CLua host, so no report list is checked here.
TEST(BindQZ, DeclaresTheFrameworkNamespaces)
{
    qz::lua::CLua host("bindqz", false);
    qz::lua::BindQZ(host);
    EXPECT_TRUE(host.Run(std::string(
        "for _, t in ipairs({qz.core, qz.graphics, qz.misc, qz.misc.anim, qz.lua, qz.gui, qz.replay, qz.diag, std}) do "
        "  assert(type(t) == 'table') end "
        "assert(qz.sound == nil)")));
    // A current host still set here would mean a declaration frame opened during BindQZ was never
    // closed.
    EXPECT_EQ(qz::luabind::CHost::Current(), nullptr) << "every declaration frame ended";
}

// Records the hosts its script-interface hook is called with.
class HookApp : public qz::core::CApplication {
public:
    // The hosts the hook was called with, in call order.
    std::vector<qz::lua::CLua*> hosts;
    void OnBindLua(qz::lua::CLua* host) override { hosts.push_back(host); }
};

TEST(BindQZ, RunsTheStepsInOrderThenTheHookOncePerHost)
{
    // Points the XDG data and runtime directories at a scratch folder and makes its game folder
    // current, so the application works inside it.
    qz::testing::WorkFolder folder("qz_bindqz_test_", "game");
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1);
    std::filesystem::current_path(folder / "game");
    {
        // The application exists before BindQZ, so the hook has something to call.
        HookApp app;
        QzHost first("bindqz_first", false);
        QzHost second("bindqz_second", false);
        qz::lua::BindQZ(first);
        // The GUI's widget base links to misc's counted base: a step out of order would report it.
        EXPECT_TRUE(first.reports.empty()) << first.reports.front();
        // One BindQZ call, one hook call, with that very host.
        ASSERT_EQ(app.hosts.size(), 1u);
        EXPECT_EQ(app.hosts[0], &first);

        qz::lua::BindQZ(second);
        ASSERT_EQ(app.hosts.size(), 2u);
        EXPECT_EQ(app.hosts[1], &second);
        EXPECT_TRUE(second.reports.empty()) << "no class is declared twice on a host of its own";
        // Each host keeps its own class records: the same C++ type maps to different records.
        auto* a = first.Find<qz::misc::Vector<float>>();
        auto* b = second.Find<qz::misc::Vector<float>>();
        ASSERT_TRUE(a && b);
        EXPECT_NE(a, b);
        EXPECT_EQ(first.Run("assert(qz.misc.FloatVector(1, 2).Y == 2)"), "");
        // Removing the constructor on the second host must leave the first host's qz.misc table
        // untouched.
        EXPECT_EQ(second.Run("qz.misc.FloatVector = nil"), "");
        EXPECT_EQ(first.Run("assert(qz.misc.FloatVector(1, 2).X == 1)"), "") << "the hosts share no tables";
    }
    // Closed after the application's scope, so the application has finished with the log.
    qz::diag::CLog::Instance().Close();
}

} // namespace

namespace {

// What the sample's scripts use of the application: its settings tree and its main window.
TEST(BindQZ, ScriptsReachTheApplicationsSettingsAndMainWindow)
{
    qz::testing::WorkFolder folder("qz_bindqz_app_", "game");
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1);
    std::filesystem::current_path(folder / "game");
    // Two window templates; b is told apart by its x of 2.
    std::ofstream("game.xml") << "<?xml version=\"1.0\"?><settings product=\"Bind Test\">"
                                 "<GUITemplates><window id=\"a\" x=\"1\"/><window id=\"b\" x=\"2\"/></GUITemplates>"
                                 "</settings>";
    {
        qz::core::CApplication app;
        QzHost host("bindqz_app", false);
        qz::lua::BindQZ(host);
        // SetMainWindow only queues the window, so GetMainWindow stays empty until the widget
        // manager's next update.
        EXPECT_EQ(host.Run("local app = qz.core.g_Application "
                           "local t = app.GetSettings().GetChild('GUITemplates', true) "
                           "assert(t.GetChildByAttribute('window', 'id', 'b', false) ~= nil) "
                           "local w = qz.gui.CWindow() "
                           "w.Load(t.GetChildByAttribute('window', 'id', 'b', false), t) "
                           "app.SetMainWindow(w) "
                           "assert(app.GetMainWindow().get() == nil, 'taken over at the next update') "
                           "window = w"),
                  "");
        // The update makes the queued window the main window.
        app.GetWidgetManager()->Update();
        EXPECT_EQ(host.Run("local m = qz.core.g_Application.GetMainWindow() "
                           "assert(m.get() ~= nil) assert(m.EndModal ~= nil)"),
                  "");
        ASSERT_NE(app.GetMainWindow(), nullptr);
        // An offset of 2 shows that Load read template b, not a.
        EXPECT_EQ(app.GetMainWindow()->GetOffset().x, 2.f);
        EXPECT_TRUE(host.reports.empty()) << host.reports.front();
        // Shuts the widgets down while the application still exists.
        app.GetWidgetManager()->Shutdown();
    }
    qz::diag::CLog::Instance().Close();
}

} // namespace
