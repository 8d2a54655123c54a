/*
 * Turns SDL events into Windows-style MSG records appended to the caller's vector, so code written
 * for a Windows message loop can run on SDL. Translate filters events by window and dispatches to
 * Key, Text, Button, Wheel and Window. These share m_Keys, a down flag per virtual-key code, plus
 * the last mouse client position, the last key-down data (reused by characters from text input)
 * and the window id used to turn client points into screen points.
 */
#include "platforms/sdl/event_translator.h"

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_video.h>

#include <cmath>

#include "platforms/sdl/key_map.h"

namespace qz::platform {
namespace {

// The hit-test code for the client area, sent in the low word of WM_SETCURSOR's lParam.
constexpr LPARAM HTCLIENT = 1;

// Decodes UTF-8 into UTF-16 units; malformed bytes become U+FFFD.
void AppendUtf16(const char* utf8, std::vector<char16_t>& out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p) {
        // The lead byte's high bits give the count of continuation bytes, and its low bits start
        // the code point: C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
        uint32_t c = *p;
        int extra = 0;
        if (c < 0x80) {
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            c &= 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            c &= 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            c &= 0x07;
            extra = 3;
        } else {
            // A stray continuation byte or an invalid lead byte becomes one U+FFFD, and decoding
            // resumes at the next byte.
            out.push_back(0xFFFD);
            ++p;
            continue;
        }
        ++p;
        bool bad = false;
        for (int i = 0; i < extra; ++i) {
            // The offending byte is not consumed, so it is read again as a new lead byte; a
            // terminating zero here ends the outer loop.
            if ((*p & 0xC0) != 0x80) {
                bad = true;
                break;
            }
            c = (c << 6) | (*p & 0x3F);
            ++p;
        }
        // Values beyond U+10FFFF and surrogate halves have no UTF-16 form as characters, so they
        // are replaced.
        if (bad || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out.push_back(0xFFFD);
            continue;
        }
        // Above U+FFFF a surrogate pair is made: U+1F600 minus 0x10000 is 0xF600, giving 0xD83D
        // and then 0xDE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(char16_t(0xD800 + (c >> 10)));
            out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(char16_t(c));
        }
    }
}

} // namespace

CEventTranslator::CEventTranslator() = default;

// Packs a Win32 keystroke lParam: repeat count 1 in bits 0–15, scan code in 16–23, extended flag
// in 24, Alt context in 29, previous state in 30 and release in 31. Scan 0x1E on a first press
// gives 0x001E0001.
LPARAM CEventTranslator::KeyData(int scan, bool extended, bool altContext, bool wasDown, bool up)
{
    uint32_t v = 1u | (uint32_t(scan & 0xFF) << 16);
    if (extended)
        v |= 1u << 24;
    if (altContext)
        v |= 1u << 29;
    if (wasDown)
        v |= 1u << 30;
    if (up)
        v |= 1u << 31;
    return LPARAM(v); // key data is an unsigned 32-bit word; bit 31 stays a positive bit
}

// Codes outside 0–255 count as up and are never used as an index.
bool CEventTranslator::IsKeyDown(int vk) const
{
    return vk >= 0 && vk < 256 && m_Keys[vk];
}

WPARAM CEventTranslator::MouseKeyFlags() const
{
    WPARAM flags = 0;
    if (m_Keys[VK_LBUTTON])
        flags |= MK_LBUTTON;
    if (m_Keys[VK_RBUTTON])
        flags |= MK_RBUTTON;
    if (m_Keys[VK_SHIFT])
        flags |= MK_SHIFT;
    if (m_Keys[VK_CONTROL])
        flags |= MK_CONTROL;
    if (m_Keys[VK_MBUTTON])
        flags |= MK_MBUTTON;
    if (m_Keys[VK_XBUTTON1])
        flags |= MK_XBUTTON1;
    if (m_Keys[VK_XBUTTON2])
        flags |= MK_XBUTTON2;
    return flags;
}

void CEventTranslator::ReleaseAll()
{
    for (bool& k : m_Keys)
        k = false;
}

// Adds the window's position to a client point; with no id, or no window found for it, the point
// is returned unchanged.
POINT CEventTranslator::ScreenPoint(POINT client, uint32_t windowId) const
{
    int x = 0, y = 0;
    if (SDL_Window* w = windowId ? SDL_GetWindowFromID(windowId) : nullptr)
        SDL_GetWindowPosition(w, &x, &y);
    return {client.x + x, client.y + y};
}

