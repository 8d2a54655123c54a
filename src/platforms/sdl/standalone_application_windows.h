#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platforms/sdl/system_integration.h"
#include "platforms/sdl/display_modes.h"
#include "platforms/sdl/event_translator.h"
#include "platforms/sdl/single_instance.h"

struct SDL_Window;
struct SDL_Cursor;

namespace qz::core {

// The shell: the one main window, the message loop (also nested, for modal windows), the window
// procedure, the single-instance check, the desktop mode and the cursor, on SDL2. SDL events are
// turned into window messages before anything above sees them; what the shell does not answer
// itself goes to its client (shell_client.h).
class CStandaloneApplicationWindows : public CSystemIntegration {
public:
    static constexpr int kMaxNesting = 256;
    using MessageRecord = qz::core::MessageRecord;

    explicit CStandaloneApplicationWindows(bool resizable = true);
    ~CStandaloneApplicationWindows() override;
    CStandaloneApplicationWindows(const CStandaloneApplicationWindows&) = delete;
    CStandaloneApplicationWindows& operator=(const CStandaloneApplicationWindows&) = delete;

    void SetClient(IShellClient* client) override { m_Client = client; }
    IShellClient* GetClient() const { return m_Client; }
    bool Init() override;
    void Run() override;
    void Stop() override;
    void Destroy() override;
    bool CheckSingleInstance() override;
    void RunNestedLoop() override;
    void EndNestedLoop() override;
    bool CreateMainWindow(bool fullscreen, bool bpp32, int width, int height) override;
    bool GetDesktopSize(int& width, int& height) override;
    MessageRecord& GetCurrentMessage() override;
    void DefaultProcessing() override;
    void GetClientRect(platform::RECT& rect) override;
    void AdjustWindowedSize(platform::RECT& rect) override;
    void GetWorkAreaSize(platform::RECT& rect) override;
    void ScreenToClient(platform::POINT& point) override;
    void ClientToScreen(platform::POINT& point) override;
    void SetCursorPos(const platform::POINT& point) override;
    void GetCursorPos(platform::POINT& point) override;
    void SetCursorKind(int kind, bool apply) override;
    int GetCursorKind() override;
    void ShowSystemCursor(bool show) override;
    bool IsSystemCursorShown() override;
    void ClipCursor(const platform::RECT* screenRect) override;
    void SetMouseCapture(bool capture) override;
    void GetScreenDpiScale(float& sx, float& sy) override;
    void RestoreWindow() override;
    bool IsKeyDown(int vk) override;
    void* GetNativeWindow() override { return m_Window; }
    bool CanDraw() override { return m_GLDriver && (!m_Window || m_HasGL); }
    bool IsCloseAsked() override;

    void RunMessageLoop();

    platform::HWND GetHWND() const { return reinterpret_cast<platform::HWND>(m_Window); }
    SDL_Window* GetSDLWindow() const { return m_Window; }
    bool IsFullScreen() const { return m_FullScreen; }
    bool IsStopped() const { return m_Stop; }
    uint32_t GetNotifyMessage() const { return m_NotifyMessage; }
    // The window style the Windows program used for a mode (kept for callers that ask for it).
    uint32_t GetWindowStyle(bool fullscreen) const;

    // Takes the next message: queued ones first, then the notify socket, then SDL's events.
    bool PeekMessage(platform::MSG& msg);
    // Queues a message for the pump (PostMessage).
    void PostMessage(platform::HWND window, uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam);
    // Calls the window procedure at once (SendMessage).
    platform::LRESULT SendMessage(platform::HWND window, uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam);
    platform::LRESULT WindowProc(platform::HWND window, uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam);

    // Current nesting depth of the window procedure (0 outside any message).
    int GetNestingDepth() const { return m_Depth; }

    // The one shell of the process, or null.
    static CStandaloneApplicationWindows* Instance();

private:
    void SaveDesktopMode();
    void PinToOneProcessor();
    bool ApplyFullScreen(int width, int height);
    void ApplyWindowIcon();
    void CommonPart();
    void BringToFront();

    IShellClient* m_Client = nullptr;
    SDL_Window* m_Window = nullptr;
    bool m_Stop = false;
    bool m_QuitPosted = false; // a termination request was handed to the pump once
    bool m_CloseAsked = false; // a close seen in SDL's queue before the loop took it
    uint32_t m_LastCloseCheck = 0;
    bool m_EndNested = false;
    uint32_t m_NotifyMessage = 0;
    platform::CSingleInstance m_Instance;
    platform::DisplayMode m_DesktopMode;
    int m_CursorKind = 0;
    bool m_CursorShown = true;
    bool m_Resizable;
    MessageRecord m_Records[kMaxNesting] = {};
    int m_Depth = 0;
    MessageRecord m_Overflow; // handles a message refused by the full nesting record

    bool m_VideoReady = false;
    bool m_FullScreen = false;
    bool m_HasGL = false;
    bool m_GLDriver = false; // the video driver offers OpenGL (not dummy, not offscreen)
    platform::RECT m_Borders; // frame sizes of the window manager, once known
    platform::CEventTranslator m_Translator;
    std::deque<platform::MSG> m_Queue;
    std::vector<platform::MSG> m_Scratch;
    SDL_Cursor* m_Cursors[4] = {};
};

// RegisterWindowMessage: one id from 0xC000 up per distinct name, the same name giving the same id.
uint32_t RegisterWindowMessage(const std::string& name);

} // namespace qz::core
