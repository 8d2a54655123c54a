#pragma once
#include <SDL2/SDL_keyboard.h>

namespace qz::platform {

struct KeyCode {
    int vk = 0;          // virtual-key code, 0 for keys Windows has no code for
    int scan = 0;        // PC (set 1) scan code, the lParam bits 16..23
    bool extended = false; // lParam bit 24: the right-hand Ctrl/Alt, the navigation block, keypad Enter and /
};

// The Windows key of a physical SDL key. Letters and digits follow the keyboard layout (the
// key's symbol); every other key goes by its position. Keypad digits give VK_NUMPAD0..9 with
// Num Lock on and the navigation codes with it off, as on Windows.
KeyCode MapKey(const SDL_Keysym& key);

} // namespace qz::platform