MSG CEventTranslator::Make(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam, uint32_t time) const
{
    MSG msg;
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = time;
    msg.pt = ScreenPoint(m_Mouse, m_WindowId);
    return msg;
}

void CEventTranslator::Translate(const SDL_Event& event, HWND window, uint32_t windowId, std::vector<MSG>& out)
{
    m_WindowId = windowId;
    // An event without a window id, or a caller passing 0, always passes; otherwise only events
    // for this window do.
    auto ours = [&](uint32_t id) { return id == 0 || windowId == 0 || id == windowId; };
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (ours(event.key.windowID))
            Key(event.key, window, event.key.timestamp, out);
        break;
    case SDL_TEXTINPUT:
        if (ours(event.text.windowID))
            Text(event.text.text, window, event.text.timestamp, out);
        break;
    case SDL_MOUSEMOTION:
        if (ours(event.motion.windowID)) {
            m_Mouse = {event.motion.x, event.motion.y};
            const uint32_t t = event.motion.timestamp;
            // WM_SETCURSOR goes before WM_MOUSEMOVE, with the hit-test code in the low word and
            // the triggering message in the high word.
            out.push_back(Make(window, WM_SETCURSOR, WPARAM(window), MakeLParam(int(HTCLIENT), int(WM_MOUSEMOVE)), t));
            out.push_back(Make(window, WM_MOUSEMOVE, MouseKeyFlags(), MakeLParam(m_Mouse.x, m_Mouse.y), t));
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (ours(event.button.windowID))
            Button(event.button, window, out);
        break;
    case SDL_MOUSEWHEEL:
        if (ours(event.wheel.windowID))
            Wheel(event.wheel, window, out);
        break;
    case SDL_WINDOWEVENT:
        if (ours(event.window.windowID))
            Window(event.window, window, out);
        break;
    case SDL_QUIT:
        out.push_back(Make(window, WM_QUIT, 0, 0, event.quit.timestamp));
        break;
    default:
        break;
    }
}

void CEventTranslator::Key(const SDL_KeyboardEvent& key, HWND window, uint32_t time, std::vector<MSG>& out)
{
    // Keys the map does not know (virtual-key 0) produce no message.
    const KeyCode code = MapKey(key.keysym);
    if (code.vk == 0)
        return;
    const bool down = key.type == SDL_KEYDOWN;
    // An auto-repeat, or a key already marked down, sets the previous-state bit.
    const bool wasDown = key.repeat != 0 || m_Keys[code.vk];
    // Alt as it was before this event, needed when Alt itself is released.
    const bool altBefore = m_Keys[VK_MENU];

    // Windows keeps the generic and the sided modifier codes both.
    auto setKey = [&](int vk, bool state) { m_Keys[vk] = state; };
    setKey(code.vk, down);
    const SDL_Scancode sc = key.keysym.scancode;
    if (sc == SDL_SCANCODE_LSHIFT)
        setKey(VK_LSHIFT, down);
    else if (sc == SDL_SCANCODE_RSHIFT)
        setKey(VK_RSHIFT, down);
    else if (sc == SDL_SCANCODE_LCTRL)
        setKey(VK_LCONTROL, down);
    else if (sc == SDL_SCANCODE_RCTRL)
        setKey(VK_RCONTROL, down);
    else if (sc == SDL_SCANCODE_LALT)
        setKey(VK_LMENU, down);
    else if (sc == SDL_SCANCODE_RALT)
        setKey(VK_RMENU, down);
    // The generic code is recomputed from both sides, so releasing one Shift while the other is
    // held keeps VK_SHIFT down.
    if (code.vk == VK_SHIFT)
        setKey(VK_SHIFT, m_Keys[VK_LSHIFT] || m_Keys[VK_RSHIFT]);
    else if (code.vk == VK_CONTROL)
        setKey(VK_CONTROL, m_Keys[VK_LCONTROL] || m_Keys[VK_RCONTROL]);
    else if (code.vk == VK_MENU)
        setKey(VK_MENU, m_Keys[VK_LMENU] || m_Keys[VK_RMENU]);

    const bool ctrl = m_Keys[VK_CONTROL];
    if (down) {
        const bool alt = m_Keys[VK_MENU];
        // Alt without Ctrl (Ctrl+Alt is AltGr) and F10 make system keys.
        const bool sys = (alt && !ctrl) || code.vk == VK_F10;
        // The context bit is set only when Alt made the system key, not for F10 alone.
        const LPARAM data = KeyData(code.scan, code.extended, sys && alt, wasDown, false);
        out.push_back(Make(window, sys ? WM_SYSKEYDOWN : WM_KEYDOWN, WPARAM(code.vk), data, time));
        // Saved so characters from the text input that follows carry this key's data.
        m_LastKeyData = data;
        m_CharsFromKey = 0;

        // The control characters that Windows' TranslateMessage makes from keys; text input brings the rest.
        int ch = 0;
        switch (code.vk) {
        // Ctrl turns Backspace into DEL and Enter into a line feed; Ctrl+Tab gives no character.
        case VK_BACK: ch = ctrl ? 0x7F : 8; break;
        case VK_TAB: ch = ctrl ? 0 : 9; break;
        case VK_RETURN: ch = ctrl ? 10 : 13; break;
        case VK_ESCAPE: ch = 27; break;
        default:
            // Ctrl+letter gives control codes 1–26: Ctrl+C gives 3.
            if (ctrl && !alt && code.vk >= 'A' && code.vk <= 'Z')
                ch = code.vk - 'A' + 1;
            break;
        }
        // With Ctrl and Alt both down (AltGr), no control character is made, Escape included.
        if (ch != 0 && !(alt && ctrl)) {
            out.push_back(Make(window, sys ? WM_SYSCHAR : WM_CHAR, WPARAM(ch), data, time));
            ++m_CharsFromKey;
        }
    } else {
        // Alt counts as it was before this event, so releasing Alt itself, which cleared VK_MENU
        // above, still gives WM_SYSKEYUP, without the context bit.
        const bool sys = (altBefore && !ctrl) || code.vk == VK_F10;
        const bool altContext = sys && altBefore && code.vk != VK_MENU;
        out.push_back(Make(window, sys ? WM_SYSKEYUP : WM_KEYUP, WPARAM(code.vk),
                           KeyData(code.scan, code.extended, altContext, true, true), time));
    }
}

