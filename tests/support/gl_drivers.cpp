// Built into every drawing test (*_gl_test) but the end-to-end ones, which draw in the game's
// process: the OpenGL driver stays mapped until the process ends. Tests end SDL's video (a shell
// going away does), which unloads the driver; the leak check at exit could then name nothing of
// what the driver keeps ("<unknown module>"), and tests/lsan.supp could not match it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platforms/gl/gl_test_window.h"
#include "platforms/os/loaded_libraries.h"

// SDL and the drivers also load libraries for a moment (D-Bus while video starts) and unload them
// before any test could keep them: in a drawing test no library is ever unloaded. This definition
// comes before the C library's for every library of the process.
extern "C" int dlclose(void*)
{
    return 0;
}

namespace {

class KeepOpenGLDriversMapped : public ::testing::Environment {
public:
    // A context of its own loads the whole driver once; every library loaded then stays.
    void SetUp() override
    {
        if (!std::getenv("DISPLAY") || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return;
        if (SDL_Window* window = SDL_CreateWindow("qz driver load", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                                  16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN)) {
            if (SDL_GLContext context = SDL_GL_CreateContext(window)) {
                qz::os::KeepLoadedUntilExit(".so");
                SDL_GL_DeleteContext(context);
            }
            SDL_DestroyWindow(window);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // The driver's threads end with the tests, not during the leak check.
    void TearDown() override { qz::testing::EndVideoKeepingDrivers(); }
};

const ::testing::Environment* const g_KeepDrivers = ::testing::AddGlobalTestEnvironment(new KeepOpenGLDriversMapped);

} // namespace
