/*
 * Implements the system object on SDL. It starts SDL video on first need and reports the modes of
 * display 0, for adapter 0 and X8R8G8B8 only. It makes a device by creating an OpenGL 3.3 core
 * context on the caller's window and handing it to a CGLDevice, whose Init finishes the setup.
 */
#include "platforms/gl/gl_system.h"

#include <SDL.h>

#include "diag/log.h"
#include "platforms/gl/gl_device.h"

namespace qz::device {

CGLSystem::~CGLSystem()
{
    // SDL video is shut down only if this object started it.
    if (m_VideoStarted)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool CGLSystem::StartVideo()
{
    // Repeated calls do nothing once video is up; a failed start is tried again on the next call.
    if (!m_VideoStarted && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
        m_VideoStarted = true;
    return m_VideoStarted;
}

uint32_t CGLSystem::GetAdapterModeCount(uint32_t adapter, Format format)
{
    if (adapter != 0 || format != FmtX8R8G8B8 || !StartVideo())
        return 0;
    int n = SDL_GetNumDisplayModes(0);
    // A negative count from SDL is an error and reports no modes.
    return n > 0 ? uint32_t(n) : 0;
}

Result CGLSystem::EnumAdapterModes(uint32_t adapter, Format format, uint32_t index, DisplayMode* out)
{
    SDL_DisplayMode mode{};
    if (!out || adapter != 0 || format != FmtX8R8G8B8 || !StartVideo() ||
        SDL_GetDisplayMode(0, int(index), &mode) != 0)
        return ErrInvalidCall;
    *out = DisplayMode{uint32_t(mode.w), uint32_t(mode.h), uint32_t(mode.refresh_rate), FmtX8R8G8B8};
    return Ok;
}

Result CGLSystem::CreateDevice(uint32_t adapter, void* window, uint32_t, PresentParameters* params, IDevice** out)
{
    // The window argument wins; params->DeviceWindow is used only when it is null.
    auto* sdlWindow = static_cast<SDL_Window*>(window ? window : params ? params->DeviceWindow : nullptr);
    if (!out || !params || adapter != 0 || !sdlWindow)
        return ErrInvalidCall;
    // These attributes apply to the next context made, so they must come before
    // SDL_GL_CreateContext.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GLContext context = SDL_GL_CreateContext(sdlWindow);
    if (!context) {
        Log(diag::LogError, "OpenGL 3.3 context cannot be made: %s", SDL_GetError());
        return ErrNotAvailable;
    }
    SDL_GL_MakeCurrent(sdlWindow, context);
    auto* device = new CGLDevice(sdlWindow, context);
    // Init works on a copy, so params is written back only when the device is made.
    PresentParameters p = *params;
    p.DeviceWindow = sdlWindow;
    std::string error;
    if (!device->Init(p, error)) {
        Log(diag::LogError, "OpenGL device cannot be made: %s", error.c_str());
        // On failure the half-made device is released, and neither params nor out is touched.
        device->Release();
        return ErrNotAvailable;
    }
    *params = p;
    *out = device;
    return Ok;
}

std::unique_ptr<ISystem> CreateOpenGLSystem()
{
    return std::make_unique<CGLSystem>();
}

} // namespace qz::device
