/*
 * Runs the game's window and message loop on SDL behind a Windows-style API. SDL events pass
 * through the translator into MSG records in m_Queue, PeekMessage hands them out one at a time,
 * and WindowProc dispatches each one. While a message is handled it sits on a fixed-depth stack of
 * MessageRecords, which GetCurrentMessage, DefaultProcessing and the client's OnSystemEvent read
 * and write. The loop alternates draining messages with the client's Update and Draw until Stop,
 * or EndNestedLoop for a nested run. The constructor must succeed in starting video before any
 * window can be made. CheckSingleInstance needs the client to be set first.
 */
#include "platforms/sdl/standalone_application_windows.h"

#include <SDL2/SDL.h>

#include <cstring>
#include <map>
#include <vector>

#include "diag/log.h"
#include "misc/string_conversion.h"
#include "platforms/os/message_box.h"
#include "platforms/os/signals.h"
#include "platforms/os/threads.h"
#include "platforms/sdl/shell_client.h"

namespace qz::core {

using namespace qz::platform;

namespace {

// Set by the constructor, so the last shell constructed wins. The destructor clears it only while
// it still points at that shell.
CStandaloneApplicationWindows* g_Shell = nullptr;

// Window styles of the Windows program, kept for callers that ask which style a mode has.
constexpr uint32_t kStyleFullScreen = 0x90080000;
constexpr uint32_t kStyleResizable = 0x90CF0000;
constexpr uint32_t kStyleFixed = 0x90CA0000;

// Message boxes belong to the game window while it exists. Without a display nothing is shown:
// the caller has logged the text already.
int ShellMessageBox(const char* caption, const char* text)
{
    if (!os::DisplayAvailable())
        return 0;
    // The box is owned by the game window when a shell exists, otherwise it has no owner.
    return os::ShowSystemMessageBox(caption, text, g_Shell ? g_Shell->GetNativeWindow() : nullptr);
}

} // namespace

// Ids are handed out from WM_REGISTERED_FIRST upward in order of first use. The first name gets
// WM_REGISTERED_FIRST, the second WM_REGISTERED_FIRST + 1, and a repeated name gets its earlier
// id.
uint32_t RegisterWindowMessage(const std::string& name)
{
    static std::map<std::string, uint32_t> ids;
    auto it = ids.find(name);
    if (it != ids.end())
        return it->second;
    const uint32_t id = WM_REGISTERED_FIRST + uint32_t(ids.size());
    ids.emplace(name, id);
    return id;
}

CStandaloneApplicationWindows* CStandaloneApplicationWindows::Instance()
{
    return g_Shell;
}

CStandaloneApplicationWindows::CStandaloneApplicationWindows(bool resizable) : m_Resizable(resizable)
{
    // Registered first so that the message-box hook and Instance can find this shell.
    g_Shell = this;
    // Wayland forbids warping a visible pointer; SDL would then switch to relative mode, which
    // hides the pointer and reports motion only. Without it a warp that fails leaves it in place.
    SDL_SetHint("SDL_VIDEO_WAYLAND_EMULATE_MOUSE_WARP", "0");
    // SIGINT and SIGTERM become WM_QUIT: SDL's SDL_QUIT, or the program's own termination request
    // (os::CatchTerminationRequests) that the pump looks at.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        // m_VideoReady gates later SDL calls throughout the shell, and Init reports it.
        m_VideoReady = true;
        const char* driver = SDL_GetCurrentVideoDriver();
        // False for the dummy and offscreen drivers or when SDL names no driver; CreateMainWindow
        // then leaves out SDL_WINDOW_OPENGL.
        m_GLDriver = driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
    }
    else
        diag::CLog::Instance().Write("app", diag::LogError, "SDL video cannot start: %s", SDL_GetError());
    // If GetDesktopMode fails, m_DesktopMode keeps its earlier value, which GetDesktopSize and
    // GetWorkAreaSize fall back on.
    SaveDesktopMode();
    PinToOneProcessor();
    os::SetMessageBoxHook(&ShellMessageBox);
}

