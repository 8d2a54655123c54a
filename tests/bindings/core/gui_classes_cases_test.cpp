// Runs the Lua case files of the widget classes (tests/bindings/gui/classes) on a state declared
// by BindQZ, inside a frame's scene of a renderer on the recording device (graphics_scene.h: the
// globals renderer, font, tex_red, tex_frames), with these test functions:
//   advance(ms)             moves the process's clock (the time manager's default group) on
//   drawn_vertices()        vertices drawn since the last call
//   log_text()              the log so far
//   settings(xml)           the first element of an XML text as a qz.core.CSettingsGroup, kept to
//                           the end of the file
//   same(a, b)              whether two bound values hold one object
//   set_main_window(w)      the widget manager's main window
//   send, point, WM_*       messages through the widget manager (widget_messages.h)
//   shell_calls()           what the GUI asked of the shell since the last call, "; "-separated
//   tool_tip_shown(helper)  whether a qz.gui.CToolTipHelperWidget shows its tip
// The main window is the top window that tool tips show in.
// A modal loop runs the global Lua function during_modal (when there is one) and returns.
// The editor widgets' cases (tests/bindings/gui/editor) run the same way, with the texts of an
// editor's timeline description (bindings/gui/editor_fixture.h) as well:
//   timeline_xml([fps, step])    the timeline's element, with another frame rate and step
//   editor_templates_xml         the templates it uses
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <deque>
#include <memory>
#include <string>

#include "bindings/core/bind_qz.h"
#include "bindings/gui/editor_fixture.h"
#include "core/settings.h"
#include "core/time_manager.h"
#include "graphics/vertex.h"
#include "graphics_scene.h"
#include "gui/base_window.h"
#include "gui/cursor.h"
#include "gui/fake_shell.h"
#include "gui/tool_tip_helper_widget.h"
#include "gui/widget_manager.h"
#include "lua/lua.h"
#include "luabind/call_lua.h"
#include "luabind/case_runner.h"
#include "widget_messages.h"

