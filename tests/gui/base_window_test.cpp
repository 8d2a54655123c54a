/*
 * These tests check how a window passes key and mouse events to its widgets and runs modal child
 * windows through a nested loop. ModalFixture installs a FakeShell as the system integration. The
 * shell's duringNestedLoop callback runs inside DoModal and ends or nests loops, while shell.calls
 * records the loop requests. NamedWindow writes "<id> open" and "<id> close" to a shared journal,
 * so the tests can check the order of open and close across nested modals.
 */
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <string>
#include <utility>
#include <vector>

#include "fake_shell.h"
#include "gui/base_window.h"
#include "gui_test_helpers.h"

// A window's child window, focus and modal loop.
namespace {

using namespace qz;
using gui::CBaseWidget;
using gui::CBaseWindow;
using qz::testing::FakeShell;
using qz::testing::ProbeWidget;
using WindowPtr = boost::intrusive_ptr<CBaseWindow>;

class NamedWindow : public CBaseWindow {
public:
    NamedWindow(std::vector<std::string>& journal, const char* id) : CBaseWindow(gui::WidgetId(id)), m_Journal(journal) {}
    void OnOpen() override { m_Journal.push_back(std::string(GetId().c_str()) + " open"); }
    // Always returns true, so every close goes ahead.
    bool OnClose() override
    {
        m_Journal.push_back(std::string(GetId().c_str()) + " close");
        return true;
    }

private:
    std::vector<std::string>& m_Journal;
};

struct ModalFixture : ::testing::Test {
    // The shell is installed in the constructor and removed in the destructor, so no later test
    // sees it.
    ModalFixture() { CBaseWindow::SetSystemIntegration(&shell); }
    ~ModalFixture() override { CBaseWindow::SetSystemIntegration(nullptr); }

    FakeShell shell;
    std::vector<std::string> journal;
};

TEST(BaseWindowKeys, TheFocusedWidgetGetsTheWindowsPassAndBroadcastersPassTrue)
{
    std::vector<std::string> journal;
    WindowPtr window(new CBaseWindow);
    // f is both focused and a broadcaster, so one key reaches it twice: first as the focused
    // widget with pass 0, then as a broadcaster with pass 1.
    boost::intrusive_ptr<ProbeWidget> focused(new ProbeWidget(&journal, "f", 0, gui::CWidget::BroadcastOnKeyDown));
    boost::intrusive_ptr<ProbeWidget> other(new ProbeWidget(&journal, "b", 0, gui::CWidget::BroadcastOnKeyDown));
    boost::intrusive_ptr<ProbeWidget> quiet(new ProbeWidget(&journal, "q"));
    window->AddWidget(focused);
    window->AddWidget(other);
    window->AddWidget(quiet);
    focused->SetChildFocused(focused.get());
    EXPECT_TRUE(focused->IsFocused());
    EXPECT_TRUE(window->OnKeyDown('A', 0, 0, false)) << "the focused widget's result";
    // The first entry, the focused call, stays first; the broadcast entries are sorted because
    // their order is not fixed.
    std::sort(journal.begin() + 1, journal.end());
    EXPECT_EQ(journal, (std::vector<std::string>{"f:key0", "b:key1", "f:key1"}));

    journal.clear();
    quiet->SetChildFocused(quiet.get());
    EXPECT_FALSE(focused->IsFocused());
    // The Update after RemoveWidget comes before the check, and releasing quiet means only the
    // window could still point at it.
    window->RemoveWidget(quiet);
    window->Update();
    quiet = nullptr;
    journal.clear();
    EXPECT_FALSE(window->OnKeyDown('A', 0, 0, false)) << "a widget that left the tree gets no keys";
    EXPECT_EQ(window->GetFocusedWidget(), nullptr);
    // Only f and b are called, each as a broadcaster.
    EXPECT_EQ(journal.size(), 2u) << "only the broadcasters";
}

TEST_F(ModalFixture, AModalChildTakesEveryEventWhereverItIs)
{
    WindowPtr main(new NamedWindow(journal, "main"));
    boost::intrusive_ptr<ProbeWidget> button(new ProbeWidget(&journal, "button"));
    // The button covers all of main, so any click on main would reach it unless the modal takes it
    // first.
    button->SetSize(800.f, 600.f);
    main->AddWidget(button);
    WindowPtr dialog(new NamedWindow(journal, "dialog"));
    // With the dialog at (300, 200), the click at (310, 210) reaches ok at (10, 10). The click at
    // (5, 5) and the key are still reported as handled, but nothing is journaled for them.
    dialog->SetOffset(300.f, 200.f);
    boost::intrusive_ptr<ProbeWidget> ok(new ProbeWidget(&journal, "ok"));
    ok->SetSize(100.f, 100.f);
    dialog->AddWidget(ok);
    shell.duringNestedLoop = [&] {
        EXPECT_TRUE(main->OnMouseDown({310, 210}, 0, 0, false));
        EXPECT_TRUE(main->OnMouseDown({5, 5}, 0, 0, false)) << "outside the dialog: still swallowed";
        EXPECT_TRUE(main->OnKeyDown('A', 0, 0, false));
        ok->onMouseDown = nullptr;
        dialog->EndModal(5);
    };
    // DoModal returns the value given to EndModal, then clears both the child and the parent
    // links.
    EXPECT_EQ(main->DoModal(dialog), 5);
    EXPECT_EQ(journal, (std::vector<std::string>{"dialog open", "ok:down0@10,10", "dialog close"}));
    EXPECT_EQ(main->GetChildWindow(), nullptr);
    EXPECT_EQ(dialog->GetParentWindow(), nullptr) << "the parent pointer goes with the child window";
}

TEST_F(ModalFixture, EndModalOnTheParentStoresItsResultAndStopsTheLoop)
{
    WindowPtr main(new NamedWindow(journal, "main"));
    WindowPtr dialog(new NamedWindow(journal, "dialog"));
    shell.duringNestedLoop = [&] {
        dialog->EndModal(2);
        main->EndModal(9);
    };
    EXPECT_EQ(main->DoModal(dialog), 2);
    EXPECT_EQ(main->GetModalResult(), 9);
    // Both EndModal calls run while a loop is active, and each asks the shell to end a loop.
    // DoModal still returns the dialog's 2.
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"nested loop", "end nested loop", "end nested loop"}));
}

