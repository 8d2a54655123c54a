/*
 * Turns platform window messages into widget input and owns the main window that receives it. A
 * live message is converted from window pixels to design coordinates through the viewport
 * rectangle and scale, handed to the record singleton as a design position, then mapped into the
 * main window's own coordinates by DesignToRoot and sent to the matching On* method. The mouse On*
 * methods call the window twice (hit-test pass, then broadcast pass), and each pass first checks
 * that the window is alive and enabled. SetMainWindow only queues a window;
 * SwitchPendingMainWindow, run first in Update, swaps it in with OnClose on the old window and
 * OnOpen on the new one. Mouse presses and releases adjust a counter that takes the system mouse
 * capture on the first press and releases it when the count falls back to zero.
 */
#include "gui/widget_manager.h"

#include <algorithm>

#include "graphics/renderer.h"
#include "gui/button_widget.h"
#include "gui/checkbox_widget.h"
#include "gui/clip_widget.h"
#include "gui/combo_box_widget.h"
#include "gui/cursor.h"
#include "gui/edit_widget.h"
#include "gui/flash_widget.h"
#include "gui/image_box_widget.h"
#include "gui/image_widget.h"
#include "gui/label_widget.h"
#include "gui/list_widget.h"
#include "gui/lua_widget.h"
#include "gui/progress_bar_widget.h"
#include "gui/scroll_widget.h"
#include "gui/slider_widget.h"
#include "gui/tab_widget.h"
#include "gui/table_widget.h"
#include "gui/toolbar_widget.h"
#include "gui/time_line_widget.h"
#include "gui/transformation_widget.h"
#include "gui/tree_widget.h"
#include "gui/widget_factory.h"
#include "platforms/sdl/system_integration.h"
#include "replay/playback.h"
#include "replay/record.h"

