#pragma once
#include <cstdint>

#include "misc/messages.h"

namespace qz::core {

class IShellClient;

// The window message being handled, with the result the handler sets.
struct MessageRecord {
    platform::HWND hwnd = nullptr;
    uint32_t message = 0;
    platform::WPARAM wParam = 0;
    platform::LPARAM lParam = 0;
    int32_t result = 0;
};

// What the application asks of the windowing system: its window, message loop and cursor.
// The application never reaches the platform any other way. The shell reaches the application
// only through the client it is handed (shell_client.h).
class CSystemIntegration {
public:
    virtual ~CSystemIntegration() = default;

    // The program the loop runs and the messages go to; null detaches it.
    virtual void SetClient(IShellClient* client) = 0;

    virtual bool Init() = 0;
    virtual void Run() = 0;
    virtual void Stop() = 0;
    virtual void Destroy() = 0;
    virtual bool CheckSingleInstance() = 0;
    virtual void RunNestedLoop() = 0;
    virtual void EndNestedLoop() = 0;
    // Creates the main window or restyles it; width and height are the client size.
    virtual bool CreateMainWindow(bool fullscreen, bool bpp32, int width, int height) = 0;
    virtual bool GetDesktopSize(int& width, int& height) = 0;
    virtual MessageRecord& GetCurrentMessage() = 0;
    virtual void DefaultProcessing() = 0;
    // x 0, y 0, width in right, height in bottom.
    virtual void GetClientRect(platform::RECT& rect) = 0;
    // Replaces the client width and height (right, bottom of a rectangle at 0,0) by the outer size.
    virtual void AdjustWindowedSize(platform::RECT& rect) = 0;
    virtual void GetWorkAreaSize(platform::RECT& rect) = 0;
    virtual void ScreenToClient(platform::POINT& point) = 0;
    virtual void ClientToScreen(platform::POINT& point) = 0;
    virtual void SetCursorPos(const platform::POINT& point) = 0;
    virtual void GetCursorPos(platform::POINT& point) = 0;
    virtual void SetCursorKind(int kind, bool apply) = 0;
    virtual int GetCursorKind() = 0;
    virtual void ShowSystemCursor(bool show) = 0;
    virtual bool IsSystemCursorShown() = 0;

    // Services that the Windows program took from the system directly.
    // Confines the cursor to a screen rectangle; null releases it (ClipCursor).
    virtual void ClipCursor(const platform::RECT* screenRect) = 0;
    // Mouse capture of the main window (SetCapture, ReleaseCapture).
    virtual void SetMouseCapture(bool capture) = 0;
    // Logical pixels per inch of the screen / 96 on each axis; 1.0 when unknown.
    virtual void GetScreenDpiScale(float& sx, float& sy) = 0;
    // ShowWindow(SW_RESTORE) of the main window.
    virtual void RestoreWindow() = 0;
    // GetAsyncKeyState: whether the virtual key is held now.
    virtual bool IsKeyDown(int vk) = 0;
    // The window the drawing device presents to (an SDL_Window); null before the first window.
    virtual void* GetNativeWindow() = 0;
    // Whether the window can carry an OpenGL context (not under the dummy video driver).
    virtual bool CanDraw() = 0;
    // Whether the window's close (or the system's quit) waits for the loop. Asked while a script
    // runs on and the loop cannot look; a shell without a window never has one.
    virtual bool IsCloseAsked() { return false; }
};

} // namespace qz::core