namespace {

using namespace qz;
using QzHost = kitfix::ReportingHost<lua::CLua>;

double g_Now = 0;
const bool g_ClockSet = (core::CTimeManager::SetInstanceClock([] { return g_Now; }), true);

std::unique_ptr<gfxscene::RecordedWorld> g_World;
QzHost* g_Host = nullptr;
std::deque<core::CSettings> g_Settings;
gui::CWidgetManager* g_Manager = nullptr;
qz::testing::FakeShell* g_Shell = nullptr;

int Advance(lua_State* L)
{
    g_Now += luaL_checknumber(L, 1);
    core::CTimeManager::Instance().Update();
    return 0;
}

int DrawnVertices(lua_State* L)
{
    const auto bytes = gfxscene::TakeDrawnVertices(g_World->renderer, *g_World->device);
    lua_pushnumber(L, lua_Number(bytes.size() / sizeof(graphics::Vertex)));
    return 1;
}

int LogText(lua_State* L)
{
    const std::string text = g_World->scene.Log();
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int Settings(lua_State* L)
{
    core::CSettings& doc = g_Settings.emplace_back();
    if (!doc.LoadXmlString(std::string("<?xml version=\"1.0\"?>") + luaL_checkstring(L, 1)) || !doc.GetFirstChildRef())
        return luaL_error(L, "bad settings text");
    luabind::CallLuaProcedure(*g_Host, "__take_value", static_cast<core::CSettingsGroup*>(doc.GetFirstChildRef()));
    lua_getglobal(L, "__value");
    return 1;
}

int Same(lua_State* L)
{
    auto object = [L](int idx) -> void* {
        auto* h = static_cast<luabind::Holder*>(lua_touserdata(L, idx));
        return h && h->magic == luabind::kHolderMagic ? h->object : nullptr;
    };
    void* a = object(1);
    lua_pushboolean(L, a && a == object(2));
    return 1;
}

// The window held by a bound value already cast to qz.gui.CBaseWindow.
int SetMainWindow(lua_State* L)
{
    auto* h = static_cast<luabind::Holder*>(lua_touserdata(L, 1));
    if (!h || h->magic != luabind::kHolderMagic)
        return luaL_error(L, "a window expected");
    g_Manager->SetMainWindow(static_cast<gui::CBaseWindow*>(h->object));
    g_Manager->SwitchPendingMainWindow();
    return 0;
}

int ShellCalls(lua_State* L)
{
    std::string text;
    for (const std::string& c : g_Shell->calls)
        text += (text.empty() ? "" : "; ") + c;
    g_Shell->calls.clear();
    lua_pushstring(L, text.c_str());
    return 1;
}

int ToolTipShown(lua_State* L)
{
    auto* h = static_cast<luabind::Holder*>(lua_touserdata(L, 1));
    if (!h || h->magic != luabind::kHolderMagic)
        return luaL_error(L, "a tool-tip helper expected");
    lua_pushboolean(L, static_cast<gui::CToolTipHelperWidget*>(h->object)->IsShown());
    return 1;
}

int TimeLineXml(lua_State* L)
{
    const std::string xml = editorfix::TimeLineElement(luaL_optstring(L, 1, "30"), luaL_optstring(L, 2, "5"));
    lua_pushlstring(L, xml.data(), xml.size());
    return 1;
}

class GuiClassCase : public ::testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite()
    {
        gui::CWidgetManager::RegisterStandardWidgets();
        g_World = std::make_unique<gfxscene::RecordedWorld>();
        // The manager's first step takes its start-up offset off: let it pass before the cases.
        core::CTimeManager::Instance();
        g_Now += 20;
        core::CTimeManager::Instance().Update();
    }
    static void TearDownTestSuite() { gfxscene::RecordedWorld::Close(g_World); }
};

void RunCaseFile(const char* folder, const std::string& file)
{
    ASSERT_TRUE(g_ClockSet);
    ASSERT_NE(g_World->device, nullptr);
    QzHost host("gui_class_cases", false);
    lua::BindQZ(host);
    ASSERT_TRUE(host.reports.empty()) << host.reports.front();
    g_World->scene.Publish(host, g_World->renderer);
    qz::testing::FakeShell shell;
    gui::CWidgetManager manager;
    manager.SetSystemIntegration(&shell);
    manager.SetViewport({0.f, 0.f, 1024.f, 768.f}, {1.f, 1.f});
    gui::CBaseWindow::SetSystemIntegration(&shell);
    gui::CBaseWindow::SetTopWindowQuery([&manager] { return manager.GetMainWindow().get(); });
    gui::CCursor::Instance().Reset();
    gui::CCursor::Instance().SetSystemIntegration(&shell);
    g_Host = &host;
    g_Manager = &manager;
    g_Shell = &shell;
    shell.duringNestedLoop = [&host] {
        if (luabind::LuaFunctionExists(host, "during_modal"))
            luabind::CallLuaProcedure(host, "during_modal");
    };
    host.SetGlobal("manager", &manager);
    lua_State* L = host.GetLuaState();
    ASSERT_EQ(host.Run("function __take_value(v) __value = v end\n"
                       "function set_main_window(w) __set_main(__cast(w, 'qz.gui.CBaseWindow')) end"),
              "");
    const luaL_Reg functions[] = {{"advance", Advance},   {"drawn_vertices", DrawnVertices},
                                  {"log_text", LogText},  {"settings", Settings},
                                  {"same", Same},         {"__set_main", SetMainWindow},
                                  {"shell_calls", ShellCalls}, {"tool_tip_shown", ToolTipShown}};
    for (const luaL_Reg& f : functions)
        lua_register(L, f.name, f.func);
    casemsg::Register(L, manager);
    ASSERT_TRUE(g_World->renderer.BeginScene());
    gfxscene::TakeDrawnVertices(g_World->renderer, *g_World->device);
    lua_register(L, "timeline_xml", TimeLineXml);
    lua_pushstring(L, editorfix::kTemplates);
    lua_setglobal(L, "editor_templates_xml");
    for (const std::string& f : kitfix::RunCaseFile(host, folder, file)) ADD_FAILURE() << f;
    g_World->renderer.EndScene();
    manager.SetMainWindow(nullptr);
    lua_gc(L, LUA_GCCOLLECT, 0);
    gui::CBaseWindow::SetSystemIntegration(nullptr);
    gui::CBaseWindow::SetTopWindowQuery(nullptr);
    gui::CCursor::Instance().Reset();
    gui::CCursor::Instance().SetSystemIntegration(nullptr);
    g_Settings.clear();
    g_Host = nullptr;
    g_Manager = nullptr;
    g_Shell = nullptr;
}

TEST_P(GuiClassCase, Runs)
{
    RunCaseFile("tests/bindings/gui/classes", GetParam());
}

class EditorWidgetCase : public GuiClassCase {};

TEST_P(EditorWidgetCase, Runs)
{
    RunCaseFile("tests/bindings/gui/editor", GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, GuiClassCase, ::testing::ValuesIn(kitfix::CaseFiles("tests/bindings/gui/classes")),
                         [](const ::testing::TestParamInfo<std::string>& info) { return kitfix::CaseName(info.param); });

INSTANTIATE_TEST_SUITE_P(Cases, EditorWidgetCase, ::testing::ValuesIn(kitfix::CaseFiles("tests/bindings/gui/editor")),
                         [](const ::testing::TestParamInfo<std::string>& info) { return kitfix::CaseName(info.param); });

} // namespace
