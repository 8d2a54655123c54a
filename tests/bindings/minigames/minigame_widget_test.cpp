// The mini-game widget made by the widget factory from a GUI description, with its handlers in a
// Lua state declared as a level's is: which handler runs, with what, and what its answer does.
#include <gtest/gtest.h>

#include <string>

#include <boost/intrusive_ptr.hpp>

#include "bindings/core/bind_qz.h"
#include "bindings/minigames/bind_minigames.h"
#include "core/settings.h"
#include "gui/window.h"
#include "lua/lua.h"
#include "luabind/test_host.h"
#include "minigames/minigame_widget.h"
#include "support/log_capture.h"

namespace {

using qzminigames::CMiniGameWidget;

// The report expected when a handler's answer can't become the widget's bool, as with
// game.OnMouseDown, which returns nothing.
const char* const kBadResult = "CallLuaFunction: return value can't be converted to desired type.";

// A child that counts what reaches it, in the broadcast pass.
class CountingChild : public qz::gui::CWidget {
public:
    // The broadcast flags let characters and mouse presses reach this child. Its counts show
    // whether an event went on past the mini-game's handler.
    CountingChild() : qz::gui::CWidget(qz::gui::WidgetId("child"), 0, BroadcastOnChar | BroadcastOnMouseDown) {}
    // The comma operator counts first, then answers true.
    bool OnChar(char16_t, int, intptr_t, bool) override { return ++chars, true; }
    bool OnMouseDown(const qz::misc::Vector<int>&, int, int, bool) override { return ++presses, true; }
    int chars = 0, presses = 0;
};

// Each handler records its call in calls. Their answers differ on purpose: true, nothing, the
// number 1, and a size whose first component is negative. Win.OnChildAction stores the action name
// and the sender's id in the global ended.
const char* const kScripts = R"lua(
calls = {}
game = {}
function game.OnChar(w, ch, modifiers, data, pass)
  calls[#calls + 1] = {w = w, ch = ch, modifiers = modifiers, data = data, pass = pass}
  return true
end
function game.OnMouseDown(w, pos, button, modifiers, pass) calls[#calls + 1] = {pos = pos} end
function game.OnKeyDown(w) return 1 end
function game.Update(w) calls[#calls + 1] = {update = true} end
function game.Size(w) return qz.misc.FloatVector(-5, 300) end
function game.Loaded(w) loaded = (loaded or 0) + 1 end
function Win.OnChildAction(window, name, sender) ended = name .. " " .. sender.GetId().c_str() end
)lua";

// The host's name matches the descriptions' lua attribute, so a widget finds this state by that
// name.
class MiniGameWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qz::lua::BindQZ(host);
        qzminigames::BindMiniGameToLua(host);
        // Win must exist before kScripts runs, because defining Win.OnChildAction on a nil Win is
        // an error.
        ASSERT_EQ(host.Run("Win = {}"), "");
        ASSERT_EQ(host.Run(kScripts), "");
        // Reports from setup are dropped so each test sees only its own.
        host.reports.clear();
    }
    // The window of the description, loaded as the GUI loads windows, and its mini-game widget.
    boost::intrusive_ptr<CMiniGameWidget> Load(const std::string& widgetAttributes)
    {
        // The window's lua_overload_table names Win, which is where the end-game action lands. The
        // given attributes are spliced into the minigame_widget element before its closing "/>".
        const std::string text = "<?xml version=\"1.0\"?><GUI><window id=\"w\" lua=\"minigame_test\" lua_overload_table=\"Win\">"
                                 "<minigame_widget id=\"stars\" width=\"200\" height=\"100\" " +
                                 widgetAttributes + "/></window></GUI>";
        EXPECT_TRUE(settings.LoadXmlString(text));
        window = new qz::gui::CWindow;
        window->Load(settings.GetChild("GUI").GetChild("window"), qz::core::CSettingsGroup::Empty());
        // The cast gives null if the factory made some other widget. The EXPECT records that
        // failure, and no child is added.
        boost::intrusive_ptr<CMiniGameWidget> w = boost::dynamic_pointer_cast<CMiniGameWidget>(
            window->GetWidget(qz::gui::WidgetId("stars"), false));
        EXPECT_TRUE(w);
        if (w) {
            // A fresh counting child is added for each load, after the widget is made.
            child = new CountingChild;
            w->AddWidget(child);
        }
        return w;
    }
    std::string Eval(const char* expression)
    {
        // Stores tostring(expression) in the global result and reads it back, or gives "?" if the
        // chunk fails. For example, Eval("#calls") runs "result = tostring(#calls)" and gives "0".
        return host.Run((std::string("result = tostring(") + expression + ")").c_str()) == "" ? Global("result") : "?";
    }
    std::string Global(const char* name)
    {
        lua_getglobal(host.GetLuaState(), name);
        // lua_tostring also converts numbers, so loaded = 1 reads as "1". Any other non-string
        // value reads as "nil".
        const char* s = lua_tostring(host.GetLuaState(), -1);
        std::string out = s ? s : "nil";
        // Popping keeps the stack as it was before the call.
        lua_pop(host.GetLuaState(), 1);
        return out;
    }

    kitfix::ReportingHost<qz::lua::CLua> host{"minigame_test", false};
    qz::core::CSettings settings;
    boost::intrusive_ptr<qz::gui::CWindow> window;
    boost::intrusive_ptr<CountingChild> child;
};

TEST_F(MiniGameWidgetTest, AnInputHandlerGetsTheWidgetAndTheEventAndItsTrueTakesTheEvent)
{
    // The group "game." prefixes each handler name, so "OnChar" runs game.OnChar.
    auto w = Load("lua=\"minigame_test\" script_name_group=\"game.\"");
    ASSERT_TRUE(w);
    w->SetOnCharScriptName("OnChar");
    // The handler answers true, so the event is taken and the child never counts it.
    EXPECT_TRUE(w->OnChar(u'z', 2, 77, true));
    EXPECT_EQ(child->chars, 0) << "taken before the children";
    EXPECT_EQ(Eval("calls[1].w.GetLuaTableName().c_str()"), "game") << "the widget as its own class";
    EXPECT_EQ(Eval("calls[1].ch .. ' ' .. calls[1].modifiers .. ' ' .. calls[1].data .. ' ' .. tostring(calls[1].pass)"),
              "z 2 77 true")
        << "a character reaches Lua as the kit passes characters";
    // A number answer converts: non-zero is true.
    w->SetOnKeyDownScriptName("OnKeyDown");
    // The answer 1 converts to true without a report.
    EXPECT_TRUE(w->OnKeyDown(65, 0, 0, true));
    // The streamed front() is evaluated only when the expectation fails, that is, only when
    // reports is non-empty.
    EXPECT_TRUE(host.reports.empty()) << host.reports.front();
}

TEST_F(MiniGameWidgetTest, WithoutALuaStateNoHandlerRuns)
{
    // Without a lua attribute no state is bound. The character goes to the child, the update calls
    // nothing, and calls stays empty.
    auto w = Load("script_name_group=\"game.\"");
    ASSERT_TRUE(w);
    w->SetOnCharScriptName("OnChar");
    w->SetOnUpdateScriptName("Update");
    w->OnChar(u'z', 0, 0, true);
    window->Update();
    EXPECT_EQ(child->chars, 1) << "the widget's own handling";
    EXPECT_EQ(Eval("#calls"), "0");
    EXPECT_EQ(w->GetLua(), nullptr);
}

TEST_F(MiniGameWidgetTest, AMissingAnswerIsReportedOnceAndTheEventGoesOnButUpdatesTakeNoAnswer)
{
    auto w = Load("lua=\"minigame_test\" script_name_group=\"game.\"");
    ASSERT_TRUE(w);
    w->SetOnMouseDownScriptName("OnMouseDown");
    // A nil answer gives exactly one report, the press still reaches the child, and the position
    // arrives as a vector with X and Y.
    w->OnMouseDown({3, 4}, 0, 0, true);
    ASSERT_EQ(host.reports.size(), 1u);
    EXPECT_EQ(host.reports.front(), kBadResult);
    EXPECT_EQ(child->presses, 1);
    EXPECT_EQ(Eval("calls[1].pos.X .. ',' .. calls[1].pos.Y"), "3,4");
    host.reports.clear();
    w->SetOnUpdateScriptName("Update");
    // The update handler also answers nil, but updates convert no answer, so nothing is reported.
    window->Update();
    EXPECT_EQ(Eval("tostring(calls[2].update)"), "true");
    EXPECT_TRUE(host.reports.empty()) << host.reports.front();
    // A handler that is not there is an error of its own, and the event still goes on.
    w->SetOnCharScriptName("NoSuchHandler");
    // An unknown handler name gives one report, and the character still reaches the child.
    w->OnChar(u'a', 0, 0, true);
    EXPECT_EQ(host.reports.size(), 1u);
    EXPECT_EQ(child->chars, 1);
}

TEST_F(MiniGameWidgetTest, OnLoadBindsTheStateAndCallsItsFunctionOnlyWithAName)
{
    // The on-load name is used as written, since no group is set, and it runs during the load.
    auto w = Load("lua=\"minigame_test\" on_load_script=\"game.Loaded\"");
    ASSERT_TRUE(w);
    EXPECT_EQ(Global("loaded"), "1") << "the description's on-load runs at once, without the group";
    boost::intrusive_ptr<CMiniGameWidget> made(new CMiniGameWidget);
    // An empty function name only binds the named state. Loaded is not called again, so loaded
    // stays 1.
    made->SetOnLoadScriptName("", "minigame_test");
    EXPECT_EQ(made->GetLua(), &host);
    EXPECT_EQ(Global("loaded"), "1");
    // An unknown state name leaves the widget unbound.
    made->SetOnLoadScriptName("", "no_such_state");
    EXPECT_EQ(made->GetLua(), nullptr);
}

TEST_F(MiniGameWidgetTest, PreferredSizeTakesNoNegativeComponent)
{
    auto w = Load("lua=\"minigame_test\" script_name_group=\"game.\"");
    ASSERT_TRUE(w);
    // With no size handler the preferred size is zero.
    EXPECT_EQ(w->GetPreferredSize(), qz::misc::Vector<float>(0, 0));
    w->SetOnPreferredSizeScriptName("Size");
    // Size answers (-5, 300); the negative component is clamped to 0, giving (0, 300).
    EXPECT_EQ(w->GetPreferredSize(), qz::misc::Vector<float>(0, 300));
}

TEST_F(MiniGameWidgetTest, EndGameClimbsToTheWindowsHandler)
{
    boost::intrusive_ptr<CMiniGameWidget> alone(new CMiniGameWidget);
    // A widget with no window and no state must simply return.
    alone->OnEndGame();
    auto w = Load("lua=\"minigame_test\" script_name_group=\"game.\"");
    ASSERT_TRUE(w);
    // The end reaches the window's Win.OnChildAction with the name "end_game" and the widget
    // itself as sender, so ended becomes "end_game stars".
    w->OnEndGame();
    EXPECT_EQ(Global("ended"), "end_game stars");
}

TEST(MiniGameWidget, TheTableNameDropsTheLastCharacterOfALongerGroup)
{
    const struct {
        const char* group;
        const char* table;
    } cases[] = {{"game.", "game"}, {"g", "g"}, {"", ""}, {"ab", "a"}};
    CMiniGameWidget w;
    for (const auto& c : cases) {
        w.SetGroupScriptName(c.group);
        EXPECT_EQ(w.GetLuaTableName(), c.table) << c.group;
    }
}

TEST(MiniGameWidget, AClosedStateIsNeverCalled)
{
    boost::intrusive_ptr<CMiniGameWidget> w(new CMiniGameWidget);
    {
        // The level's state lives only inside this block and is destroyed when the block ends.
        kitfix::ReportingHost<qz::lua::CLua> level("qe_level_test", false);
        ASSERT_EQ(level.Run("g = {} function g.OnChar() return true end"), "");
        w->SetOnLoadScriptName("", "qe_level_test");
        w->SetGroupScriptName("g.");
        w->SetOnCharScriptName("OnChar");
        EXPECT_TRUE(w->OnChar(u'a', 0, 0, true));
    }
    EXPECT_EQ(w->GetLua(), nullptr);
    // With its state destroyed, the widget falls back to its own handling. It has no children, so
    // the answer is false.
    EXPECT_FALSE(w->OnChar(u'a', 0, 0, true)) << "the level's state is gone: the widget's own handling";
}

// A level's state closed and a new one made under the same name (the next level): the widget of
// the old level never calls into the new state, and the log says once that its own is gone.
TEST(MiniGameWidget, ALaterStateOfTheSameNameIsNotItsState)
{
    qz::testing::LogCapture log;
    // The id "stars" appears in the logged message counted below.
    boost::intrusive_ptr<CMiniGameWidget> w(new CMiniGameWidget(qz::gui::WidgetId("stars")));
    w->SetGroupScriptName("g.");
    w->SetOnCharScriptName("OnChar");
    w->SetOnUpdateScriptName("Update");
    {
        kitfix::ReportingHost<qz::lua::CLua> first("qe_level_test", false);
        ASSERT_EQ(first.Run("g = {} function g.OnChar() return true end"), "");
        w->SetOnLoadScriptName("", "qe_level_test");
        EXPECT_TRUE(w->OnChar(u'a', 0, 0, true));
    }
    // A new state takes the old name, but the widget is not bound to it by that alone.
    kitfix::ReportingHost<qz::lua::CLua> next("qe_level_test", false);
    ASSERT_EQ(next.Run("calls = 0 g = {} function g.OnChar() calls = calls + 1 return true end "
                       "function g.Update() calls = calls + 1 end"),
              "");
    EXPECT_FALSE(w->OnChar(u'a', 0, 0, true)) << "the widget's own handling";
    w->Update();
    EXPECT_EQ(w->GetLua(), nullptr);
    ASSERT_EQ(next.Run("assert(calls == 0, 'the new state was called')"), "");
    // OnChar and Update both found the state gone, yet the message is logged exactly once.
    EXPECT_EQ(log.Count("CMiniGameWidget stars: the Lua state qe_level_test is closed; its handlers no longer run."), 1)
        << log.Text();

    // Bound again by name, it takes the state that now has it.
    w->SetOnLoadScriptName("", "qe_level_test");
    // Only binding again by name attaches the widget to the new state.
    EXPECT_EQ(w->GetLua(), &next);
    EXPECT_TRUE(w->OnChar(u'a', 0, 0, true));
}

} // namespace