namespace qz::gui {

using namespace qz::platform;

namespace {

// The client-area x and y packed into a mouse message's lParam.
misc::Vector<int> PointOf(LPARAM lParam)
{
    return {GetXLParam(lParam), GetYLParam(lParam)};
}

} // namespace

// Keys with no mapping give QZ_NONE (0). Function keys map by offset from F1, so VK_F3 gives QZ_F1
// + 2, which is QZ_F3 in the enum's order.
int TranslateVirtualKey(int vk)
{
    // Digit and letter keys keep their virtual-key codes unchanged.
    if ((vk >= 0x30 && vk <= 0x39) || (vk >= 0x41 && vk <= 0x5A))
        return vk;
    switch (vk) {
    case VK_LEFT: return QZ_LEFT;
    case VK_RIGHT: return QZ_RIGHT;
    case VK_UP: return QZ_UP;
    case VK_DOWN: return QZ_DOWN;
    case VK_HOME: return QZ_HOME;
    case VK_END: return QZ_END;
    case VK_PRIOR: return QZ_PGUP;
    case VK_NEXT: return QZ_PGDOWN;
    case VK_INSERT: return QZ_INSERT;
    case VK_DELETE: return QZ_DELETE;
    case VK_SPACE: return QZ_SPACE;
    case VK_BACK: return QZ_BACK;
    case VK_RETURN: return QZ_RETURN;
    case VK_TAB: return QZ_TAB;
    case VK_ESCAPE: return QZ_ESC;
    case VK_OEM_2: return QZ_OEM_2;
    default:
        if (vk >= VK_F1 && vk <= VK_F12)
            return QZ_F1 + (vk - VK_F1);
        return QZ_NONE;
    }
}

// Drops both windows without calling their OnClose or OnOpen.
void CWidgetManager::Shutdown()
{
    m_MainWindow = nullptr;
    m_NewMainWindow = nullptr;
}

// A null pending window leaves the main window in place, so SetMainWindow(nullptr) cannot clear
// the main window; it only cancels a queued one. The old window closes before the new one opens,
// and OnClose's result is ignored.
void CWidgetManager::SwitchPendingMainWindow()
{
    if (!m_NewMainWindow)
        return;
    if (m_MainWindow)
        m_MainWindow->OnClose();
    m_MainWindow = m_NewMainWindow;
    m_NewMainWindow = nullptr;
    if (m_MainWindow)
        m_MainWindow->OnOpen();
}

void CWidgetManager::Update()
{
    SwitchPendingMainWindow();
    // A disabled main window is still updated: the effect that disabled it (a window scaling or
    // dropping in) runs there and enables it again when it ends. The window skips its own update
    // while disabled.
    if (m_MainWindow && m_MainWindow->HasFlags(CBaseWidget::FlagDead))
        m_MainWindow = nullptr;
    else if (m_MainWindow)
        m_MainWindow->Update();
}

void CWidgetManager::Draw(graphics::CRenderer* renderer)
{
    // Disabled means deaf to input, not unseen: a window on its way in is drawn.
    if (m_MainWindow && !m_MainWindow->HasFlags(CBaseWidget::FlagDead))
        m_MainWindow->Draw(renderer);
}

// Static, so it needs no manager instance; each element name maps to a function that builds a new
// widget of that class.
void CWidgetManager::RegisterStandardWidgets()
{
    // In the order of the element table; the rest join as their classes land.
    WidgetFactory& factory = WidgetFactory::Instance();
    factory.Register("label_widget", WidgetFactory::Creator(&CreateLabelWidget));
    factory.Register("image_widget", WidgetFactory::Creator(&CreateImageWidget));
    factory.Register("button_widget", WidgetFactory::Creator(&CreateButtonWidget));
    factory.Register("checkbox_widget", WidgetFactory::Creator(&CreateCheckboxWidget));
    factory.Register("scroll_widget", WidgetFactory::Creator(&CreateScrollWidget));
    factory.Register("list_widget", WidgetFactory::Creator(&CreateListWidget));
    factory.Register("combobox_widget", WidgetFactory::Creator(&CreateComboBoxWidget));
    factory.Register("edit_widget", WidgetFactory::Creator(&CreateEditWidget));
    factory.Register("slider_widget", WidgetFactory::Creator(&CreateSliderWidget));
    factory.Register("tab_widget", WidgetFactory::Creator(&CreateTabWidget));
    factory.Register("table_widget", WidgetFactory::Creator(&CreateTableWidget));
    factory.Register("radio_group_widget", WidgetFactory::Creator(&CreateRadioGroupWidget));
    factory.Register("image_box_widget", WidgetFactory::Creator(&CreateImageBoxWidget));
    factory.Register("progress_bar_widget", WidgetFactory::Creator(&CreateProgressBarWidget));
    factory.Register("lua_widget", WidgetFactory::Creator(&CreateLuaWidget));
    factory.Register("clip_widget", WidgetFactory::Creator(&CreateClipWidget));
    factory.Register("toolbar_widget", WidgetFactory::Creator(&CreateToolbarWidget));
    factory.Register("time_line_widget", WidgetFactory::Creator(&CreateTimeLineWidget));
    factory.Register("transformation_widget", WidgetFactory::Creator(&CreateTransformationWidget));
    factory.Register("tree_widget", WidgetFactory::Creator(&CreateTreeWidget));
    factory.Register("flash_widget", WidgetFactory::Creator(&CreateFlashWidget));
}

// A scale with a zero component marks a minimised window; input and coordinate conversion then
// stop, as HasViewportScale shows.
void CWidgetManager::SetViewport(const misc::Rect<float>& rect, const misc::Vector<float>& scale)
{
    m_ViewportRect = rect;
    m_ViewportScale = scale;
}

// Takes effect only at the next SwitchPendingMainWindow (or Update). A second call before then
// replaces the queued window, and the first one never gets OnOpen.
void CWidgetManager::SetMainWindow(const boost::intrusive_ptr<CBaseWindow>& window)
{
    m_NewMainWindow = window;
}

bool CWidgetManager::IsFullScreen() const
{
    // False when no renderer has been handed over.
    return m_Renderer && m_Renderer->IsFullscreen();
}

bool CWidgetManager::MainWindowTakesInput() const
{
    // A window gets input only while it is neither disabled nor dead.
    return m_MainWindow && !m_MainWindow->HasFlags(CBaseWidget::FlagDisabled | CBaseWidget::FlagDead);
}

bool CWidgetManager::HasViewportScale() const
{
    return m_ViewportScale.x != 0.f && m_ViewportScale.y != 0.f;
}

misc::Vector<int> CWidgetManager::ToDesignCoordinates(const misc::Vector<int>& p) const
{
    // A minimised window reports a scale of 0: there is no design position to give.
    if (!HasViewportScale())
        return p;
    // Example: viewport x 160 and scale 1.5 turn a pixel x of 460 into (460 - 160) / 1.5 = 200.
    // The cast truncates toward zero.
    return {int((float(p.x) - m_ViewportRect.x) / m_ViewportScale.x), int((float(p.y) - m_ViewportRect.y) / m_ViewportScale.y)};
}

misc::Vector<int> CWidgetManager::DesignToRoot(const misc::Vector<int>& design) const
{
    return m_MainWindow ? m_MainWindow->AdaptPos(design) : design;
}

misc::Vector<int> CWidgetManager::ToRootCoordinates(const misc::Vector<int>& p) const
{
    // Without a main window this returns the raw pixel position, not a design position, unlike
    // calling the two conversions in turn.
    if (!m_MainWindow || !HasViewportScale())
        return p;
    return DesignToRoot(ToDesignCoordinates(p));
}

int CWidgetManager::GetKeyboardState() const
{
    // Modifiers come from the shell's live key state, not from the message, so without a shell
    // there are none.
    if (!m_Shell)
        return 0;
    int mods = 0;
    if (m_Shell->IsKeyDown(VK_SHIFT))
        mods |= CBaseWidget::ShiftPressed;
    if (m_Shell->IsKeyDown(VK_CONTROL))
        mods |= CBaseWidget::ControlPressed;
    if (m_Shell->IsKeyDown(VK_MENU))
        mods |= CBaseWidget::AltPressed;
    return mods;
}

// Shift and control come from the mouse message's own flags. Alt has no such flag, so it is asked
// from the shell.
int CWidgetManager::GetMouseModifiers(WPARAM wParam) const
{
    int mods = 0;
    if (wParam & MK_SHIFT)
        mods |= CBaseWidget::ShiftPressed;
    if (wParam & MK_CONTROL)
        mods |= CBaseWidget::ControlPressed;
    if (m_Shell && m_Shell->IsKeyDown(VK_MENU))
        mods |= CBaseWidget::AltPressed;
    return mods;
}

void CWidgetManager::CountMouseCapture(bool pressed)
{
    // A release nobody pressed for (the press went to another window) must not take the count
    // below 0: the next press would then release the capture instead of taking it.
    if (!pressed && m_CaptureCount <= 0) {
        m_CaptureCount = 0;
        return;
    }
    // Example: two presses take the count 0→1→2, and capture is taken at 1. Two releases take it
    // 2→1→0, and capture is released at 0.
    m_CaptureCount += pressed ? 1 : -1;
    if (m_CaptureCount == 1) {
        if (m_Shell)
            m_Shell->SetMouseCapture(true);
    } else if (m_CaptureCount == 0) {
        ReleaseMouseCapture();
    }
}

void CWidgetManager::ReleaseMouseCapture()
{
    // Clears the count whatever presses are still outstanding, so later releases hit the guard
    // above.
    m_CaptureCount = 0;
    if (m_Shell)
        m_Shell->SetMouseCapture(false);
}

void CWidgetManager::ProcessMessage(HWND, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    // During playback recorded input replaces live input; while recording, live input is kept.
    if (replay::CPlayback::Instance().IsPlaying())
        return;
    // Mouse positions mean nothing while the window is minimised (scale 0).
    if (message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL && !HasViewportScale())
        return;
    // Recordings hold design positions, whatever window is the main one, so that playback can
    // move the system pointer to the same place and hand the widgets the same local position.
    replay::CRecord& record = replay::CRecord::Instance();
    // Press and release share one path. The count is adjusted first, the record gets the design
    // position, and the widgets get the same point in root coordinates.
    auto down = [&](int button) {
        CountMouseCapture(true);
        const misc::Vector<int> d = ToDesignCoordinates(PointOf(lParam));
        const int mods = GetMouseModifiers(wParam);
        record.AddMouseDown(d.x, d.y, button, mods);
        OnMouseDown(DesignToRoot(d), button, mods);
    };
    auto up = [&](int button) {
        CountMouseCapture(false);
        const misc::Vector<int> d = ToDesignCoordinates(PointOf(lParam));
        const int mods = GetMouseModifiers(wParam);
        record.AddMouseUp(d.x, d.y, button, mods);
        OnMouseUp(DesignToRoot(d), button, mods);
    };
    switch (message) {
    case WM_MOUSEMOVE: {
        misc::Vector<int> p = PointOf(lParam);
        const misc::Rect<float>& r = m_ViewportRect;
        const bool fullscreen = IsFullScreen();
        // Only in full screen is a point outside the viewport refused. In a window it is clamped
        // to the viewport's edge and delivered.
        const bool outside = fullscreen && (p.x < r.x || p.x > r.x + r.width || p.y < r.y || p.y > r.y + r.height);
        p.x = int(std::clamp(float(p.x), r.x, r.x + r.width));
        p.y = int(std::clamp(float(p.y), r.y, r.y + r.height));
        // Example: a viewport spanning x 160 to 1120 and a full-screen move to x 100. The point is
        // outside, so the pointer is warped back to 160 and the move is not delivered or recorded.
        if (outside) {
            if (m_Shell)
                m_Shell->SetCursorPos({p.x, p.y});
            return;
        }
        const misc::Vector<int> d = ToDesignCoordinates(p);
        // The cursor learns the design position before the widgets see the move, and refreshes
        // after they have.
        CCursor::Instance().SetPosition(d);
        const int mods = GetMouseModifiers(wParam);
        record.AddMouseMove(d.x, d.y, mods);
        OnMouseMove(DesignToRoot(d), mods);
        CCursor::Instance().Update();
        return;
    }
    case WM_LBUTTONDOWN: down(CBaseWidget::LeftButton); return;
    case WM_LBUTTONUP: up(CBaseWidget::LeftButton); return;
    case WM_LBUTTONDBLCLK: {
        // The system sends down, up, double-click, up. Counting the double-click as a press
        // balances the release that follows it.
        CountMouseCapture(true);
        const misc::Vector<int> d = ToDesignCoordinates(PointOf(lParam));
        const int mods = GetMouseModifiers(wParam);
        record.AddDoubleClick(d.x, d.y, mods);
        OnDoubleClick(DesignToRoot(d), mods);
        return;
    }
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: down(CBaseWidget::RightButton); return;
    case WM_RBUTTONUP: up(CBaseWidget::RightButton); return;
    case WM_MBUTTONDOWN: down(CBaseWidget::MiddleButton); return;
    case WM_MBUTTONUP: up(CBaseWidget::MiddleButton); return;
    // The window asks for double clicks, so the second middle press arrives as this message;
    // taken as a press like the right button's, it keeps the capture count balanced.
    case WM_MBUTTONDBLCLK: down(CBaseWidget::MiddleButton); return;
    case WM_MOUSEWHEEL: {
        // A wheel message carries screen coordinates, so they go through the shell's
        // screen-to-client conversion first; without a shell they are used as they are.
        POINT screen{GetXLParam(lParam), GetYLParam(lParam)};
        if (m_Shell)
            m_Shell->ScreenToClient(screen);
        // Example: a delta of 240 gives 2 steps. A partial delta under WHEEL_DELTA gives 0 steps,
        // and the event is still delivered.
        const int steps = GetWheelDeltaWParam(wParam) / WHEEL_DELTA;
        const misc::Vector<int> d = ToDesignCoordinates({screen.x, screen.y});
        // The low word of wParam holds the wheel message's key flags.
        const int mods = GetMouseModifiers(LowWord(wParam));
        record.AddMouseWheel(d.x, d.y, steps, mods);
        OnMouseWheel(DesignToRoot(d), steps, mods);
        return;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        const int key = TranslateVirtualKey(int(wParam)), mods = GetKeyboardState();
        record.AddKeyDown(key, mods, uint32_t(lParam));
        OnKeyDown(key, mods, lParam);
        return;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        const int key = TranslateVirtualKey(int(wParam)), mods = GetKeyboardState();
        record.AddKeyUp(key, mods, uint32_t(lParam));
        OnKeyUp(key, mods, lParam);
        return;
    }
    case WM_CHAR: {
        // Only the low 16 bits of wParam are kept as one UTF-16 unit.
        const char16_t ch = char16_t(wParam & 0xFFFF);
        const int mods = GetKeyboardState();
        record.AddChar(ch, mods, uint32_t(lParam));
        OnChar(ch, mods, lParam);
        return;
    }
    default:
        return;
    }
}

// Mouse events go to the main window twice: hit-tested, then broadcast; a first-pass handler that
// kills or disables the window cancels the second pass.
void CWidgetManager::OnMouseMove(const misc::Vector<int>& pos, int modifiers)
{
    // The window state is checked again before the broadcast pass. The local reference keeps the
    // window alive through each call even if a handler drops the manager's pointer.
    for (bool pass : {false, true}) {
        if (!MainWindowTakesInput())
            return;
        boost::intrusive_ptr<CBaseWindow> hold(m_MainWindow);
        hold->OnMouseMove(pos, modifiers, pass);
    }
}

void CWidgetManager::OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers)
{
    for (bool pass : {false, true}) {
        if (!MainWindowTakesInput())
            return;
        boost::intrusive_ptr<CBaseWindow> hold(m_MainWindow);
        hold->OnMouseDown(pos, button, modifiers, pass);
    }
}

