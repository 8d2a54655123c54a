#pragma once
// A hidden SDL window with OpenGL for drawing tests (the application's shell makes the real one).
#include <SDL.h>

#include "platforms/os/loaded_libraries.h"

namespace qz::testing {

class HiddenGLWindow {
public:
    HiddenGLWindow(int width, int height)
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return;
        m_Started = true;
        m_Window = SDL_CreateWindow("qz drawing test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                    SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    }
    // SDL's video stays up for the rest of the process: the drivers stay loaded, so that the leak
    // report can name (and its suppressions match) what the drivers keep.
    ~HiddenGLWindow()
    {
        if (m_Window)
            SDL_DestroyWindow(m_Window);
    }
    SDL_Window* Get() const { return m_Window; }
    const char* Error() const { return SDL_GetError(); }

private:
    bool m_Started = false;
    SDL_Window* m_Window = nullptr;
};

// For the end of a drawing test program: ends SDL (closing the display joins the OpenGL driver's
// threads, which a leak check at exit would otherwise have to stop while they may still move)
// and keeps every library mapped, so that the leak report can still name what the drivers keep.
inline void EndVideoKeepingDrivers()
{
    os::KeepLoadedUntilExit(".so");
    SDL_Quit();
}

} // namespace qz::testing
