// The tree widget as scripts see it, as Lua case files (tests/bindings/gui/tree): each file runs
// on a fresh state named "tree_cases" declared by BindQZ; a handler installed there reaches it
// through qz.lua.CLua.GetLua("tree_cases"). The files share a small world on the recording device:
// the font "main" (rows 12 pixels high, glyphs 10 apart), a two-frame 8 by 8 glyph "check", an 8 by 8
// image "icon", and a widget manager whose main window "editor" holds the tree "tree" described with
// the template "tree" (indent 10, no insets), 300 by 300 at the window's corner. So the text of the
// row r at depth d is under (10d + 11, 12r + 6) for a node without icon. Globals:
//   editor, tree        the window and its tree (a qz.gui.CTreeWidget)
//   send, point, WM_*, MK_SHIFT, MK_CONTROL   messages through the manager (widget_messages.h)
//   tree_dragging()     whether the tree has a drag under way
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <string>

#include "bindings/core/bind_qz.h"
#include "graphics/image.h"
#include "gui/tree_widget.h"
#include "gui/widget_manager.h"
#include "gui/widget_resources.h"
#include "gui/window.h"
#include "lua/lua.h"
#include "luabind/call_lua.h"
#include "luabind/case_runner.h"
#include "widget_messages.h"

namespace {

using namespace qz;
using gui::CTreeWidget;
using Host = kitfix::ReportingHost<lua::CLua>;

const char* const kTemplates =
    "<t><scroll_template id=\"v\" vertical=\"true\" thumb_image=\"thumb\" back_image=\"track\" top_image=\"arrow\" "
    "bottom_image=\"arrow\"/>"
    "<scroll_template id=\"h\" vertical=\"false\" thumb_image=\"thumb\" back_image=\"track\" top_image=\"arrow\" "
    "bottom_image=\"arrow\"/>"
    "<tree_template id=\"tree\" font=\"main\" offset=\"10\" drag_line_length=\"30\" check_texture=\"check\" "
    "background=\"track\" color_text_normal=\"#255 255 255 255\" color_selection=\"#255 0 0 255\">"
    "<named_object name=\"vertical_scroll\"><s scroll_template=\"v\"/></named_object>"
    "<named_object name=\"horizontal_scroll\"><s scroll_template=\"h\"/></named_object></tree_template></t>";

CTreeWidget* g_Tree = nullptr;

int TreeDragging(lua_State* L)
{
    lua_pushboolean(L, g_Tree && g_Tree->IsDragging());
    return 1;
}

class TreeWidgetCase : public ::testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite()
    {
        qz::testing::RecordingWidgetSuite::SetUp("qz_tree_cases_", {{"track", 16, 100, 0xFFFFFFFFu},
                                                                    {"thumb", 16, 10, 0xFFFFFFFFu},
                                                                    {"arrow", 16, 16, 0xFFFFFFFFu},
                                                                    {"icon", 8, 8, 0xFFFFFFFFu},
                                                                    {"check", 16, 8, 0xFFFFFFFFu, "cols=\"2\" anim_type=\"loop\""}});
    }
    static void TearDownTestSuite() { qz::testing::RecordingWidgetSuite::TearDown(); }
};

TEST_P(TreeWidgetCase, Runs)
{
    qz::testing::DescribedWidgets described(kTemplates);
    boost::intrusive_ptr<gui::CWindow> editor(new gui::CWindow);
    described.Load<gui::CWindow>("<window id=\"editor\"><tree_widget id=\"tree\" tree_template=\"tree\"/></window>", editor);
    editor->SetSize(400.f, 400.f);
    boost::intrusive_ptr<CTreeWidget> tree(dynamic_cast<CTreeWidget*>(editor->GetWidget(gui::WidgetId("tree"), false).get()));
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->GetLineHeight(), 12.f);
    tree->SetSize(300.f, 300.f);
    gui::CWidgetManager manager;
    manager.SetViewport({0.f, 0.f, 1024.f, 768.f}, {1.f, 1.f});
    manager.SetMainWindow(editor);
    manager.SwitchPendingMainWindow();
    g_Tree = tree.get();

    Host host("tree_cases", false);
    lua::BindQZ(host);
    ASSERT_TRUE(host.reports.empty()) << host.reports.front();
    host.SetGlobal("editor", editor.get());
    host.SetGlobal("tree", tree.get());
    casemsg::Register(host.GetLuaState(), manager);
    lua_register(host.GetLuaState(), "tree_dragging", &TreeDragging);
    for (const std::string& f : kitfix::RunCaseFile(host, "tests/bindings/gui/tree", GetParam()))
        ADD_FAILURE() << f;
    // The tree's handler names a function of this state: it goes before the state does.
    tree->SetEventHandler(CTreeWidget::EventHandler());
    manager.SetMainWindow(nullptr);
    manager.SwitchPendingMainWindow();
    g_Tree = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Cases, TreeWidgetCase, ::testing::ValuesIn(kitfix::CaseFiles("tests/bindings/gui/tree")),
                         [](const ::testing::TestParamInfo<std::string>& info) { return kitfix::CaseName(info.param); });

// A tree whose handler names a function of a state closed since answers false and calls nothing.
TEST(TreeWidgetLuaLifetime, AHandlerOfAClosedStateAnswersFalse)
{
    boost::intrusive_ptr<CTreeWidget> tree(new CTreeWidget);
    CTreeWidget::CNode* group = tree->AddNode(graphics::CImage(), u"g", 0, 1);
    group->RaiseFlag(CTreeWidget::CNode::FlagGroup);
    CTreeWidget::CNode* leaf = tree->AddNode(graphics::CImage(), u"n", 0, 2);
    {
        Host host("short_lived_tree", false);
        lua::BindQZ(host);
        luabind::CurrentHost scope(host);
        EXPECT_EQ(host.Run("function allow() return true end"), "");
        EXPECT_EQ(host.Run("function install(t) t.SetEventHandler(qz.lua.CLua.GetLua('short_lived_tree'), 'allow') end"), "");
        EXPECT_TRUE(luabind::CallLuaProcedure(host, "install", tree.get()));
        EXPECT_TRUE(tree->MoveNode(*leaf, group, nullptr));
        EXPECT_TRUE(host.reports.empty());
    }
    EXPECT_FALSE(tree->MoveNode(*leaf, nullptr, nullptr));
    EXPECT_EQ(leaf->GetParent(), group);
}

} // namespace
