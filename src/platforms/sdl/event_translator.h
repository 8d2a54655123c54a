#pragma once
#include <cstdint>
#include <vector>

#include "misc/messages.h"

// SDL's event types, declared here so that the shell's header (included above the platform layer)
// brings in no SDL header.
union SDL_Event;
struct SDL_KeyboardEvent;
struct SDL_MouseButtonEvent;
struct SDL_MouseWheelEvent;
struct SDL_WindowEvent;

namespace qz::platform {

// Turns SDL events into the window messages Windows would have sent for the same input, and keeps
// the key and button state that GetAsyncKeyState answers from. The state comes from the events
// themselves, so synthetic events (tests, replays) are seen exactly like real ones.
class CEventTranslator {
public:
    CEventTranslator();

    // Appends the messages for one event (none, one, or a key message followed by its character).
    // `window` is the handle written into every record; events of other windows are dropped.
    void Translate(const SDL_Event& event, HWND window, uint32_t windowId, std::vector<MSG>& out);

    // True while the virtual key (or mouse button VK_LBUTTON..VK_XBUTTON2) is held.
    bool IsKeyDown(int vk) const;
    // The MK_* flags of the held buttons, Shift and Ctrl.
    WPARAM MouseKeyFlags() const;
    // Last known cursor position in client coordinates.
    POINT LastMousePos() const { return m_Mouse; }
    // Forgets every held key and button (focus lost: the key-ups go to another window).
    void ReleaseAll();

    // Key data of a key message: repeat count 1, scan code, extended, Alt context, previous state, transition.
    static LPARAM KeyData(int scan, bool extended, bool altContext, bool wasDown, bool up);

private:
    void Key(const SDL_KeyboardEvent& key, HWND window, uint32_t time, std::vector<MSG>& out);
    void Text(const char* utf8, HWND window, uint32_t time, std::vector<MSG>& out);
    void Button(const SDL_MouseButtonEvent& button, HWND window, std::vector<MSG>& out);
    void Wheel(const SDL_MouseWheelEvent& wheel, HWND window, std::vector<MSG>& out);
    void Window(const SDL_WindowEvent& event, HWND window, std::vector<MSG>& out);
    MSG Make(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam, uint32_t time) const;
    POINT ScreenPoint(POINT client, uint32_t windowId) const;

    bool m_Keys[256] = {};
    POINT m_Mouse;
    LPARAM m_LastKeyData = 1; // the key data of the last key-down, carried by the characters it produces
    int m_CharsFromKey = 0;   // WM_CHARs already made from the last key-down (control characters)
    uint32_t m_WindowId = 0;
};

} // namespace qz::platform
