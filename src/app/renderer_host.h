#pragma once
#include <cstdint>

#include "graphics/renderer.h"

namespace qz::core {

class CApplication;

// What the renderer asks of the application and its window: the shell's window and client size,
// screen-mode changes, and the viewport the widget manager maps input through.
class CRendererHost : public graphics::IRendererHost {
public:
    explicit CRendererHost(CApplication& app) : m_App(app) {}
    void* GetWindowHandle() override;
    void GetClientSize(uint32_t& width, uint32_t& height) override;
    void ChangeScreenMode(bool fullscreen, bool is32bpp, uint32_t width, uint32_t height) override;
    void SetViewport(const misc::Rect<float>& active, const misc::Vector<float>& scale) override;

private:
    CApplication& m_App;
};

} // namespace qz::core
