// A window's handlers in its Lua table, as Lua case files (tests/bindings/windows): each file
// runs on a fresh Lua state declared by BindQZ, with a few test functions under "testwin" that
// make windows on that state and hand them the events a widget manager would.
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <string>

#include "bindings/core/bind_qz.h"
#include "core/settings.h"
#include "gui/widget.h"
#include "gui/window.h"
#include "lua/lua.h"
#include "luabind/case_runner.h"
#include "luabind/declare.h"

namespace {

using namespace qz;
using gui::CWindow;
using Host = kitfix::ReportingHost<lua::CLua>;
using WindowPtr = boost::intrusive_ptr<CWindow>;

// The state the case file runs on; the windows it makes take their handlers from it.
Host* g_CaseHost = nullptr;

const char* PresenceName(uint8_t presence)
{
    switch (presence) {
    case CWindow::PresencePresent: return "present";
    case CWindow::PresenceAbsent: return "absent";
    default: return "unknown";
    }
}

void DeclareTestWindows(Host& host)
{
    luabind::CurrentHost scope(host);
    luabind::Namespace ns("testwin");
    // A 200 x 100 window on the case's state with that handler table.
    ns.Function("New", +[](const std::string& table) {
        WindowPtr w(new CWindow);
        w->SetSize(200.f, 100.f);
        w->SetLua(g_CaseHost);
        w->SetOverloadTable(table);
        return w;
    });
    ns.Function("SetTable", +[](CWindow& w, const std::string& table) { w.SetOverloadTable(table); });
    // Loads the window from a description element; the templates are empty.
    ns.Function("Load", +[](CWindow& w, const std::string& element) {
        core::CSettings node, templates;
        if (!node.LoadXmlString("<?xml version=\"1.0\"?>" + element) || !templates.LoadXmlString("<?xml version=\"1.0\"?><t/>"))
            return false;
        w.Load(*node.GetFirstChildRef(), *templates.GetFirstChildRef());
        return true;
    });
    ns.Function("AddChild", +[](CWindow& w, float width, float height) {
        boost::intrusive_ptr<gui::CWidget> child(new gui::CWidget(gui::WidgetId("child"), 0, 0));
        child->SetSize(width, height);
        w.AddWidget(child);
    });
    ns.Function("MouseDown", +[](CWindow& w, int x, int y, int button, int modifiers, bool pass) {
        return w.OnMouseDown({x, y}, button, modifiers, pass);
    });
    ns.Function("Char", +[](CWindow& w, int ch, bool pass) { return w.OnChar(char16_t(ch), 0, 0, pass); });
    ns.Function("KeyDown", +[](CWindow& w, int key, bool pass) { return w.OnKeyDown(key, 0, 0, pass); });
    ns.Function("KeyUp", +[](CWindow& w, int key, bool pass) { return w.OnKeyUp(key, 0, 0, pass); });
    ns.Function("Action", +[](CWindow& w, const std::string& name) { w.OnChildAction(name.c_str(), nullptr); });
    ns.Function("IsDragging", +[](CWindow& w) { return w.IsDragging(); });
    // "unknown", "present" or "absent": what the window knows of that handler of its table.
    ns.Function("Presence", +[](CWindow& w, const std::string& handler) {
        static const char* const kNames[] = {"OnChar", "OnKeyDown", "OnKeyUp", "OnMouseMove", "OnMouseDown", "OnMouseUp",
                                             "OnDoubleClick", "OnMouseWheel", "OnChildAction", "DoDraw", "DoUpdate"};
        for (int i = 0; i < CWindow::HandlerCount; ++i)
            if (handler == kNames[i])
                return PresenceName(w.GetHandlerPresence(i));
        return "no such handler";
    });
    host.Insert(ns);
}

class WindowHandlerCase : public ::testing::TestWithParam<std::string> {};

TEST_P(WindowHandlerCase, Runs)
{
    // Windows find the state by this name when a description names it ("lua").
    Host host("window_handlers", false);
    lua::BindQZ(host);
    DeclareTestWindows(host);
    ASSERT_TRUE(host.reports.empty()) << host.reports.front();
    g_CaseHost = &host;
    for (const std::string& f : kitfix::RunCaseFile(host, "tests/bindings/windows", GetParam()))
        ADD_FAILURE() << f;
    g_CaseHost = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowHandlerCase, ::testing::ValuesIn(kitfix::CaseFiles("tests/bindings/windows")),
                         [](const ::testing::TestParamInfo<std::string>& info) { return kitfix::CaseName(info.param); });

TEST(WindowLuaLifetime, AWindowOutlivingItsStateTakesTheDefaultPath)
{
    WindowPtr window(new CWindow);
    {
        Host host("short_lived", false);
        lua::BindQZ(host);
        EXPECT_EQ(host.Run("T = { OnKeyDown = function() return true end }"), "");
        window->SetLua(&host);
        window->SetOverloadTable("T");
        EXPECT_TRUE(window->OnKeyDown('A', 0, 0, false));
    }
    EXPECT_FALSE(window->OnKeyDown('A', 0, 0, false));
    EXPECT_EQ(window->GetLua(), nullptr);
}

} // namespace
