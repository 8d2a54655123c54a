// Every drawing test keeps the OpenGL driver mapped to the end of the process (tests/support/
// gl_drivers.cpp), even after a test ends SDL's video, which unloads the driver: the leak check at
// exit can then name the blocks the driver keeps, and tests/lsan.supp match them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <fstream>
#include <set>
#include <string>

namespace {

// The Mesa driver libraries now mapped into the process.
std::set<std::string> MappedDrivers()
{
    std::set<std::string> found;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        const size_t path = line.find('/');
        if (path != std::string::npos &&
            (line.find("_dri.so", path) != std::string::npos || line.find("libgallium", path) != std::string::npos))
            found.insert(line.substr(path));
    }
    return found;
}

TEST(OpenGLDriver, StaysMappedAfterVideoEnds)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window =
        SDL_CreateWindow("qz driver test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    ASSERT_NE(context, nullptr) << SDL_GetError();
    const std::set<std::string> drivers = MappedDrivers();
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (drivers.empty())
        GTEST_SKIP() << "no Mesa driver library to look for";
    const std::set<std::string> after = MappedDrivers();
    for (const std::string& driver : drivers)
        EXPECT_TRUE(after.count(driver)) << driver << " was unloaded";
}

} // namespace
