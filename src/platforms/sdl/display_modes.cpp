/*
 * Reports the first display's modes and the desktop mode through SDL, unless tests installed their
 * own. The test overrides live in two optionals that EnumDisplayModes and GetDesktopMode check
 * before touching SDL. Both give an empty list or false while SDL video is not initialised.
 */
#include "platforms/sdl/display_modes.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <optional>

namespace qz::platform {
namespace {

std::optional<std::vector<DisplayMode>> g_TestModes;
std::optional<DisplayMode> g_TestDesktop;

bool VideoReady()
{
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

} // namespace

std::vector<DisplayMode> EnumDisplayModes()
{
    if (g_TestModes)
        return *g_TestModes;
    std::vector<DisplayMode> modes;
    if (!VideoReady())
        return modes;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m{};
        if (SDL_GetDisplayMode(0, i, &m) != 0)
            continue;
        // Modes that differ only in refresh rate, or in a format of the same depth class, collapse
        // into one entry; any format of 24 bits or more counts as 32-bit.
        DisplayMode mode{m.w, m.h, SDL_BITSPERPIXEL(m.format) >= 24};
        if (std::find(modes.begin(), modes.end(), mode) == modes.end())
            modes.push_back(mode);
    }
    return modes;
}

bool GetDesktopMode(DisplayMode& mode)
{
    if (g_TestDesktop) {
        mode = *g_TestDesktop;
        return true;
    }
    SDL_DisplayMode m{};
    if (!VideoReady() || SDL_GetDesktopDisplayMode(0, &m) != 0)
        return false;
    mode = {m.w, m.h, SDL_BITSPERPIXEL(m.format) >= 24};
    return true;
}

void SetDisplayModesForTest(const std::vector<DisplayMode>& modes, const DisplayMode* desktop)
{
    g_TestModes = modes;
    // Without a desktop argument, any earlier test desktop stays in place.
    if (desktop)
        g_TestDesktop = *desktop;
}

bool HasDisplayModesForTest()
{
    return g_TestModes.has_value();
}

void ClearDisplayModesForTest()
{
    g_TestModes.reset();
    g_TestDesktop.reset();
}

} // namespace qz::platform
