/*
 * Runs tool tips through a fixture that owns a test clock, a widget manager and a window with two
 * tipped widgets side by side. The constructor hands the clock to the tool-tip helper class,
 * installs a top-window query, loads and lays out the window, and ends with one manager update at
 * time 0. Each test interleaves manager mouse moves with At frames, then reads the window's
 * tool-tip label for visibility, text and offset. The destructor shuts the manager down before
 * clearing both static hooks, so no later test sees this fixture's clock or window.
 */
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include "core/time_manager.h"
#include "gui/label_widget.h"
#include "gui/tool_tip_helper_widget.h"
#include "gui/widget_manager.h"
#include "gui/window.h"
#include "gui_test_helpers.h"

// Tool tips on a test clock: the window's tool-tip label shows about half a second after the
// mouse entered a widget, only in the top window, and hides when the mouse leaves.
namespace {

using namespace qz;
using gui::CBaseWidget;
using gui::CToolTipHelperWidget;
using qz::testing::Description;

struct ToolTips : ::testing::Test {
    ToolTips()
    {
        // The clock is set on the helper class, not on one helper, so every helper reads this
        // fixture's time until the destructor clears it.
        CToolTipHelperWidget::SetTimeManager(&clock);
        // The query walks from the main window down the chain of child windows to the deepest one,
        // so in the modal test the added child, not the main window, counts as the top window.
        gui::CBaseWindow::SetTopWindowQuery([this] {
            gui::CBaseWindow* w = manager.GetMainWindow().get();
            while (w && w->GetChildWindow())
                w = w->GetChildWindow();
            return w;
        });
        window->Load(d.Element().GetChild("window"), d.Element().GetChild("t"));
        window->SetSize(300.f, 200.f);
        for (auto* b : {first.get(), second.get()}) {
            b->SetSize(50.f, 20.f);
            window->AddWidget(b);
        }
        // With these offsets first spans x 10 to 60 and second x 60 to 110, both y 10 to 30, so
        // (20, 15) is inside first, (70, 15) inside second and (200, 150) inside neither.
        first->SetOffset(10.f, 10.f);
        second->SetOffset(60.f, 10.f);
        first->AddToolTip(u"first");
        second->AddToolTip(u"second");
        manager.SetMainWindow(window);
        manager.Update();
    }
    ~ToolTips() override
    {
        manager.Shutdown();
        CToolTipHelperWidget::SetTimeManager(nullptr);
        gui::CBaseWindow::SetTopWindowQuery(nullptr);
    }
    // One frame at the given time.
    void At(int ms)
    {
        // The clock's lambda reads now, so now must change before clock.Update, and the clock must
        // update before the manager so the manager's frame sees the new time.
        now = ms;
        clock.Update();
        manager.Update();
    }
    gui::CLabelWidget& Tip() { return *window->GetToolTipLabel(); }
    bool TipShown() { return !Tip().HasFlags(CBaseWidget::FlagHidden); }

