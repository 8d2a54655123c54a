// Runs the Lua widget's case files (tests/bindings/lua_widget): each file builds its handler
// tables and drives a small tree through the functions below, checking with the shared prelude.
//
// The tree: the window "win" (its table "Window") holds the Lua widget "lw" (every broadcast bit,
// 100 x 100), which holds the probe "child" (100 x 100, takes every event it gets).
//   lw                          the Lua widget, as a qz.gui.CLuaWidget
//   fire(kind, x, y, pass, n)   routes an event from the window: "down", "up", "move", "dbl",
//                               "wheel" (n steps), "char" (n the unit), "keydown", "keyup" (n the
//                               key); returns the window's answer
//   journal()                   what reached the child since the last call, space-separated
//   draw(), update()            a frame of the window
//   report(name)                the child reports an event to its parent
//   build(xml)                  a widget made by the factory and loaded from the description, then
//                               added to the window; returns it
//   loading_has_parent()        whether the widget build is loading has a parent yet
//   set_window_table(name)      the window's handler table
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <string>
#include <vector>

#include "bindings/core/bind_qz.h"
#include "core/settings.h"
#include "graphics/renderer.h"
#include "gui/lua_widget.h"
#include "gui/widget_factory.h"
#include "gui/widget_manager.h"
#include "gui/window.h"
#include "lua/lua.h"
#include "luabind/call_lua.h"
#include "luabind/case_runner.h"

