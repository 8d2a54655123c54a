/*
 * Tests how the standalone shell turns SDL events into Windows-style messages. It checks the exact
 * wParam and lParam of mouse, wheel, key, text and window messages, key-state tracking, keyboard
 * layouts, posted messages and registered message ids. The fixture opens a 640 by 480 window and
 * remembers its SDL id. Push puts one event on SDL's queue and drains every message the shell
 * makes from it, so each step sees only its own messages. Modifier and button state carries from
 * step to step in the main table, so its steps must keep their order.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "misc/messages.h"
#include "platforms/sdl/standalone_application_windows.h"

namespace {

using namespace qz::platform;
using qz::core::CStandaloneApplicationWindows;

// One message that a step must produce; the loop compares only the low 32 bits of lParam.
struct Expected {
    uint32_t message;
    WPARAM wParam;
    LPARAM lParam;
};

class ShellMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        shell = std::make_unique<CStandaloneApplicationWindows>(true);
        ASSERT_TRUE(shell->Init());
        ASSERT_TRUE(shell->CreateMainWindow(false, true, 640, 480));
        id = SDL_GetWindowID(static_cast<SDL_Window*>(shell->GetNativeWindow()));
        // Drains what window creation queued, so the first step starts from an empty queue.
        Drain();
    }
    void TearDown() override { shell.reset(); }

    // Pulls messages until PeekMessage reports none left, keeping their order.
    std::vector<MSG> Drain()
    {
        std::vector<MSG> out;
        MSG msg;
        while (shell->PeekMessage(msg))
            out.push_back(msg);
        return out;
    }

    std::vector<MSG> Push(SDL_Event e)
    {
        // A failed push counts as a test failure, but the drain still runs and returns whatever is
        // queued.
        EXPECT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        return Drain();
    }

    // Builds a key event for this window. repeat marks an auto-repeat and mod carries modifier
    // flags such as num lock; every other field stays zero from the value-initialisation.
    SDL_Event Key(bool down, SDL_Scancode sc, SDL_Keycode sym, int repeat = 0, uint16_t mod = 0)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = id;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = uint8_t(repeat);
        e.key.keysym.scancode = sc;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        return e;
    }
    SDL_Event Text(const char* utf8)
    {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = id;
        // snprintf copies the UTF-8 text into SDL's fixed-size buffer, cutting it if it is too
        // long and always ending it with a NUL.
        std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
        return e;
    }
    SDL_Event Button(bool down, uint8_t button, int x, int y, int clicks = 1)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = id;
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = uint8_t(clicks);
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    SDL_Event Motion(int x, int y)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = id;
        e.motion.x = x;
        e.motion.y = y;
        return e;
    }
    // Sets the whole-notch and precise amounts to the same value; flipped marks a wheel whose
    // direction is reversed.
    SDL_Event Wheel(int dy, int mx, int my, bool flipped = false)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = id;
        e.wheel.y = dy;
        e.wheel.preciseY = float(dy);
        e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
        e.wheel.mouseX = mx;
        e.wheel.mouseY = my;
        return e;
    }
    // data1 and data2 carry the new position for a move or the new size for a resize.
    SDL_Event Window(SDL_WindowEventID what, int d1 = 0, int d2 = 0)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = id;
        e.window.event = uint8_t(what);
        e.window.data1 = d1;
        e.window.data2 = d2;
        return e;
    }

    std::unique_ptr<CStandaloneApplicationWindows> shell;
    uint32_t id = 0;
};

// Turns a 32-bit key-message value into LPARAM. The loop compares only the low 32 bits, so values
// with bit 31 set match whatever the width or sign of LPARAM.
constexpr LPARAM KD(uint32_t v)
{
    return LPARAM(v);
}

// Mouse lParams hold x in the low word and y in the high word. Motion(10, 20) gives 0x0014000A,
// and Motion(-5, -3) gives 0xFFFDFFFB in 16-bit two's complement. Each move is preceded by a
// WM_SETCURSOR carrying the window, 1 and WM_MOUSEMOVE. Button wParams hold the buttons and
// modifiers as they are after the event, so a release lacks its own button. A click count of 2 is
// a double click and 3 is a plain press. Wheel wParams put 120 per notch in the high word, negated
// for a backward or flipped wheel.
TEST_F(ShellMessages, EventsBecomeWindowsMessagesWithExactParameters)
{
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(static_cast<SDL_Window*>(shell->GetNativeWindow()), &wx, &wy);
    // Wheel messages carry the pointer in screen coordinates: the window's position plus the
    // event's 30, 40.
    const LPARAM wheelAt = MakeLParam(wx + 30, wy + 40);

    // Each step names its case for failure output, the event to push and every message expected,
    // in order; an empty list means nothing may come out. Held keys carry over: shift gives
    // MK_SHIFT to the clicks that follow it. While right ctrl is down, C yields WM_CHAR 3, moves
    // and wheels gain MK_CONTROL, and alt's keys stay plain. Once ctrl is released, alt makes keys
    // WM_SYSKEYDOWN and text WM_SYSCHAR.
    struct Step {
        const char* what;
        SDL_Event event;
        std::vector<Expected> expected;
    };
    // Key lParams follow the Win32 layout: repeat count 1 in the low word, scan code in bits 16 to
    // 23, bit 24 for an extended key such as keypad enter or page up, bit 29 with alt held, bit 30
    // when the key was already down and bit 31 on release. So shift's release reads 0xC02A0001.
    // Text becomes WM_CHAR with the lParam of the last key down, even after that key's release. A
    // character beyond 16 bits comes as two surrogate WM_CHARs, and a control character typed as
    // text gives nothing, because its key already sent the WM_CHAR.
    const std::vector<Step> steps = {
        {"move", Motion(10, 20),
         {{WM_SETCURSOR, WPARAM(shell->GetHWND()), MakeLParam(1, int(WM_MOUSEMOVE))}, {WM_MOUSEMOVE, 0, 0x0014000A}}},
        {"move left of the window", Motion(-5, -3),
         {{WM_SETCURSOR, WPARAM(shell->GetHWND()), MakeLParam(1, int(WM_MOUSEMOVE))},
          {WM_MOUSEMOVE, 0, LPARAM(int32_t(0xFFFDFFFBu))}}},
        {"left down", Button(true, SDL_BUTTON_LEFT, 10, 20), {{WM_LBUTTONDOWN, MK_LBUTTON, 0x0014000A}}},
        {"shift down", Key(true, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT), {{WM_KEYDOWN, WPARAM(VK_SHIFT), KD(0x002A0001)}}},
        {"left up with shift", Button(false, SDL_BUTTON_LEFT, 11, 21), {{WM_LBUTTONUP, MK_SHIFT, 0x0015000B}}},
        {"double click with shift", Button(true, SDL_BUTTON_LEFT, 11, 21, 2),
         {{WM_LBUTTONDBLCLK, MK_LBUTTON | MK_SHIFT, 0x0015000B}}},
        {"left up", Button(false, SDL_BUTTON_LEFT, 11, 21, 2), {{WM_LBUTTONUP, MK_SHIFT, 0x0015000B}}},
        {"third click is a press", Button(true, SDL_BUTTON_LEFT, 11, 21, 3),
         {{WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, 0x0015000B}}},
        {"left up again", Button(false, SDL_BUTTON_LEFT, 11, 21, 3), {{WM_LBUTTONUP, MK_SHIFT, 0x0015000B}}},
        {"shift up", Key(false, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT), {{WM_KEYUP, WPARAM(VK_SHIFT), KD(0xC02A0001)}}},
        {"right down", Button(true, SDL_BUTTON_RIGHT, 1, 2), {{WM_RBUTTONDOWN, MK_RBUTTON, 0x00020001}}},
        {"middle down", Button(true, SDL_BUTTON_MIDDLE, 1, 2), {{WM_MBUTTONDOWN, MK_RBUTTON | MK_MBUTTON, 0x00020001}}},
        {"right up", Button(false, SDL_BUTTON_RIGHT, 1, 2), {{WM_RBUTTONUP, MK_MBUTTON, 0x00020001}}},
        {"middle up", Button(false, SDL_BUTTON_MIDDLE, 1, 2), {{WM_MBUTTONUP, 0, 0x00020001}}},
        {"x button", Button(true, SDL_BUTTON_X1, 3, 4), {{WM_XBUTTONDOWN, MK_XBUTTON1 | (XBUTTON1 << 16), 0x00040003}}},
        {"x button up", Button(false, SDL_BUTTON_X1, 3, 4), {{WM_XBUTTONUP, XBUTTON1 << 16, 0x00040003}}},
        {"wheel away", Wheel(1, 30, 40), {{WM_MOUSEWHEEL, MakeWParam(0, 120), wheelAt}}},
        {"wheel two notches back", Wheel(-2, 30, 40), {{WM_MOUSEWHEEL, MakeWParam(0, unsigned(-240)), wheelAt}}},
        {"flipped wheel", Wheel(1, 30, 40, true), {{WM_MOUSEWHEEL, MakeWParam(0, unsigned(-120)), wheelAt}}},
        {"A down", Key(true, SDL_SCANCODE_A, SDLK_a), {{WM_KEYDOWN, 'A', KD(0x001E0001)}}},
        {"A repeats", Key(true, SDL_SCANCODE_A, SDLK_a, 1), {{WM_KEYDOWN, 'A', KD(0x401E0001)}}},
        {"its text", Text("a"), {{WM_CHAR, 'a', KD(0x401E0001)}}},
        {"A up", Key(false, SDL_SCANCODE_A, SDLK_a), {{WM_KEYUP, 'A', KD(0xC01E0001)}}},
        {"accented text", Text("\xC3\xA9"), {{WM_CHAR, 0xE9, KD(0x401E0001)}}},
        {"text beyond 16 bits", Text("\xF0\x9F\x98\x80"), {{WM_CHAR, 0xD83D, KD(0x401E0001)}, {WM_CHAR, 0xDE00, KD(0x401E0001)}}},
        {"backspace", Key(true, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE),
         {{WM_KEYDOWN, VK_BACK, KD(0x000E0001)}, {WM_CHAR, 8, KD(0x000E0001)}}},
        {"tab", Key(true, SDL_SCANCODE_TAB, SDLK_TAB), {{WM_KEYDOWN, VK_TAB, KD(0x000F0001)}, {WM_CHAR, 9, KD(0x000F0001)}}},
        {"enter", Key(true, SDL_SCANCODE_RETURN, SDLK_RETURN),
         {{WM_KEYDOWN, VK_RETURN, KD(0x001C0001)}, {WM_CHAR, 13, KD(0x001C0001)}}},
        {"enter up", Key(false, SDL_SCANCODE_RETURN, SDLK_RETURN), {{WM_KEYUP, VK_RETURN, KD(0xC01C0001)}}},
        {"keypad enter is extended", Key(true, SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER),
         {{WM_KEYDOWN, VK_RETURN, KD(0x011C0001)}, {WM_CHAR, 13, KD(0x011C0001)}}},
        {"escape", Key(true, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE),
         {{WM_KEYDOWN, VK_ESCAPE, KD(0x00010001)}, {WM_CHAR, 27, KD(0x00010001)}}},
        {"control characters of text are the keys' business", Text("\r"), {}},
        {"page up", Key(true, SDL_SCANCODE_PAGEUP, SDLK_PAGEUP), {{WM_KEYDOWN, VK_PRIOR, KD(0x01490001)}}},
        {"page down", Key(true, SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN), {{WM_KEYDOWN, VK_NEXT, KD(0x01510001)}}},
        {"F9", Key(true, SDL_SCANCODE_F9, SDLK_F9), {{WM_KEYDOWN, VK_F9, KD(0x00430001)}}},
        {"F10 is a system key", Key(true, SDL_SCANCODE_F10, SDLK_F10), {{WM_SYSKEYDOWN, VK_F10, KD(0x00440001)}}},
        {"F10 up", Key(false, SDL_SCANCODE_F10, SDLK_F10), {{WM_SYSKEYUP, VK_F10, KD(0xC0440001)}}},
        {"keypad 5 without num lock", Key(true, SDL_SCANCODE_KP_5, SDLK_KP_5), {{WM_KEYDOWN, VK_CLEAR, KD(0x004C0001)}}},
        {"keypad 5 with num lock", Key(true, SDL_SCANCODE_KP_5, SDLK_KP_5, 0, KMOD_NUM),
         {{WM_KEYDOWN, VK_NUMPAD0 + 5, KD(0x004C0001)}}},
        {"right ctrl", Key(true, SDL_SCANCODE_RCTRL, SDLK_RCTRL), {{WM_KEYDOWN, VK_CONTROL, KD(0x011D0001)}}},
        {"ctrl+C", Key(true, SDL_SCANCODE_C, SDLK_c), {{WM_KEYDOWN, 'C', KD(0x002E0001)}, {WM_CHAR, 3, KD(0x002E0001)}}},
        {"ctrl+backspace", Key(true, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 1),
         {{WM_KEYDOWN, VK_BACK, KD(0x400E0001)}, {WM_CHAR, 0x7F, KD(0x400E0001)}}},
        {"move with ctrl", Motion(7, 8),
         {{WM_SETCURSOR, WPARAM(shell->GetHWND()), MakeLParam(1, int(WM_MOUSEMOVE))}, {WM_MOUSEMOVE, MK_CONTROL, 0x00080007}}},
        {"wheel with ctrl", Wheel(1, 30, 40), {{WM_MOUSEWHEEL, MakeWParam(unsigned(MK_CONTROL), 120), wheelAt}}},
        {"alt with ctrl", Key(true, SDL_SCANCODE_LALT, SDLK_LALT), {{WM_KEYDOWN, VK_MENU, KD(0x00380001)}}},
        {"ctrl+alt+P is a plain key", Key(true, SDL_SCANCODE_P, SDLK_p), {{WM_KEYDOWN, 'P', KD(0x00190001)}}},
        {"right ctrl up", Key(false, SDL_SCANCODE_RCTRL, SDLK_RCTRL), {{WM_SYSKEYUP, VK_CONTROL, KD(0xE11D0001)}}},
        {"alt+X", Key(true, SDL_SCANCODE_X, SDLK_x), {{WM_SYSKEYDOWN, 'X', KD(0x202D0001)}}},
        {"alt text", Text("x"), {{WM_SYSCHAR, 'x', KD(0x202D0001)}}},
        {"alt up", Key(false, SDL_SCANCODE_LALT, SDLK_LALT), {{WM_SYSKEYUP, VK_MENU, KD(0xC0380001)}}},
        {"minimise", Window(SDL_WINDOWEVENT_MINIMIZED), {{WM_SIZE, SIZE_MINIMIZED, 0}}},
        {"moved", Window(SDL_WINDOWEVENT_MOVED, 100, -20), {{WM_MOVE, 0, MakeLParam(100, -20)}}},
        {"resized", Window(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600), {{WM_SIZE, SIZE_RESTORED, MakeLParam(800, 600)}}},
        {"focus lost", Window(SDL_WINDOWEVENT_FOCUS_LOST), {{WM_ACTIVATEAPP, 0, 0}}},
        {"focus back", Window(SDL_WINDOWEVENT_FOCUS_GAINED), {{WM_ACTIVATEAPP, 1, 0}}},
        {"exposed", Window(SDL_WINDOWEVENT_EXPOSED), {{WM_PAINT, 0, 0}}},
        {"close", Window(SDL_WINDOWEVENT_CLOSE), {{WM_CLOSE, 0, 0}}},
    };
    // The count check is an ASSERT, so a step that yields the wrong number of messages ends the
    // test before later steps run on the state it left.
    for (const Step& step : steps) {
        const std::vector<MSG> got = Push(step.event);
        ASSERT_EQ(got.size(), step.expected.size()) << step.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].hwnd, shell->GetHWND()) << step.what;
            EXPECT_EQ(got[i].message, step.expected[i].message) << step.what << " #" << i;
            EXPECT_EQ(got[i].wParam, step.expected[i].wParam) << step.what << " #" << i;
            EXPECT_EQ(uint32_t(got[i].lParam), uint32_t(step.expected[i].lParam)) << step.what << " #" << i;
        }
    }

    // SDL_QUIT, pushed after the table, becomes a single WM_QUIT.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    const std::vector<MSG> got = Push(quit);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, WM_QUIT);
}

TEST_F(ShellMessages, KeyStateFollowsTheEventsAndFocusLossReleasesIt)
{
    Push(Key(true, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT));
    Push(Key(true, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT));
    // With both shifts down, VK_SHIFT and VK_LSHIFT both report down; VK_SHIFT stays down while
    // either shift is held.
    EXPECT_TRUE(shell->IsKeyDown(VK_SHIFT));
    EXPECT_TRUE(shell->IsKeyDown(VK_LSHIFT));
    Push(Key(false, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT));
    EXPECT_TRUE(shell->IsKeyDown(VK_SHIFT)) << "the right shift is still held";
    EXPECT_FALSE(shell->IsKeyDown(VK_LSHIFT));
    Push(Button(true, SDL_BUTTON_LEFT, 0, 0));
    EXPECT_TRUE(shell->IsKeyDown(VK_LBUTTON));
    // Losing focus clears the shift keys and the left button from the tracked state.
    Push(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_FALSE(shell->IsKeyDown(VK_SHIFT));
    EXPECT_FALSE(shell->IsKeyDown(VK_LBUTTON));
}

TEST_F(ShellMessages, LayoutLettersFollowTheSymbolAndKeepTheScanCode)
{
    // An AZERTY 'A' sits where QWERTY has 'Q'.
    const std::vector<MSG> got = Push(Key(true, SDL_SCANCODE_Q, SDLK_a));
    ASSERT_EQ(got.size(), 1u);
    // The virtual key comes from the symbol, 'A', while lParam keeps the physical scan code 0x10
    // of the Q position in bits 16 to 23.
    EXPECT_EQ(got[0].wParam, WPARAM('A'));
    EXPECT_EQ(uint32_t(got[0].lParam), 0x00100001u);
}

TEST_F(ShellMessages, PostedMessagesComeBeforeNewEventsAndOtherWindowsAreIgnored)
{
    // The message is posted before the two SDL events are pushed, and it comes out first.
    shell->PostMessage(shell->GetHWND(), 0xC123, 5, 6);
    SDL_Event other = Motion(1, 1);
    // No window of the shell has this id, so its motion yields nothing.
    other.motion.windowID = id + 1000;
    SDL_PushEvent(&other);
    SDL_Event ours = Motion(2, 2);
    SDL_PushEvent(&ours);
    const std::vector<MSG> got = Drain();
    // Three messages come out: the posted one, then the WM_SETCURSOR and WM_MOUSEMOVE from this
    // window's motion at 2, 2.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].message, 0xC123u);
    EXPECT_EQ(got[0].wParam, 5u);
    EXPECT_EQ(got[2].message, WM_MOUSEMOVE);
    EXPECT_EQ(got[2].lParam, MakeLParam(2, 2));
}

TEST(RegisteredMessages, SameNameSameIdFromC000)
{
    const uint32_t a = qz::core::RegisterWindowMessage("NotifyTestA");
    const uint32_t b = qz::core::RegisterWindowMessage("NotifyTestB");
    // Registered ids start at 0xC000, differ between names and come back the same for a repeated
    // name.
    EXPECT_GE(a, 0xC000u);
    EXPECT_NE(a, b);
    EXPECT_EQ(qz::core::RegisterWindowMessage("NotifyTestA"), a);
}

} // namespace

#include "diag/message.h"

namespace {

TEST(ShellMessageBoxes, WithoutADisplayTheTextOnlyReachesTheLog)
{
    // The dummy video driver stands for a machine without a display: nothing may block.
    CStandaloneApplicationWindows shell(false);
    // ShowA and ShowW both return 0 straight away when there is no display.
    EXPECT_EQ(qz::diag::message::ShowA("Error", "no display here"), 0);
    EXPECT_EQ(qz::diag::message::ShowW(u"Warning", u"still none"), 0);
}

} // namespace