CStandaloneApplicationWindows::~CStandaloneApplicationWindows()
{
    Destroy();
    // Cursors are freed after the window is gone and before SDL video is shut down.
    for (SDL_Cursor*& c : m_Cursors) {
        if (c)
            SDL_FreeCursor(c);
        c = nullptr;
    }
    if (m_VideoReady)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (g_Shell == this) {
        os::SetMessageBoxHook(nullptr);
        g_Shell = nullptr;
    }
}

void CStandaloneApplicationWindows::SaveDesktopMode()
{
    DisplayMode mode;
    if (GetDesktopMode(mode))
        m_DesktopMode = mode;
}

void CStandaloneApplicationWindows::PinToOneProcessor()
{
    // Where the clock needs it, every thread of the game shares one processor.
    uint64_t mask = 0;
    if (!os::kTimingNeedsOneProcessor || !os::GetProcessAffinity(mask))
        return;
    // Keeps the lowest set bit among the first 32, e.g. mask 0b1100 pins to 0b100. An affinity
    // with no bit set there is left as it is.
    for (int bit = 0; bit < 32; ++bit) {
        if (mask & (uint64_t(1) << bit)) {
            os::SetProcessAffinity(uint64_t(1) << bit);
            return;
        }
    }
}

uint32_t CStandaloneApplicationWindows::GetWindowStyle(bool fullscreen) const
{
    // Full screen ignores m_Resizable.
    return fullscreen ? kStyleFullScreen : m_Resizable ? kStyleResizable : kStyleFixed;
}

bool CStandaloneApplicationWindows::Init()
{
    // The window class of the Windows program: what is left of it is a working video system.
    return m_VideoReady;
}

void CStandaloneApplicationWindows::Run()
{
    RunMessageLoop();
}

void CStandaloneApplicationWindows::Stop()
{
    m_Stop = true;
}

void CStandaloneApplicationWindows::RunNestedLoop()
{
    RunMessageLoop();
}

void CStandaloneApplicationWindows::EndNestedLoop()
{
    m_EndNested = true;
}

void CStandaloneApplicationWindows::RunMessageLoop()
{
    // EndNestedLoop ends only the innermost loop because the flag is reset on exit. m_Stop is
    // never reset here, so after Stop every enclosing loop also exits at its next check.
    while (!m_EndNested) {
        MSG msg;
        // All waiting messages are handled before one Update and Draw. Stop is checked per
        // message, so messages after it stay queued.
        while (!m_Stop && PeekMessage(msg))
            WindowProc(msg.hwnd, msg.message, msg.wParam, msg.lParam);
        if (m_Stop)
            break;
        if (m_Client) {
            m_Client->Update();
            m_Client->Draw();
        }
    }
    m_EndNested = false;
}

void CStandaloneApplicationWindows::Destroy()
{
    // The single-instance lock is released together with the window, and m_FullScreen is reset for
    // the next CreateMainWindow.
    if (m_Window) {
        SDL_DestroyWindow(m_Window);
        m_Window = nullptr;
        m_FullScreen = false;
        m_Instance.Release();
    }
}

bool CStandaloneApplicationWindows::CheckSingleInstance()
{
    // Without a client or with an empty name there is no check, and no notify message is
    // registered, so PeekMessage never polls the socket.
    const std::u16string name = m_Client ? m_Client->GetProductName() : std::u16string();
    if (name.empty())
        return true;
    const std::string product = misc::WideToUtf8(name);
    // PeekMessage posts this id when a datagram arrives, and CommonPart recognises it.
    m_NotifyMessage = RegisterWindowMessage("Notify" + product);
    return m_Instance.Acquire(product);
}

