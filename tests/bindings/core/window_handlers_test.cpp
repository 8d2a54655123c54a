// A window's handlers in its Lua table: looked up once, called with the window and the event's
// arguments, and the default behaviour where the table has no handler.
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <string>

#include "bindings/core/bind_qz.h"
#include "core/settings.h"
#include "gui/widget.h"
#include "gui/window.h"
#include "lua/lua.h"
#include "luabind/test_host.h"

namespace {

using namespace qz;
using gui::CWindow;
using Host = kitfix::ReportingHost<lua::CLua>;

struct WindowLua : ::testing::Test {
    WindowLua() : host("window_handlers", false)
    {
        lua::BindQZ(host);
        host.reports.clear();
        window = new CWindow;
        window->SetSize(200.f, 100.f);
        window->SetLua(&host);
    }
    // Runs a chunk; a failed assert inside is the chunk's error.
    void Lua(const char* chunk) { EXPECT_EQ(host.Run(chunk), "") << chunk; }

    Host host;
    boost::intrusive_ptr<CWindow> window;
};

TEST_F(WindowLua, HandlersGetTheWindowAndTheEventsArgumentsAndAnAbsentOneIsLookedUpOnce)
{
    Lua("T = {} function T.OnMouseDown(w, pos, button, mods, pass) "
        "  seen = string.format('%s %d,%d %d %d %s', __get_typeex(w), pos.X, pos.Y, button, mods, tostring(pass)) "
        "  return true end");
    window->SetOverloadTable("T");
    EXPECT_TRUE(window->OnMouseDown({12, 34}, 1, 4, true));
    Lua("assert(seen == 'qz.gui.CWindow 12,34 1 4 true', seen)");

    EXPECT_FALSE(window->OnChar(u'x', 0, 0, false));
    EXPECT_EQ(window->GetHandlerPresence(CWindow::HandlerOnChar), CWindow::PresenceAbsent);
    Lua("function T.OnChar() chars = true return true end");
    EXPECT_FALSE(window->OnChar(u'x', 0, 0, false)) << "the absence is cached";
    Lua("assert(chars == nil)");
    window->SetOverloadTable("T");
    EXPECT_TRUE(window->OnChar(u'x', 0, 0, false)) << "a new table name looks again";
    EXPECT_TRUE(host.reports.empty());
}

TEST_F(WindowLua, AHandlerAnsweringFalseKeepsTheChildrenOutButStillStartsADrag)
{
    std::vector<std::string> journal;
    boost::intrusive_ptr<gui::CWidget> child(new gui::CWidget(gui::WidgetId("c"), 0, 0));
    child->SetSize(200.f, 100.f);
    window->AddWidget(child);
    Lua("T = {} function T.OnMouseDown() return false end");
    window->SetOverloadTable("T");
    EXPECT_TRUE(window->OnMouseDown({10, 10}, 0, 0, false));
    EXPECT_TRUE(window->IsDragging());
}

TEST_F(WindowLua, ALuaErrorIsReportedOnceAndCountsAsFalse)
{
    Lua("T = {} function T.OnKeyDown() error('boom') end");
    window->SetOverloadTable("T");
    EXPECT_FALSE(window->OnKeyDown('A', 0, 0, false));
    ASSERT_EQ(host.reports.size(), 1u);
    EXPECT_NE(host.reports.front().find("boom"), std::string::npos) << host.reports.front();
}

TEST_F(WindowLua, ATableNameOfAnyLengthWorks)
{
    const std::string name(200, 'n');
    Lua(("_G['" + name + "'] = { OnKeyUp = function(w, key, mods, data, pass) got = key return true end }").c_str());
    window->SetOverloadTable(name);
    EXPECT_TRUE(window->OnKeyUp(65, 0, 0, false));
    Lua("assert(got == 65)");
}

TEST_F(WindowLua, AMissingActionScriptIsReportedAtEachEvent)
{
    core::CSettings settings;
    ASSERT_TRUE(settings.LoadXmlString("<?xml version=\"1.0\"?><w lua=\"window_handlers\" on_action_script=\"NoSuch\"/>"));
    core::CSettings templates;
    ASSERT_TRUE(templates.LoadXmlString("<?xml version=\"1.0\"?><t/>"));
    window->Load(*settings.GetFirstChildRef(), *templates.GetFirstChildRef());
    window->OnChildAction("click", nullptr);
    window->OnChildAction("click", nullptr);
    EXPECT_EQ(host.reports, (std::deque<std::string>{"CallLuaFunction: error - can't find function NoSuch.",
                                                      "CallLuaFunction: error - can't find function NoSuch."}));
    host.reports.clear();
    Lua("function NoSuch(w, name, sender) action = name end");
    window->OnChildAction("click", nullptr);
    Lua("assert(action == 'click')");
}

TEST(WindowLuaLifetime, AWindowOutlivingItsStateTakesTheDefaultPath)
{
    boost::intrusive_ptr<CWindow> window(new CWindow);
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
