#include "platforms/sdl/clipboard.h"

#include <SDL.h>

#include "misc/string_conversion.h"

namespace qz::misc {

// SDL keeps the clipboard as UTF-8; the framework's text is UTF-16.
bool ReadWindowsClipboardAsText(std::u16string& text)
{
    text.clear();
    if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_HasClipboardText())
        return false;
    char* utf8 = SDL_GetClipboardText();
    if (!utf8)
        return false;
    text = Utf8ToWide(utf8);
    SDL_free(utf8);
    return true;
}

bool WriteWindowsClipboardAsText(const std::u16string& text)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return false;
    return SDL_SetClipboardText(WideToUtf8(text).c_str()) == 0;
}

} // namespace qz::misc