namespace {

using namespace qz;
using gui::CLuaWidget;
using gui::CWidget;
using gui::WidgetId;
using Host = kitfix::ReportingHost<lua::CLua>;

constexpr const char* kStateName = "lua_widget_cases";

// Notes every event that reaches it and takes it.
class Probe : public CWidget {
public:
    Probe(std::vector<std::string>& journal) : CWidget(WidgetId("child"), 0, 0), m_Journal(journal) {}
    bool OnMouseDown(const misc::Vector<int>& p, int, int, bool pass) override { return Note("down", p, pass); }
    bool OnMouseUp(const misc::Vector<int>& p, int, int, bool pass) override { return Note("up", p, pass); }
    bool OnMouseMove(const misc::Vector<int>& p, int, bool pass) override { return Note("move", p, pass); }
    bool OnDoubleClick(const misc::Vector<int>& p, int, bool pass) override { return Note("dbl", p, pass); }
    bool OnMouseWheel(const misc::Vector<int>& p, int, int, bool pass) override { return Note("wheel", p, pass); }
    void DoUpdate() override { m_Journal.push_back("update"); }
    void DoDraw(graphics::CRenderer*) override { m_Journal.push_back("draw"); }

private:
    bool Note(const char* what, const misc::Vector<int>& p, bool pass)
    {
        // Only the hit-tested pass: the broadcast pass gives the child nothing (its mask is 0).
        if (!pass)
            m_Journal.push_back(std::string(what) + "@" + std::to_string(p.x) + "," + std::to_string(p.y));
        return true;
    }
    std::vector<std::string>& m_Journal;
};

struct Tree {
    std::vector<std::string> journal;
    boost::intrusive_ptr<gui::CWindow> window;
    boost::intrusive_ptr<CLuaWidget> widget;
    CWidget* loading = nullptr;
    graphics::CRenderer renderer;
};

Tree* g_Tree = nullptr;
Host* g_Host = nullptr;

template <class T>
void PushWidget(lua_State*, T* widget)
{
    luabind::CallLuaProcedure(*g_Host, "__take_widget", widget);
}

int Fire(lua_State* L)
{
    const std::string kind = luaL_checkstring(L, 1);
    const misc::Vector<int> p(int(luaL_optinteger(L, 2, 0)), int(luaL_optinteger(L, 3, 0)));
    const bool pass = lua_toboolean(L, 4) != 0;
    const int n = int(luaL_optinteger(L, 5, 0));
    gui::CWindow& w = *g_Tree->window;
    bool r = false;
    if (kind == "down")
        r = w.OnMouseDown(p, n, 0, pass);
    else if (kind == "up")
        r = w.OnMouseUp(p, n, 0, pass);
    else if (kind == "move")
        r = w.OnMouseMove(p, 0, pass);
    else if (kind == "dbl")
        r = w.OnDoubleClick(p, 0, pass);
    else if (kind == "wheel")
        r = w.OnMouseWheel(p, n, 0, pass);
    else if (kind == "char")
        r = w.OnChar(char16_t(n), 0, 0, pass);
    else if (kind == "keydown")
        r = w.OnKeyDown(n, 0, 0, pass);
    else if (kind == "keyup")
        r = w.OnKeyUp(n, 0, 0, pass);
    else
        return luaL_error(L, "unknown event %s", kind.c_str());
    lua_pushboolean(L, r);
    return 1;
}

int Journal(lua_State* L)
{
    std::string text;
    for (const std::string& line : g_Tree->journal)
        text += (text.empty() ? "" : " ") + line;
    g_Tree->journal.clear();
    lua_pushstring(L, text.c_str());
    return 1;
}

int Draw(lua_State*)
{
    g_Tree->window->Draw(&g_Tree->renderer);
    return 0;
}

int Update(lua_State*)
{
    g_Tree->window->Update();
    return 0;
}

int Report(lua_State* L)
{
    const std::string name = luaL_checkstring(L, 1);
    for (const auto& child : g_Tree->widget->GetWidgetList())
        g_Tree->widget->OnChildAction(name.c_str(), child.get());
    return 0;
}

int Build(lua_State* L)
{
    core::CSettings node;
    core::CSettings templates;
    if (!node.LoadXmlString(std::string("<?xml version=\"1.0\"?>") + luaL_checkstring(L, 1)) ||
        !templates.LoadXmlString("<?xml version=\"1.0\"?><t/>"))
        return luaL_error(L, "bad description");
    const core::CSettingsGroup& element = *node.GetFirstChildRef();
    boost::intrusive_ptr<CWidget> made(gui::WidgetFactory::Instance().Create(element.GetId()));
    if (!made)
        return luaL_error(L, "no widget for %s", element.GetId().c_str());
    g_Tree->loading = made.get();
    made->Load(element, *templates.GetFirstChildRef());
    g_Tree->loading = nullptr;
    g_Tree->window->AddWidget(made);
    PushWidget(L, static_cast<CLuaWidget*>(made.get()));
    lua_getglobal(L, "__widget");
    return 1;
}

int SetWindowTable(lua_State* L)
{
    g_Tree->window->SetOverloadTable(luaL_checkstring(L, 1));
    return 0;
}

int LoadingHasParent(lua_State* L)
{
    lua_pushboolean(L, g_Tree->loading && g_Tree->loading->GetParentWidget() != nullptr);
    return 1;
}

class LuaWidgetCase : public ::testing::TestWithParam<std::string> {};

TEST_P(LuaWidgetCase, Runs)
{
    gui::CWidgetManager::RegisterStandardWidgets();
    Host host(kStateName, false);
    lua::BindQZ(host);
    ASSERT_TRUE(host.reports.empty()) << host.reports.front();
    Tree tree;
    g_Tree = &tree;
    g_Host = &host;
    tree.window = new gui::CWindow;
    tree.window->SetSize(200.f, 200.f);
    tree.window->SetLua(&host);
    tree.widget = new CLuaWidget(WidgetId("lw"), 0, 511);
    tree.widget->SetSize(100.f, 100.f);
    boost::intrusive_ptr<Probe> child(new Probe(tree.journal));
    child->SetSize(100.f, 100.f);
    tree.widget->AddWidget(child);
    tree.window->AddWidget(tree.widget);

    lua_State* L = host.GetLuaState();
    ASSERT_EQ(host.Run("function __take_widget(w) __widget = w end"), "");
    PushWidget(L, tree.widget.get());
    ASSERT_EQ(host.Run("lw = __widget"), "");
    const luaL_Reg functions[] = {{"fire", Fire},         {"journal", Journal}, {"draw", Draw},
                                  {"update", Update},     {"report", Report},   {"build", Build},
                                  {"loading_has_parent", LoadingHasParent}, {"set_window_table", SetWindowTable}};
    for (const luaL_Reg& f : functions) {
        lua_pushcfunction(L, f.func);
        lua_setglobal(L, f.name);
    }
    for (const std::string& f : kitfix::RunCaseFile(host, "tests/bindings/lua_widget", GetParam())) ADD_FAILURE() << f;
    tree.window->RemoveAllWidgets();
    g_Tree = nullptr;
    g_Host = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Cases, LuaWidgetCase, ::testing::ValuesIn(kitfix::CaseFiles("tests/bindings/lua_widget")),
                         [](const ::testing::TestParamInfo<std::string>& info) { return kitfix::CaseName(info.param); });

TEST(LuaWidgetLifetime, AWidgetOutlivingItsStateBehavesAsAPlainWidget)
{
    boost::intrusive_ptr<CLuaWidget> widget(new CLuaWidget(WidgetId("w"), 0, 0));
    {
        Host host("lua_widget_short_lived", false);
        lua::BindQZ(host);
        ASSERT_EQ(host.Run("T = { __CreateInstance = function() return '' end,"
                           "      OnKeyDown = function() return true end }"), "");
        widget->SetLua("lua_widget_short_lived");
        widget->SetOverloadTable("T");
        EXPECT_TRUE(widget->OnKeyDown('A', 0, 0, false));
        EXPECT_TRUE(host.reports.empty());
    }
    EXPECT_FALSE(widget->OnKeyDown('A', 0, 0, false));
    widget->SetOverloadTable("T"); // no state: nothing is called
    EXPECT_STREQ(widget->GetOverloadTable(), "T");
}

} // namespace
