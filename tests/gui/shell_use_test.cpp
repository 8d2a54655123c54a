/*
 * Checks that the widget manager, the cursor, modal windows and the live input sink send platform
 * requests only to the system integration object they are given. FakeShell records each request it
 * receives as a string in `calls`, reports the keys listed in `held`, and runs `duringNestedLoop`
 * from inside its nested loop. Each test attaches the shell, runs the code under test, then
 * detaches it or uses a null shell, and checks that only the requests made while attached were
 * recorded.
 */
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "gui/base_window.h"
#include "gui/cursor.h"
#include "gui/widget_manager.h"
#include "gui/widget_manager_sink.h"
#include "misc/messages.h"
#include "platforms/sdl/system_integration.h"
#include "fake_shell.h"

// The widget manager, the cursor, modal windows and the live input sink reach the shell they are
// handed, and nothing else.
namespace {

using namespace qz::platform;
using qz::testing::FakeShell;


TEST(GuiShell, TheWidgetManagerAsksItsShellForKeysAndCapture)
{
    qz::gui::CWidgetManager widgets;
    FakeShell shell;
    // Before SetSystemIntegration the manager has no shell, so it reports no modifier keys.
    EXPECT_EQ(widgets.GetKeyboardState(), 0) << "no shell, no keys";
    widgets.SetSystemIntegration(&shell);
    shell.held = {VK_SHIFT, VK_MENU};
    EXPECT_EQ(widgets.GetKeyboardState(), qz::gui::CBaseWidget::ShiftPressed | qz::gui::CBaseWidget::AltPressed);
    // The MK_CONTROL flag from the mouse message gives Control. Alt still comes from the shell's
    // held keys, but the held Shift is not part of the expected value here.
    EXPECT_EQ(widgets.GetMouseModifiers(MK_CONTROL), qz::gui::CBaseWidget::ControlPressed | qz::gui::CBaseWidget::AltPressed);
    // One capture and one release are each forwarded once, in call order.
    widgets.CountMouseCapture(true);
    widgets.CountMouseCapture(false);
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"capture", "release"}));
}

TEST(GuiShell, TheCursorShowsItsKindThroughItsShell)
{
    FakeShell shell;
    // The cursor is a process-wide instance, so the shell must be detached below before this local
    // shell is destroyed.
    qz::gui::CCursor& cursor = qz::gui::CCursor::Instance();
    cursor.SetSystemIntegration(&shell);
    cursor.SetCursor(qz::gui::CCursor::CursorHand);
    cursor.Update();
    cursor.SetSystemIntegration(nullptr);
    // With no shell attached, neither this Update nor the following SetCursor adds to the record.
    // Only the first Update is logged.
    cursor.Update();
    cursor.SetCursor(qz::gui::CCursor::CursorPointer);
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"cursor kind 1 applied"}));
}

TEST(GuiShell, AModalWindowRunsItsShellsNestedLoop)
{
    FakeShell shell;
    // The integration is set for every window, not for one window, and is cleared again before the
    // shell goes out of scope.
    qz::gui::CBaseWindow::SetSystemIntegration(&shell);
    boost::intrusive_ptr<qz::gui::CBaseWindow> main(new qz::gui::CBaseWindow);
    boost::intrusive_ptr<qz::gui::CBaseWindow> dialog(new qz::gui::CBaseWindow);
    // EndModal is called from inside the shell's nested loop, so DoModal returns its code 3 once
    // that loop ends.
    shell.duringNestedLoop = [&] { dialog->EndModal(3); };
    EXPECT_EQ(main->DoModal(dialog), 3);
    qz::gui::CBaseWindow::SetSystemIntegration(nullptr);
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"nested loop", "end nested loop"}));
    // After the modal run, the dialog is no longer attached to the main window as its child.
    EXPECT_EQ(main->GetChildWindow(), nullptr);
}

TEST(GuiShell, TheLiveSinkMovesTheCursorThroughItsShell)
{
    qz::gui::CWidgetManager widgets;
    FakeShell shell;
    qz::gui::CWidgetManagerSink sink(widgets, nullptr, &shell);
    sink.MoveSystemCursor(10, 20);
    qz::gui::CWidgetManagerSink noShell(widgets, nullptr, nullptr);
    // The sink built without a shell records nothing, so only the first move appears.
    noShell.MoveSystemCursor(10, 20);
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"cursor at 110,70"}));
}

} // namespace