void CWidgetManager::OnMouseUp(const misc::Vector<int>& pos, int button, int modifiers)
{
    for (bool pass : {false, true}) {
        if (!MainWindowTakesInput())
            return;
        boost::intrusive_ptr<CBaseWindow> hold(m_MainWindow);
        hold->OnMouseUp(pos, button, modifiers, pass);
    }
}

void CWidgetManager::OnDoubleClick(const misc::Vector<int>& pos, int modifiers)
{
    for (bool pass : {false, true}) {
        if (!MainWindowTakesInput())
            return;
        boost::intrusive_ptr<CBaseWindow> hold(m_MainWindow);
        hold->OnDoubleClick(pos, modifiers, pass);
    }
}

void CWidgetManager::OnMouseWheel(const misc::Vector<int>& pos, int steps, int modifiers)
{
    for (bool pass : {false, true}) {
        if (!MainWindowTakesInput())
            return;
        boost::intrusive_ptr<CBaseWindow> hold(m_MainWindow);
        hold->OnMouseWheel(pos, steps, modifiers, pass);
    }
}

// Keyboard input goes out once, as a hit-test pass only; there is no broadcast pass.
void CWidgetManager::OnKeyDown(int key, int modifiers, intptr_t keyData)
{
    if (!MainWindowTakesInput())
        return;
    boost::intrusive_ptr<CBaseWindow> hold(m_MainWindow);
    hold->OnKeyDown(key, modifiers, keyData, false);
}

void CWidgetManager::OnKeyUp(int key, int modifiers, intptr_t keyData)
{
    if (!MainWindowTakesInput())
        return;
    boost::intrusive_ptr<CBaseWindow> hold(m_MainWindow);
    hold->OnKeyUp(key, modifiers, keyData, false);
}

void CWidgetManager::OnChar(char16_t ch, int modifiers, intptr_t keyData)
{
    if (!MainWindowTakesInput())
        return;
    boost::intrusive_ptr<CBaseWindow> hold(m_MainWindow);
    hold->OnChar(ch, modifiers, keyData, false);
}

} // namespace qz::gui