void CEventTranslator::Text(const char* utf8, HWND window, uint32_t time, std::vector<MSG>& out)
{
    std::vector<char16_t> units;
    AppendUtf16(utf8, units);
    // Characters typed with Alt but not Ctrl become WM_SYSCHAR, matching the key messages.
    const bool sys = m_Keys[VK_MENU] && !m_Keys[VK_CONTROL];
    for (char16_t u : units) {
        if (u < 0x20 || u == 0x7F)
            continue; // control characters come from their keys
        out.push_back(Make(window, sys ? WM_SYSCHAR : WM_CHAR, WPARAM(u), m_LastKeyData, time));
    }
}

void CEventTranslator::Button(const SDL_MouseButtonEvent& button, HWND window, std::vector<MSG>& out)
{
    const bool down = button.type == SDL_MOUSEBUTTONDOWN;
    // SDL counts clicks in a run; each even count (2, 4, …) becomes a double-click, odd counts
    // plain presses.
    const bool dbl = down && button.clicks >= 2 && button.clicks % 2 == 0;
    int vk = 0;
    uint32_t msgDown = 0, msgUp = 0, msgDbl = 0;
    WPARAM xbutton = 0;
    switch (button.button) {
    case SDL_BUTTON_LEFT: vk = VK_LBUTTON; msgDown = WM_LBUTTONDOWN; msgUp = WM_LBUTTONUP; msgDbl = WM_LBUTTONDBLCLK; break;
    case SDL_BUTTON_RIGHT: vk = VK_RBUTTON; msgDown = WM_RBUTTONDOWN; msgUp = WM_RBUTTONUP; msgDbl = WM_RBUTTONDBLCLK; break;
    case SDL_BUTTON_MIDDLE: vk = VK_MBUTTON; msgDown = WM_MBUTTONDOWN; msgUp = WM_MBUTTONUP; msgDbl = WM_MBUTTONDBLCLK; break;
    case SDL_BUTTON_X1: vk = VK_XBUTTON1; xbutton = XBUTTON1; msgDown = WM_XBUTTONDOWN; msgUp = WM_XBUTTONUP; msgDbl = WM_XBUTTONDBLCLK; break;
    case SDL_BUTTON_X2: vk = VK_XBUTTON2; xbutton = XBUTTON2; msgDown = WM_XBUTTONDOWN; msgUp = WM_XBUTTONUP; msgDbl = WM_XBUTTONDBLCLK; break;
    default: return;
    }
    // Updated before the flags are built, so wParam includes this button on press and excludes it
    // on release.
    m_Keys[vk] = down;
    m_Mouse = {button.x, button.y};
    const uint32_t message = !down ? msgUp : dbl ? msgDbl : msgDown;
    // For X buttons the high word says which one was pressed.
    const WPARAM wParam = MouseKeyFlags() | (xbutton << 16);
    out.push_back(Make(window, message, wParam, MakeLParam(button.x, button.y), button.timestamp));
}

