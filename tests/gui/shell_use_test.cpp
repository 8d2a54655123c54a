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

// The widget manager, the cursor, modal windows and the live input sink reach the shell they are
// handed, and nothing else.
namespace {

using namespace qz::platform;
using qz::core::CSystemIntegration;

class FakeShell : public CSystemIntegration {
public:
    void SetClient(qz::core::IShellClient*) override {}
    bool Init() override { return true; }
    void Run() override {}
    void Stop() override {}
    void Destroy() override {}
    bool CheckSingleInstance() override { return true; }
    void RunNestedLoop() override
    {
        calls.push_back("nested loop");
        if (duringNestedLoop)
            duringNestedLoop();
    }
    void EndNestedLoop() override { calls.push_back("end nested loop"); }
    bool CreateMainWindow(bool, bool, int, int) override { return true; }
    bool GetDesktopSize(int& width, int& height) override
    {
        width = 1024;
        height = 768;
        return true;
    }
    qz::core::MessageRecord& GetCurrentMessage() override { return record; }
    void DefaultProcessing() override {}
    void GetClientRect(RECT& rect) override { rect = {0, 0, 1024, 768}; }
    void AdjustWindowedSize(RECT&) override {}
    void GetWorkAreaSize(RECT& rect) override { rect = {0, 0, 1024, 768}; }
    void ScreenToClient(POINT& point) override
    {
        point.x -= 100;
        point.y -= 50;
    }
    void ClientToScreen(POINT& point) override
    {
        point.x += 100;
        point.y += 50;
    }
    void SetCursorPos(const POINT& point) override
    {
        calls.push_back("cursor at " + std::to_string(point.x) + "," + std::to_string(point.y));
    }
    void GetCursorPos(POINT& point) override { point = {0, 0}; }
    void SetCursorKind(int kind, bool apply) override
    {
        calls.push_back("cursor kind " + std::to_string(kind) + (apply ? " applied" : ""));
    }
    int GetCursorKind() override { return 0; }
    void ShowSystemCursor(bool show) override { calls.push_back(show ? "show cursor" : "hide cursor"); }
    bool IsSystemCursorShown() override { return true; }
    void ClipCursor(const RECT*) override {}
    void SetMouseCapture(bool capture) override { calls.push_back(capture ? "capture" : "release"); }
    void GetScreenDpiScale(float& sx, float& sy) override { sx = sy = 1.0f; }
    void RestoreWindow() override {}
    bool IsKeyDown(int vk) override { return held.count(vk) != 0; }
    void* GetNativeWindow() override { return nullptr; }
    bool CanDraw() override { return false; }

    std::vector<std::string> calls;
    std::set<int> held;
    qz::core::MessageRecord record;
    std::function<void()> duringNestedLoop;
};

TEST(GuiShell, TheWidgetManagerAsksItsShellForKeysAndCapture)
{
    qz::gui::CWidgetManager widgets;
    FakeShell shell;
    EXPECT_EQ(widgets.GetKeyboardState(), 0) << "no shell, no keys";
    widgets.SetSystemIntegration(&shell);
    shell.held = {VK_SHIFT, VK_MENU};
    EXPECT_EQ(widgets.GetKeyboardState(), qz::gui::CBaseWidget::ShiftPressed | qz::gui::CBaseWidget::AltPressed);
    EXPECT_EQ(widgets.GetMouseModifiers(MK_CONTROL), qz::gui::CBaseWidget::ControlPressed | qz::gui::CBaseWidget::AltPressed);
    widgets.CountMouseCapture(true);
    widgets.CountMouseCapture(false);
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"capture", "release"}));
}

TEST(GuiShell, TheCursorShowsItsKindThroughItsShell)
{
    FakeShell shell;
    qz::gui::CCursor& cursor = qz::gui::CCursor::Instance();
    cursor.SetSystemIntegration(&shell);
    cursor.SetKind(qz::gui::CCursor::Hand);
    cursor.Update();
    cursor.SetSystemIntegration(nullptr);
    cursor.Update();
    cursor.SetKind(qz::gui::CCursor::Pointer);
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"cursor kind 1 applied"}));
}

TEST(GuiShell, AModalWindowRunsItsShellsNestedLoop)
{
    FakeShell shell;
    qz::gui::CBaseWindow::SetSystemIntegration(&shell);
    boost::intrusive_ptr<qz::gui::CBaseWindow> main(new qz::gui::CBaseWindow);
    boost::intrusive_ptr<qz::gui::CBaseWindow> dialog(new qz::gui::CBaseWindow);
    shell.duringNestedLoop = [&] { dialog->EndModal(3); };
    EXPECT_EQ(main->DoModal(dialog), 3);
    qz::gui::CBaseWindow::SetSystemIntegration(nullptr);
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"nested loop", "end nested loop"}));
    EXPECT_EQ(main->GetChildWindow(), nullptr);
}

TEST(GuiShell, TheLiveSinkMovesTheCursorThroughItsShell)
{
    qz::gui::CWidgetManager widgets;
    FakeShell shell;
    qz::gui::CWidgetManagerSink sink(widgets, nullptr, &shell);
    sink.MoveSystemCursor(10, 20);
    qz::gui::CWidgetManagerSink noShell(widgets, nullptr, nullptr);
    noShell.MoveSystemCursor(10, 20);
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"cursor at 110,70"}));
}

} // namespace