bool CStandaloneApplicationWindows::ApplyFullScreen(int width, int height)
{
    SDL_DisplayMode mode{};
    mode.w = width;
    mode.h = height;
    SDL_DisplayMode closest{};
    // If no closest mode exists, the requested size is used as it is, with refresh rate and format
    // left zero.
    if (SDL_GetClosestDisplayMode(0, &mode, &closest))
        mode = closest;
    // The display mode is set before the switch so that exclusive full screen uses it.
    if (SDL_SetWindowDisplayMode(m_Window, &mode) != 0)
        return false;
    return SDL_SetWindowFullscreen(m_Window, SDL_WINDOW_FULLSCREEN) == 0;
}

bool CStandaloneApplicationWindows::CreateMainWindow(bool fullscreen, bool bpp32, int width, int height)
{
    if (!m_VideoReady || width <= 0 || height <= 0)
        return false;
    int x = 0, y = 0;
    // A full-screen window is placed at 0,0.
    if (!fullscreen) {
        // Centre the outer window in the work area; SDL places the client area.
        RECT outer{0, 0, width, height};
        AdjustWindowedSize(outer);
        RECT work;
        GetWorkAreaSize(work);
        SDL_Rect usable{0, 0, 0, 0};
        SDL_GetDisplayUsableBounds(0, &usable);
        // Example: work area 1920x1040 at usable.x 0, client 1280x720, borders left 1, top 30,
        // right 1, bottom 1. The outer size is 1282x751, giving x = 960 - 641 + 1 = 320 and y =
        // 520 - 375 + 30 = 175. Before the first window m_Borders is zero.
        x = (work.right - work.left) / 2 + usable.x - outer.right / 2 + m_Borders.left;
        y = (work.bottom - work.top) / 2 + usable.y - outer.bottom / 2 + m_Borders.top;
    }

    // An existing window is changed in place. It is repositioned only when leaving full screen, so
    // a windowed resize keeps its place.
    if (m_Window) {
        const bool wasFullScreen = m_FullScreen;
        if (fullscreen) {
            if (!ApplyFullScreen(width, height))
                return false;
        } else {
            if (SDL_SetWindowFullscreen(m_Window, 0) != 0)
                return false;
            SDL_SetWindowResizable(m_Window, m_Resizable ? SDL_TRUE : SDL_FALSE);
            SDL_SetWindowSize(m_Window, width, height);
            if (wasFullScreen)
                SDL_SetWindowPosition(m_Window, x, y);
        }
        m_FullScreen = fullscreen;
        return true;
    }

    const std::string title = m_Client ? misc::WideToUtf8(m_Client->GetWindowTitle()) : std::string();
    // Drivers without OpenGL (dummy, offscreen) get a plain window: the game then draws nothing.
    const bool glDriver = m_GLDriver;
    uint32_t flags = SDL_WINDOW_SHOWN | (glDriver ? uint32_t(SDL_WINDOW_OPENGL) : 0u);
    if (m_Resizable && !fullscreen)
        flags |= SDL_WINDOW_RESIZABLE;
    if (fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN;
    m_Window = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
    // True only when the first attempt, with OpenGL, succeeded; the retry without OpenGL leaves it
    // false.
    m_HasGL = m_Window != nullptr && glDriver;
    if (!m_Window && glDriver) {
        diag::CLog::Instance().Write("app", diag::LogWarning, "window without OpenGL: %s", SDL_GetError());
        m_Window = SDL_CreateWindow(title.c_str(), x, y, width, height, flags & ~uint32_t(SDL_WINDOW_OPENGL));
    }
    if (!m_Window)
        return false;
    // The full-screen flag alone does not choose the mode, so the mode is applied afterwards. On
    // failure the window is destroyed and m_Window stays null.
    if (fullscreen && !ApplyFullScreen(width, height)) {
        SDL_DestroyWindow(m_Window);
        m_Window = nullptr;
        return false;
    }
    int top = 0, left = 0, bottom = 0, right = 0;
    // Border sizes exist only once a window does; later centring and AdjustWindowedSize use them.
    if (SDL_GetWindowBordersSize(m_Window, &top, &left, &bottom, &right) == 0)
        m_Borders = {left, top, right, bottom};
    m_FullScreen = fullscreen;
    ApplyWindowIcon();
    // Text input makes SDL deliver the text events the translator turns into WM_CHAR.
    SDL_StartTextInput();
    SDL_RaiseWindow(m_Window);
    return true;
}

void CStandaloneApplicationWindows::ApplyWindowIcon()
{
    std::vector<uint32_t> argb;
    int width = 0, height = 0;
    if (!m_Client || !m_Client->GetWindowIcon(argb, width, height))
        return;
    // The pixel count must be exactly width times height, e.g. 1024 for 32x32.
    if (width <= 0 || height <= 0 || argb.size() != size_t(width) * size_t(height)) {
        diag::CLog::Instance().Write("app", diag::LogWarning, "window icon: %dx%d does not match its %zu pixels", width,
                                     height, argb.size());
        return;
    }
    // The surface uses argb's pixels in place with a pitch of width*4 bytes. It is freed after
    // SDL_SetWindowIcon while argb is still alive.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(argb.data(), width, height, 32, width * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
    if (!icon) {
        diag::CLog::Instance().Write("app", diag::LogWarning, "window icon: %s", SDL_GetError());
        return;
    }
    SDL_SetWindowIcon(m_Window, icon);
    SDL_FreeSurface(icon);
}

bool CStandaloneApplicationWindows::GetDesktopSize(int& width, int& height)
{
    width = m_DesktopMode.width;
    height = m_DesktopMode.height;
    return true;
}

MessageRecord& CStandaloneApplicationWindows::GetCurrentMessage()
{
    // A depth above kMaxNesting means WindowProc's overflow path is running, so m_Overflow is
    // current. At depth 0, outside any WindowProc, record 0 is returned.
    if (m_Depth > kMaxNesting)
        return m_Overflow;
    return m_Depth > 0 ? m_Records[m_Depth - 1] : m_Records[0];
}

void CStandaloneApplicationWindows::DefaultProcessing()
{
    MessageRecord& r = GetCurrentMessage();
    // Unhandled messages get result 0.
    r.result = 0;
    switch (r.message) {
    // SendMessage handles WM_CLOSE at once, one level deeper on the record stack.
    case WM_SYSKEYDOWN:
        // Alt+F4 closes the window, as the system's default handling does.
        if (r.wParam == WPARAM(VK_F4) && (r.lParam & KF_ALTDOWN_BIT))
            SendMessage(r.hwnd, WM_CLOSE, 0, 0);
        break;
    case WM_ERASEBKGND:
        r.result = 1;
        break;
    default:
        // WM_CLOSE would destroy the window on Windows; here the window lives until Destroy,
        // which the application's shutdown calls once the loop has ended.
        break;
    }
}

void CStandaloneApplicationWindows::GetClientRect(RECT& rect)
{
    // The client rectangle is the window size with origin 0,0, and is empty without a window.
    int w = 0, h = 0;
    if (m_Window)
        SDL_GetWindowSize(m_Window, &w, &h);
    rect = {0, 0, w, h};
}

void CStandaloneApplicationWindows::AdjustWindowedSize(RECT& rect)
{
    // Adds the border thickness, which is zero before the first window.
    rect.right += m_Borders.left + m_Borders.right;
    rect.bottom += m_Borders.top + m_Borders.bottom;
}

void CStandaloneApplicationWindows::GetWorkAreaSize(RECT& rect)
{
    SDL_Rect usable{0, 0, 0, 0};
    // Falls back to the saved desktop size. The origin is always 0,0.
    if (!m_VideoReady || SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        usable.w = m_DesktopMode.width;
        usable.h = m_DesktopMode.height;
    }
    rect = {0, 0, usable.w, usable.h};
}

void CStandaloneApplicationWindows::ScreenToClient(POINT& point)
{
    // The window position is taken as the client origin; without a window, points are left
    // unchanged.
    int x = 0, y = 0;
    if (m_Window)
        SDL_GetWindowPosition(m_Window, &x, &y);
    point.x -= x;
    point.y -= y;
}

void CStandaloneApplicationWindows::ClientToScreen(POINT& point)
{
    int x = 0, y = 0;
    if (m_Window)
        SDL_GetWindowPosition(m_Window, &x, &y);
    point.x += x;
    point.y += y;
}

void CStandaloneApplicationWindows::SetCursorPos(const POINT& point)
{
    if (!m_VideoReady)
        return;
    // The global warp comes first. Only when it fails is the warp relative to the window tried.
    if (SDL_WarpMouseGlobal(point.x, point.y) != 0 && m_Window) {
        POINT client = point;
        ScreenToClient(client);
        SDL_WarpMouseInWindow(m_Window, client.x, client.y);
    }
}

void CStandaloneApplicationWindows::GetCursorPos(POINT& point)
{
    // Inside our window the last mouse event is exact (and is what synthetic input moved).
    if (m_Window && SDL_GetMouseFocus() == m_Window) {
        // LastMousePos is in client coordinates, so it is converted to screen coordinates.
        point = m_Translator.LastMousePos();
        ClientToScreen(point);
        return;
    }
    int x = 0, y = 0;
    // Outside the window SDL's global position is used; without video the point is 0,0.
    if (m_VideoReady)
        SDL_GetGlobalMouseState(&x, &y);
    point = {x, y};
}

void CStandaloneApplicationWindows::SetCursorKind(int kind, bool apply)
{
    m_CursorKind = kind;
    // ShowSystemCursor(true) also sets m_CursorShown.
    if (apply)
        ShowSystemCursor(true);
}

int CStandaloneApplicationWindows::GetCursorKind()
{
    return m_CursorKind;
}

void CStandaloneApplicationWindows::ShowSystemCursor(bool show)
{
    // Recorded even without video, so IsSystemCursorShown reflects the last request.
    m_CursorShown = show;
    if (!m_VideoReady)
        return;
    if (show) {
        static const SDL_SystemCursor kinds[4] = {SDL_SYSTEM_CURSOR_ARROW, SDL_SYSTEM_CURSOR_HAND,
                                                  SDL_SYSTEM_CURSOR_IBEAM, SDL_SYSTEM_CURSOR_WAIT};
        // Kinds outside 0..3 fall back to the arrow. Each cursor is created on first use and
        // cached until the destructor.
        const int kind = (m_CursorKind >= 0 && m_CursorKind < 4) ? m_CursorKind : 0;
        if (!m_Cursors[kind])
            m_Cursors[kind] = SDL_CreateSystemCursor(kinds[kind]);
        if (m_Cursors[kind])
            SDL_SetCursor(m_Cursors[kind]);
        SDL_ShowCursor(SDL_ENABLE);
    } else {
        SDL_ShowCursor(SDL_DISABLE);
    }
}

bool CStandaloneApplicationWindows::IsSystemCursorShown()
{
    return m_CursorShown;
}

void CStandaloneApplicationWindows::ClipCursor(const RECT* screenRect)
{
    if (!m_Window)
        return;
    if (!screenRect) {
        // A null rectangle lifts the confinement.
        SDL_SetWindowMouseRect(m_Window, nullptr);
        return;
    }
    POINT a{screenRect->left, screenRect->top};
    ScreenToClient(a);
    // Example: screen rect (100,50)-(740,530) with the window at (80,30) gives the SDL rect
    // (20,20,640,480). An empty or inverted rect is ignored and leaves any earlier confinement in
    // place.
    SDL_Rect r{a.x, a.y, screenRect->right - screenRect->left, screenRect->bottom - screenRect->top};
    if (r.w > 0 && r.h > 0)
        SDL_SetWindowMouseRect(m_Window, &r);
}

void CStandaloneApplicationWindows::SetMouseCapture(bool capture)
{
    if (m_VideoReady)
        SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
}

void CStandaloneApplicationWindows::GetScreenDpiScale(float& sx, float& sy)
{
    sx = sy = 1.0f;
    float d = 0, h = 0, v = 0;
    if (m_VideoReady && SDL_GetDisplayDPI(0, &d, &h, &v) == 0 && h > 0 && v > 0) {
        // 96 DPI gives scale 1, and 144 gives 1.5.
        sx = h / 96.0f;
        sy = v / 96.0f;
    }
}

void CStandaloneApplicationWindows::RestoreWindow()
{
    if (m_Window)
        SDL_RestoreWindow(m_Window);
}

bool CStandaloneApplicationWindows::IsKeyDown(int vk)
{
    return m_Translator.IsKeyDown(vk);
}

bool CStandaloneApplicationWindows::PeekMessage(MSG& msg)
{
    // The socket is polled only when the queue is empty, and any number of datagrams becomes one
    // posted notify message.
    if (m_Queue.empty() && m_NotifyMessage != 0 && m_Instance.PollNotify())
        PostMessage(GetHWND(), m_NotifyMessage, 0, 0);
    // m_QuitPosted limits this to one WM_QUIT. Its null window routes it to CommonPart in
    // WindowProc.
    if (!m_QuitPosted && os::TerminationRequested()) {
        m_QuitPosted = true;
        PostMessage(nullptr, WM_QUIT, 0, 0);
    }
    SDL_Event event;
    // SDL events are pulled only while the queue is empty. One event can yield several messages,
    // such as a key followed by its character, which are then handed out one per call.
    while (m_Queue.empty() && m_VideoReady && SDL_PollEvent(&event)) {
        m_Scratch.clear();
        m_Translator.Translate(event, GetHWND(), m_Window ? SDL_GetWindowID(m_Window) : 0, m_Scratch);
        m_Queue.insert(m_Queue.end(), m_Scratch.begin(), m_Scratch.end());
    }
    if (m_Queue.empty())
        return false;
    msg = m_Queue.front();
    m_Queue.pop_front();
    // Once a close or quit is handed out, IsCloseAsked's cached answer is cleared so it looks
    // again.
    if (msg.message == WM_CLOSE || msg.message == WM_QUIT)
        m_CloseAsked = false;
    return true;
}

bool CStandaloneApplicationWindows::IsCloseAsked()
{
    // A queued close or quit answers first.
    for (const MSG& m : m_Queue)
        if (m.message == WM_CLOSE || m.message == WM_QUIT)
            return true;
    // A cached true stays until PeekMessage hands out the close; without video only the cache
    // counts.
    if (!m_VideoReady || m_CloseAsked)
        return m_CloseAsked;
    // The system's events are moved into SDL's queue, where the loop finds them later; looking
    // ten times a second is enough for a close.
    const uint32_t now = SDL_GetTicks();
    // The first call always looks. Unsigned subtraction keeps the 100 ms spacing correct across
    // tick wrap-around.
    if (m_LastCloseCheck != 0 && now - m_LastCloseCheck < 100)
        return false;
    m_LastCloseCheck = now;
    SDL_PumpEvents();
    // Peeking leaves the events in SDL's queue for PeekMessage to translate later. Only the first
    // 64 window events are examined.
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0)
        m_CloseAsked = true;
    SDL_Event events[64];
    const int n = SDL_PeepEvents(events, 64, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int i = 0; i < n; ++i)
        if (events[i].window.event == SDL_WINDOWEVENT_CLOSE)
            m_CloseAsked = true;
    return m_CloseAsked;
}

