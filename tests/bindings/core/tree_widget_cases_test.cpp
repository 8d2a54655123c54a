// The tree widget as scripts see it, as Lua case files (tests/bindings/gui/tree): each file runs
// on a fresh state named "tree_cases" declared by BindQZ; a handler installed there reaches it
// through qz.lua.CLua.GetLua("tree_cases").
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <string>

#include "bindings/core/bind_qz.h"
#include "graphics/image.h"
#include "gui/tree_widget.h"
#include "lua/lua.h"
#include "luabind/call_lua.h"
#include "luabind/case_runner.h"

namespace {

using namespace qz;
using gui::CTreeWidget;
using Host = kitfix::ReportingHost<lua::CLua>;

class TreeWidgetCase : public ::testing::TestWithParam<std::string> {};

TEST_P(TreeWidgetCase, Runs)
{
    Host host("tree_cases", false);
    lua::BindQZ(host);
    ASSERT_TRUE(host.reports.empty()) << host.reports.front();
    for (const std::string& f : kitfix::RunCaseFile(host, "tests/bindings/gui/tree", GetParam()))
        ADD_FAILURE() << f;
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
