// A renderer host for the benchmarks' own SDL windows of a fixed size: the window it hands out and
// its size, nothing more (no screen modes, no viewport).
#pragma once

#include <SDL.h>

#include <cstdint>

#include "graphics/renderer.h"

namespace qz::bench {

class WindowHost : public qz::graphics::IRendererHost {
public:
    WindowHost(SDL_Window* window, uint32_t width, uint32_t height) : m_Window(window), m_Width(width), m_Height(height) {}
    void* GetWindowHandle() override { return m_Window; }
    void GetClientSize(uint32_t& width, uint32_t& height) override
    {
        width = m_Width;
        height = m_Height;
    }
    void ChangeScreenMode(bool, bool, uint32_t, uint32_t) override {}
    void SetViewport(const qz::misc::Rect<float>&, const qz::misc::Vector<float>&) override {}

private:
    SDL_Window* m_Window;
    uint32_t m_Width, m_Height;
};

} // namespace qz::bench
