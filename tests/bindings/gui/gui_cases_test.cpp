// Runs every Lua case file under tests/bindings/gui on a named Lua state declared by BindQZ, the
// way the program declares its main state.
#include <gtest/gtest.h>

#include <deque>
#include <new>
#include <string>
#include <vector>

#include "bindings/core/bind_qz.h"
#include "graphics/image.h"
#include "gui/tree_widget.h"
#include "lua/lua.h"
#include "luabind/case_runner.h"
#include "misc/ref_counted_obj.h"

namespace {

using QzHost = kitfix::ReportingHost<qz::lua::CLua>;

// live_objects(): how many counted objects exist now.
int LiveObjects(lua_State* L)
{
    lua_pushinteger(L, static_cast<lua_Integer>(qz::misc::CRefCountedObj::LiveCount()));
    return 1;
}

class GuiCase : public ::testing::TestWithParam<std::string> {};

TEST_P(GuiCase, Runs)
{
    QzHost host("gui_cases", false);
    qz::lua::BindQZ(host);
    ASSERT_TRUE(host.reports.empty()) << host.reports.front();
    lua_register(host.GetLuaState(), "live_objects", &LiveObjects);
    for (const std::string& f : kitfix::RunCaseFile(host, "tests/bindings/gui", GetParam())) ADD_FAILURE() << f;
}

// An entry of a node that died reads as dead, also once a new node has been made at the dead
// node's address (storage of the test's own, so the address is certainly the same).
TEST(SelectedNodes, AnEntryOfADeadNodeNeverReadsTheNodeBornAtItsAddress)
{
    using CNode = qz::gui::CTreeWidget::CNode;
    QzHost host("gui_cases", false);
    qz::lua::BindQZ(host);
    alignas(CNode) unsigned char place[sizeof(CNode)];
    const qz::graphics::CImage icon;
    CNode* first = new (place) CNode(icon, u"first", 0, 1);
    ASSERT_TRUE(host.SetGlobal("first", first));
    ASSERT_EQ(host.Run("v = qz.gui.CTreeWidget.SelectedNodesT() v.push_back(first) v.push_back(nil)"), "");
    first->~CNode();
    CNode* second = new (place) CNode(icon, u"second", 0, 2);
    ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(place));
    EXPECT_EQ(host.Run("assert(v.at(0) == nil) assert(v.front() == nil) assert(v.begin().value == nil) "
                       "assert(v.rbegin().value == nil) assert(v.size() == 2)"),
              "");
    const std::string dead = "Can't use qz.gui.CTreeWidget.CNode: the object has been deleted by the program.\n";
    EXPECT_EQ(host.reports, std::deque<std::string>({dead, dead, dead})) << "the nil entry reads as nil, unreported";
    host.reports.clear();
    // A new entry of the new node reads it.
    ASSERT_TRUE(host.SetGlobal("second", second));
    EXPECT_EQ(host.Run("v.push_back(second) assert(v.back().GetUserData() == 2)"), "");
    EXPECT_TRUE(host.reports.empty());
    ASSERT_EQ(host.Run("v = nil first = nil second = nil collectgarbage()"), "");
    second->~CNode();
}

INSTANTIATE_TEST_SUITE_P(Cases, GuiCase, ::testing::ValuesIn(kitfix::CaseFiles("tests/bindings/gui")),
                         [](const ::testing::TestParamInfo<std::string>& info) { return kitfix::CaseName(info.param); });

} // namespace