TEST_F(ModalFixture, ModalLoopsNestAndQuittingReturnsTheCurrentResult)
{
    WindowPtr main(new NamedWindow(journal, "main"));
    WindowPtr first(new NamedWindow(journal, "first"));
    WindowPtr second(new NamedWindow(journal, "second"));
    int inner = -1;
    shell.duringNestedLoop = [&] {
        // The callback runs at each nesting level. At level 1 it opens second over first; at level
        // 2 it ends second with 7. Afterwards the count is back to 1.
        if (CBaseWindow::GetRunningModalLoops() == 1) {
            inner = first->DoModal(second);
            EXPECT_EQ(CBaseWindow::GetRunningModalLoops(), 1);
        } else {
            second->EndModal(7);
        }
    };
    // The outer loop ends without EndModal, as when the application quits.
    EXPECT_EQ(main->DoModal(first), 0);
    EXPECT_EQ(inner, 7);
    EXPECT_EQ(CBaseWindow::GetRunningModalLoops(), 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"first open", "second open", "second close", "first close"}));
}

TEST_F(ModalFixture, EndModalWithoutALoopOnlyStoresTheResult)
{
    WindowPtr window(new CBaseWindow);
    // No loop is running, so EndModal only stores the result and makes no shell call.
    window->EndModal(4);
    EXPECT_EQ(window->GetModalResult(), 4);
    EXPECT_TRUE(shell.calls.empty()) << "the main loop must go on";
}

TEST_F(ModalFixture, AWindowCannotBeModalInsideItself)
{
    WindowPtr main(new NamedWindow(journal, "main"));
    WindowPtr child(new NamedWindow(journal, "child"));
    main->AddChildWindow(child);
    // Neither a window over itself nor a child over its own parent starts a loop; both return 0
    // and the child stays attached.
    EXPECT_EQ(main->DoModal(main), 0);
    EXPECT_EQ(child->DoModal(main), 0);
    EXPECT_TRUE(shell.calls.empty());
    EXPECT_EQ(main->GetChildWindow(), child.get());
}

TEST_F(ModalFixture, AModalOpenedFromAnUpdateSurvivesItsCallerDying)
{
    WindowPtr main(new NamedWindow(journal, "main"));
    boost::intrusive_ptr<ProbeWidget> opener(new ProbeWidget(&journal, "opener"));
    main->AddWidget(opener);
    WindowPtr dialog(new NamedWindow(journal, "dialog"));
    int result = -1;
    bool opened = false;
    // std::exchange lets the opener start the dialog only on its first update.
    opener->onUpdate = [&] {
        if (!std::exchange(opened, true))
            result = main->DoModal(dialog);
    };
    // Inside the loop, the opener is marked dead, removed, released and swept by an Update before
    // the dialog ends. The modal must still return 1.
    shell.duringNestedLoop = [&] {
        opener->AddFlags(CBaseWidget::FlagDead);
        main->RemoveWidget(opener);
        opener = nullptr;
        main->Update();
        dialog->EndModal(1);
    };
    main->Update();
    main->Update();
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(main->GetWidgetList().empty());
}

TEST(BaseWindow, TheChildWindowForgetsADestroyedParent)
{
    std::vector<std::string> journal;
    WindowPtr child(new NamedWindow(journal, "child"));
    {
        WindowPtr parent(new CBaseWindow);
        parent->AddChildWindow(child);
        EXPECT_EQ(child->GetParentWindow(), parent.get());
    }
    // Once the parent is destroyed, the child's parent pointer is null and its absolute position
    // falls back to (0, 0).
    EXPECT_EQ(child->GetParentWindow(), nullptr);
    EXPECT_EQ(child->GetAbsPos(true), misc::Vector<float>(0.f, 0.f));
}

} // namespace