void CEventTranslator::Wheel(const SDL_MouseWheelEvent& wheel, HWND window, std::vector<MSG>& out)
{
    // With a flipped direction SDL reports inverted values; multiplying by −1 undoes that.
    const int sign = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
    // The wheel carries screen coordinates, as on Windows.
    const POINT screen = ScreenPoint({wheel.mouseX, wheel.mouseY}, m_WindowId);
    const LPARAM where = MakeLParam(screen.x, screen.y);
    if (wheel.y != 0) {
        // One wheel step is WHEEL_DELTA (120): y = 2 gives 240, or −240 when flipped.
        const int delta = sign * wheel.y * WHEEL_DELTA;
        // The delta goes in the high word of wParam and the MK_ flags in the low word.
        out.push_back(Make(window, WM_MOUSEWHEEL, MakeWParam(unsigned(MouseKeyFlags()), unsigned(delta)), where, wheel.timestamp));
    }
    // Horizontal scrolling is sent separately, so one SDL event can yield two messages.
    if (wheel.x != 0) {
        const int delta = sign * wheel.x * WHEEL_DELTA;
        out.push_back(Make(window, WM_MOUSEHWHEEL, MakeWParam(unsigned(MouseKeyFlags()), unsigned(delta)), where, wheel.timestamp));
    }
}

void CEventTranslator::Window(const SDL_WindowEvent& event, HWND window, std::vector<MSG>& out)
{
    const uint32_t t = event.timestamp;
    SDL_Window* sdlWindow = SDL_GetWindowFromID(event.windowID);
    auto clientSize = [&]() {
        int w = 0, h = 0;
        if (sdlWindow)
            SDL_GetWindowSize(sdlWindow, &w, &h);
        return MakeLParam(w, h);
    };
    switch (event.event) {
    case SDL_WINDOWEVENT_EXPOSED:
        out.push_back(Make(window, WM_PAINT, 0, 0, t));
        break;
    case SDL_WINDOWEVENT_MOVED:
        out.push_back(Make(window, WM_MOVE, 0, MakeLParam(event.data1, event.data2), t));
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        out.push_back(Make(window, WM_SIZE, SIZE_RESTORED, MakeLParam(event.data1, event.data2), t));
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        out.push_back(Make(window, WM_SIZE, SIZE_MINIMIZED, 0, t));
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        // Maximize and restore carry no size, so the current one is read from the window; a window
        // that is not found reports 0 by 0.
        out.push_back(Make(window, WM_SIZE, SIZE_MAXIMIZED, clientSize(), t));
        break;
    case SDL_WINDOWEVENT_RESTORED:
        out.push_back(Make(window, WM_SIZE, SIZE_RESTORED, clientSize(), t));
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        out.push_back(Make(window, WM_ACTIVATEAPP, 1, 0, t));
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // Every key and button is marked up, so keys held when focus left do not stay down.
        ReleaseAll();
        out.push_back(Make(window, WM_ACTIVATEAPP, 0, 0, t));
        break;
    case SDL_WINDOWEVENT_CLOSE:
        out.push_back(Make(window, WM_CLOSE, 0, 0, t));
        break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED: {
        SDL_DisplayMode mode{};
        // Depth is reduced to 32 or 16; if the display's mode cannot be read, no message is sent.
        if (SDL_GetDesktopDisplayMode(event.data1, &mode) == 0)
            out.push_back(Make(window, WM_DISPLAYCHANGE, WPARAM(SDL_BITSPERPIXEL(mode.format) >= 24 ? 32 : 16),
                               MakeLParam(mode.w, mode.h), t));
        break;
    }
    default:
        break;
    }
}

} // namespace qz::platform
