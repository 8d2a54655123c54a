#include "platforms/os/message_box.h"

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace qz::os {

namespace {
std::atomic<MessageBoxHook> g_Hook{nullptr};

bool EnvSet(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v;
}
} // namespace

void SetMessageBoxHook(MessageBoxHook hook)
{
    g_Hook.store(hook);
}

bool DisplayAvailable()
{
    if (const char* driver = std::getenv("SDL_VIDEODRIVER")) {
        if (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0) return false;
    }
    return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY");
}

int ShowMessageBox(const char* caption, const char* text)
{
    if (MessageBoxHook hook = g_Hook.load()) return hook(caption ? caption : "", text ? text : "");
    if (!DisplayAvailable()) return 0;
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption ? caption : "", text ? text : "",
                                    nullptr) == 0
               ? 1
               : 0;
}

} // namespace qz::os