void CStandaloneApplicationWindows::PostMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    MSG msg;
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    // The time comes from SDL ticks and the cursor position is taken when the message is posted.
    msg.time = m_VideoReady ? SDL_GetTicks() : 0;
    GetCursorPos(msg.pt);
    m_Queue.push_back(msg);
}

LRESULT CStandaloneApplicationWindows::SendMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    // Handled at once, bypassing the queue.
    return WindowProc(window, message, wParam, lParam);
}

LRESULT CStandaloneApplicationWindows::WindowProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    // Saving and restoring m_Overflow lets nested overflows each see their own record. Raising the
    // depth past kMaxNesting makes GetCurrentMessage return m_Overflow. The client never sees
    // these messages.
    if (m_Depth >= kMaxNesting) {
        // Too deep to record: the message gets the default handling only, outside the records.
        diag::CLog::Instance().Write("app", diag::LogError, "window message 0x%04X nested too deep (%d), default handling",
                                     message, m_Depth);
        MessageRecord saved = m_Overflow;
        ++m_Depth;
        m_Overflow = {window, message, wParam, lParam, 0};
        DefaultProcessing();
        const LRESULT result = m_Overflow.result;
        m_Overflow = saved;
        --m_Depth;
        return result;
    }
    // Pushed before dispatch so that OnSystemEvent and DefaultProcessing find it through
    // GetCurrentMessage.
    m_Records[m_Depth] = {window, message, wParam, lParam, 0};
    ++m_Depth;

    if (message == WM_QUIT && !window) {
        // A quit request (SIGTERM) is the thread's, not a window's: it must stop the game even
        // when no window could be made.
        CommonPart();
    } else if (!window || window != GetHWND()) {
        DefaultProcessing();
    } else {
        MessageRecord& r = m_Records[m_Depth - 1];
        switch (message) {
        case WM_DISPLAYCHANGE: {
            // lParam holds the width in its low word and the height in its high word, e.g.
            // 0x04380780 is 1920x1080. wParam holds the bit depth.
            const int width = int(LowWord(WPARAM(lParam)));
            const int height = int(HighWord(WPARAM(lParam)));
            const bool bpp32 = wParam == 32;
            // The desktop mode is saved again only when the client's mode differs.
            if (m_Client && !m_Client->IsScreenModeCurrent(width, height, bpp32)) {
                SaveDesktopMode();
                m_Client->RequestScreenModeCheck(bpp32);
            }
            r.result = 1;
            break;
        }
        case WM_PAINT:
            if (m_Client)
                m_Client->Draw();
            r.result = 0;
            break;
        case WM_ERASEBKGND:
            r.result = 1;
            break;
        case WM_SETTINGCHANGE:
        case WM_DWMNCRENDERINGCHANGED:
            // In full screen, or without a client, these messages go on to CommonPart.
            if (m_Client && !m_Client->IsFullScreen()) {
                m_Client->RequestScreenModeCheck(m_Client->IsBpp32());
                r.result = 1;
            } else {
                CommonPart();
            }
            break;
        case WM_GETMINMAXINFO:
            r.result = 1;
            break;
        case WM_SYSCOMMAND:
            // SC_KEYMENU is answered here and reaches neither the client nor the default handling.
            if (wParam == SC_KEYMENU)
                r.result = 0;
            else
                CommonPart();
            break;
        default:
            CommonPart();
            break;
        }
    }

    --m_Depth;
    // After the pop, m_Records[m_Depth] is the record just handled; nested calls wrote deeper
    // slots.
    return m_Records[m_Depth].result;
}

void CStandaloneApplicationWindows::CommonPart()
{
    // Called only from inside WindowProc, so the depth is at least 1.
    const MessageRecord& r = m_Records[m_Depth - 1];
    // The notify message brings the window forward and is still passed on to the client.
    if (m_NotifyMessage != 0 && r.message == m_NotifyMessage) {
        diag::CLog::Instance().Write("app", diag::LogInfo, "another instance started: showing this one");
        BringToFront();
    }
    if (m_Client)
        m_Records[m_Depth - 1].result = m_Client->OnSystemEvent();
    else
        DefaultProcessing();
}

void CStandaloneApplicationWindows::BringToFront()
{
    if (!m_Window)
        return;
    // A minimized window is restored before it is raised.
    if (SDL_GetWindowFlags(m_Window) & SDL_WINDOW_MINIMIZED)
        SDL_RestoreWindow(m_Window);
    SDL_RaiseWindow(m_Window);
}

} // namespace qz::core
