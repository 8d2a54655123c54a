#pragma once
#include <cstdint>

#include <boost/intrusive_ptr.hpp>

#include "gui/base_window.h"
#include "misc/rect.h"
#include "misc/vector.h"
#include "misc/messages.h"

namespace qz::graphics {
class CRenderer;
}
namespace qz::core {
class CSystemIntegration;
}

namespace qz::gui {

// Framework key codes of the keys widgets care about; digits and letters keep their codes.
enum KeyCode {
    QZ_NONE = 0,
    QZ_LEFT = 10000, QZ_RIGHT, QZ_UP, QZ_DOWN, QZ_HOME, QZ_END, QZ_PGUP, QZ_PGDOWN, QZ_INSERT, QZ_DELETE,
    QZ_SPACE, QZ_BACK, QZ_RETURN, QZ_TAB, QZ_ESC,
    QZ_F1, QZ_F2, QZ_F3, QZ_F4, QZ_F5, QZ_F6, QZ_F7, QZ_F8, QZ_F9, QZ_F10, QZ_F11, QZ_F12,
    QZ_OEM_2,
};
int TranslateVirtualKey(int vk);

// The root of the widget tree: holds the main window, turns window messages into widget input in
// design coordinates, and counts mouse presses for the mouse capture.
class CWidgetManager {
public:
    CWidgetManager() = default;
    ~CWidgetManager() = default;

    // The shell that answers for keys, mouse capture and the cursor position (null: none), and the
    // renderer whose full-screen flag keeps the mouse inside the picture; the application hands
    // both over.
    void SetSystemIntegration(core::CSystemIntegration* shell) { m_Shell = shell; }
    core::CSystemIntegration* GetSystemIntegration() const { return m_Shell; }
    void SetRenderer(const graphics::CRenderer* renderer) { m_Renderer = renderer; }

    void Shutdown();
    void Update();
    // Makes a window set by SetMainWindow the main window now (Update does it first of all); the
    // application does it before replayed input, so the input meets the window the frame shows.
    void SwitchPendingMainWindow();
    void Draw(graphics::CRenderer* renderer);
    static void RegisterStandardWidgets();
    void SetViewport(const misc::Rect<float>& rect, const misc::Vector<float>& scale);
    const misc::Rect<float>& GetViewportRect() const { return m_ViewportRect; }
    const misc::Vector<float>& GetViewportScale() const { return m_ViewportScale; }

    void SetMainWindow(const boost::intrusive_ptr<CBaseWindow>& window);
    const boost::intrusive_ptr<CBaseWindow>& GetMainWindow() const { return m_MainWindow; }

    void ProcessMessage(platform::HWND window, uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam);

    void OnMouseMove(const misc::Vector<int>& pos, int modifiers);
    void OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers);
    void OnMouseUp(const misc::Vector<int>& pos, int button, int modifiers);
    void OnDoubleClick(const misc::Vector<int>& pos, int modifiers);
    void OnMouseWheel(const misc::Vector<int>& pos, int steps, int modifiers);
    void OnKeyDown(int key, int modifiers, intptr_t keyData);
    void OnKeyUp(int key, int modifiers, intptr_t keyData);
    void OnChar(char16_t ch, int modifiers, intptr_t keyData);

    void ReleaseMouseCapture();
    int GetKeyboardState() const;
    misc::Vector<int> ToRootCoordinates(const misc::Vector<int>& p) const;
    // A client-area position in window pixels as a design position (unchanged while minimised).
    misc::Vector<int> ToDesignCoordinates(const misc::Vector<int>& p) const;
    // A design position in the main window's own coordinates (unchanged without a main window).
    // Recorded input holds design positions, which the player turns into these.
    misc::Vector<int> DesignToRoot(const misc::Vector<int>& design) const;
    int GetMouseModifiers(platform::WPARAM wParam) const;
    void CountMouseCapture(bool pressed);
    int GetCaptureCount() const { return m_CaptureCount; }

private:
    bool MainWindowTakesInput() const;
    bool IsFullScreen() const;
    bool HasViewportScale() const;

    boost::intrusive_ptr<CBaseWindow> m_NewMainWindow;
    boost::intrusive_ptr<CBaseWindow> m_MainWindow;
    misc::Rect<float> m_ViewportRect;
    misc::Vector<float> m_ViewportScale{1.f, 1.f};
    int m_CaptureCount = 0;
    core::CSystemIntegration* m_Shell = nullptr;
    const graphics::CRenderer* m_Renderer = nullptr;
};

} // namespace qz::gui
