// The quest engine's entry point: the namespace on the state it declares into, a second run on a
// state that holds it, and a state that lacks the framework's interface.
#include <gtest/gtest.h>

#include <string>

#include "bindings/core/bind_qz.h"
#include "bindings/qe/bind_qe.h"
#include "lua/lua.h"
#include "luabind/test_host.h"
#include "qe/scene.h"

namespace {

using Host = kitfix::ReportingHost<qz::lua::CLua>;

TEST(BindQuestEngineToLua, MakesTheQeNamespace)
{
    qz::lua::CLua host("bindqe", false);
    qe::BindQuestEngineToLua(host);
    EXPECT_TRUE(host.Run(std::string("assert(type(qe) == 'table')")));
}

// The second run keeps the first declaration: no report, no record replaced or set aside, and
// values made before it, overloads and new values all work as before.
TEST(BindQuestEngineToLua, ASecondRunKeepsWhatTheStateHolds)
{
    Host host("bindqe_twice", false);
    qz::lua::BindQZ(host);
    qe::BindQuestEngineToLua(host);
    ASSERT_TRUE(host.reports.empty()) << host.reports.front();
    const size_t classes = host.Classes().size();
    const auto* scene = host.Find<qe::CScene>();
    ASSERT_EQ(host.Run("before = qe.CScene() before.SetId('a')"), "");

    qe::BindQuestEngineToLua(host);
    EXPECT_TRUE(host.reports.empty()) << host.reports.front();
    EXPECT_TRUE(host.DiscardedClasses().empty());
    EXPECT_EQ(host.Classes().size(), classes);
    EXPECT_EQ(host.Find<qe::CScene>(), scene);
    EXPECT_EQ(host.Run("assert(tostring(before.GetId()) == 'a')"
                       "assert(tostring(qe.StringFormat('%d-%d', 1, 2)) == '1-2')"
                       "assert(qe.CSceneGroup.ScriptCount == 4)"
                       "local s = qe.CScenePtrT(qe.CScene()) s.InsertObject(qe.CImageObject(), nil)"
                       "assert(s.EnumObjects() == 1)"),
              "");
    EXPECT_TRUE(host.reports.empty()) << host.reports.front();
}

// Without the framework's interface (a state a script made itself) the classes are declared all
// the same: the three framework bases are reported as missing, what needs no framework class
// works, and a call that needs one fails with a report naming it, never a crash.
TEST(BindQuestEngineToLua, WithoutTheFrameworkWhatNeedsItIsReported)
{
    Host host("bindqe_bare", false);
    qe::BindQuestEngineToLua(host);
    ASSERT_EQ(host.reports.size(), 3u);
    EXPECT_EQ(host.reports[0], "base class qz::gui::CWidget of CSceneWidget is not declared");
    EXPECT_EQ(host.reports[1], "base class qz::gui::CWidget of CObjectsBoxWidget is not declared");
    EXPECT_EQ(host.reports[2], "base class qz::gui::CImageWidget of CAlphaImageWidget is not declared");
    host.reports.clear();

    EXPECT_EQ(host.Run("local s = qe.CScenePtrT(qe.CScene()) s.InsertObject(qe.CImageObject(), nil)"
                       "assert(s.EnumObjects() == 1 and qe.CSceneGroup.ScriptCount == 4)"
                       "assert(qe.TreeNodeToInt(nil) == 0 and qe.CCursor().GetIsDrag() == false)"),
              "");
    EXPECT_TRUE(host.reports.empty()) << host.reports.front();

    const struct {
        const char* chunk;
        const char* report;
    } calls[] = {
        {"qe.CImageObject().SetTexture(5)", "can't find generic class for 'qz::graphics::CTexture'"},
        {"local p = qe.CImageObject().GetPos()", "can't find GenericClass for qz::misc::Vector<float>"},
        {"local c = qe.CClipObject().GetClip()", "can't find GenericClass for qz::misc::anim::CClip"},
        {"local t = qe.StringFormat('a %s', 'b')", "can't find generic class for 'std::"},
        {"local a = qe.CAlphaImageWidget('a', 'b', 0, 0)", "can't find generic class for 'qz::String<char, 88>'"},
        {"qe.CScene().Draw(nil)", "Can't match method to call 'qe.CScene.Draw'"},
        {"local f = qe.CSceneWidget().SetPos", "unknown symbol SetPos"},
    };
    for (const auto& call : calls) {
        EXPECT_EQ(host.Run(call.chunk), "") << call.chunk;
        ASSERT_FALSE(host.reports.empty()) << call.chunk;
        EXPECT_NE(host.reports.front().find(call.report), std::string::npos) << call.chunk << " -> " << host.reports.front();
        host.reports.clear();
    }
}

} // namespace
