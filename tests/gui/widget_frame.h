#pragma once
// Draws a widget tree on a GL renderer window and reads the frame back.
#include <cstdint>
#include <vector>

#include "../graphics/gl_renderer_window.h"
#include "gui/base_widget.h"
#include "misc/color.h"

namespace qz::testing {

struct WidgetFrame {
    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
    // Opaque: the back buffer's alpha says nothing here.
    uint32_t At(int x, int y) const { return pixels[size_t(y) * width + size_t(x)] | 0xFF000000u; }
};

// The tree drawn on a black frame.
inline WidgetFrame DrawTree(GLRendererWindow& window, gui::CBaseWidget& root)
{
    graphics::CRenderer& renderer = window.Renderer();
    EXPECT_TRUE(renderer.BeginScene());
    renderer.Clear(graphics::Color(0xFF000000u));
    root.Draw(&renderer);
    WidgetFrame f;
    f.pixels = window.ReadFrame(f.width, f.height);
    renderer.EndScene();
    return f;
}

} // namespace qz::testing