    // The manager's time is the clock's: 0 at its making, 1000 at At(1000).
    double now = 0;
    // Declared after now because members initialise in declaration order and the clock calls the
    // lambda as it is made.
    core::CTimeManager clock{[this] { return now; }};
    Description d{"<d><t><label_template id=\"lt\"/><window_template id=\"wt\" label_template=\"lt\"/></t>"
                  "<window window_template=\"wt\"/></d>"};
    boost::intrusive_ptr<gui::CWindow> window{new gui::CWindow};
    boost::intrusive_ptr<gui::CWidget> first{new gui::CWidget(gui::WidgetId("first"))};
    boost::intrusive_ptr<gui::CWidget> second{new gui::CWidget(gui::WidgetId("second"))};
    gui::CWidgetManager manager;
};

TEST_F(ToolTips, ShownHalfASecondAfterEnteringWhileMoving)
{
    ASSERT_NE(window->GetToolTipLabel(), nullptr);
    At(1000);
    manager.OnMouseMove({20, 15}, 0);
    // Moves every 100 ms up to 1500 keep it hidden and 1501 shows it, so later moves inside do not
    // restart the count from the move at 1000, and the delay ends just after 500 ms.
    for (int t = 1100; t <= 1500; t += 100) {
        At(t);
        manager.OnMouseMove({20 + (t - 1000) / 100, 15}, 0);
        EXPECT_FALSE(TipShown()) << "the delay runs from the first move inside, at " << t;
    }
    At(1501);
    ASSERT_TRUE(TipShown());
    EXPECT_EQ(Tip().GetText(), u"first");
    // The last move inside was at 1500, to (20 + 5, 15) = (25, 15), so the label sits at (25, 15 +
    // 30).
    EXPECT_EQ(Tip().GetOffset(), misc::Vector<float>(25.f, 45.f)) << "the last point inside, 30 below";
    manager.OnMouseMove({22, 16}, 0);
    At(3000);
    EXPECT_TRUE(TipShown()) << "further moves inside change nothing";
    manager.OnMouseMove({200, 150}, 0);
    EXPECT_FALSE(TipShown()) << "leaving hides it";
}

TEST_F(ToolTips, NotShownWhenLeavingEarlierOrWhenStopped)
{
    At(1000);
    manager.OnMouseMove({20, 15}, 0);
    At(1400);
    manager.OnMouseMove({200, 150}, 0);
    At(2000);
    EXPECT_FALSE(TipShown());

    manager.OnMouseMove({20, 15}, 0);
    At(2100);
    // The helper is a hidden child of first, looked up by its id and as large as first;
    // StopShowToolTip drops the count begun by the move at 2000.
    auto* helper = dynamic_cast<CToolTipHelperWidget*>(first->GetWidget(gui::WidgetId("ToolTipHelperWidget"), false).get());
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->GetFlags(), uint32_t(CBaseWidget::FlagHidden));
    EXPECT_EQ(helper->GetSize(), first->GetSize());
    helper->StopShowToolTip();
    At(3000);
    EXPECT_FALSE(TipShown()) << "the pending tip was cancelled";
    // This move comes at time 3000, so the tip is still hidden at 3400 and shows at 3501, 501 ms
    // later.
    manager.OnMouseMove({21, 15}, 0);
    At(3400);
    EXPECT_FALSE(TipShown());
    At(3501);
    EXPECT_TRUE(TipShown()) << "the next move inside started a new count";
}

TEST_F(ToolTips, NotShownUnderAModalChildWindow)
{
    boost::intrusive_ptr<gui::CWindow> modal(new gui::CWindow);
    modal->SetSize(10.f, 10.f);
    modal->SetOffset(250.f, 150.f);
    At(1000);
    manager.OnMouseMove({20, 15}, 0);
    // The child is added after the mouse entered first, so when the count ends at 1500 the query
    // returns the child and the tip is not shown.
    window->AddChildWindow(modal);
    At(2000);
    EXPECT_FALSE(TipShown());
    window->RemoveChildWindow();
    At(3000);
    EXPECT_FALSE(TipShown()) << "marked shown: no new try until the mouse leaves and comes back";
}

TEST_F(ToolTips, MovingFromOneTipToTheNext)
{
    At(1000);
    manager.OnMouseMove({20, 15}, 0);
    At(1600);
    ASSERT_TRUE(TipShown());
    // The move at 1600 leaves first and enters second, so second's count ends just after 2100 and
    // the same label then carries second's text.
    manager.OnMouseMove({70, 15}, 0);
    EXPECT_FALSE(TipShown()) << "the first tip hides as the mouse leaves its widget";
    At(2000);
    EXPECT_FALSE(TipShown());
    At(2101);
    ASSERT_TRUE(TipShown());
    EXPECT_EQ(Tip().GetText(), u"second");
}

TEST_F(ToolTips, ADescriptionKeyAddsTheTip)
{
    // Only the tool_tip_text key is given, yet loading creates the helper child with that text;
    // its anchors are compared as the raw value 15.
    const Description desc("<w id=\"w\" width=\"40\" height=\"30\" tool_tip_text=\"Hint\"/>");
    boost::intrusive_ptr<gui::CWidget> w(new gui::CWidget);
    w->Load(desc.Element(), core::CSettingsGroup::Empty());
    auto* helper = dynamic_cast<CToolTipHelperWidget*>(w->GetWidget(gui::WidgetId("ToolTipHelperWidget"), false).get());
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->GetText(), u"Hint");
    EXPECT_EQ(helper->GetAnchors(), uint32_t(15));
}

} // namespace
