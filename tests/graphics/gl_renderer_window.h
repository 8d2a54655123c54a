#pragma once
// A hidden window with a renderer on the OpenGL device, for drawing tests that read the frame back.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/direct3d.h"
#include "graphics/renderer.h"
#include "platforms/gl/device.h"
#include "platforms/gl/gl_test_window.h"

namespace qz::testing {

// The window is its own renderer host, with a client size that never changes; the renderer draws
// in window pixels (design size = window size).
class GLRendererWindow : public graphics::IRendererHost {
public:
    GLRendererWindow(int width, int height) : m_Window(width, height), m_Width(width), m_Height(height) {}
    ~GLRendererWindow() override
    {
        if (m_Renderer)
            m_Renderer->ReleaseDeviceResources(false);
        m_Renderer.reset();
    }

    ::testing::AssertionResult Open()
    {
        if (!m_Window.Get())
            return ::testing::AssertionFailure() << "no window: " << m_Window.Error();
        graphics::CDirect3D::Instance()->SetSystemFactory(&device::CreateOpenGLSystem);
        m_Renderer = std::make_unique<graphics::CRenderer>();
        m_Renderer->SetHost(this);
        m_Renderer->SetSourceResolution(m_Width, m_Height);
        if (!m_Renderer->InitWindow(false, true, uint32_t(m_Width), uint32_t(m_Height)))
            return ::testing::AssertionFailure() << "the renderer did not start";
        return ::testing::AssertionSuccess();
    }

    graphics::CRenderer& Renderer() { return *m_Renderer; }

    // The whole frame as window pixels (row 0 at the top), and its size.
    std::vector<uint32_t> ReadFrame(uint32_t& width, uint32_t& height)
    {
        uint32_t* pixels = nullptr;
        width = height = 0;
        EXPECT_TRUE(m_Renderer->ReadBackBuffer(misc::Rect<float>(), pixels, width, height));
        std::vector<uint32_t> out(pixels, pixels + size_t(width) * height);
        delete[] pixels;
        return out;
    }

    void* GetWindowHandle() override { return m_Window.Get(); }
    void GetClientSize(uint32_t& width, uint32_t& height) override
    {
        width = uint32_t(m_Width);
        height = uint32_t(m_Height);
    }
    void ChangeScreenMode(bool, bool, uint32_t, uint32_t) override {}
    void SetViewport(const misc::Rect<float>&, const misc::Vector<float>&) override {}

private:
    HiddenGLWindow m_Window;
    int m_Width, m_Height;
    std::unique_ptr<graphics::CRenderer> m_Renderer;
};

// A 30 x 30 nine-slice test picture: corners red, edges green, centre blue (thirds of 10 pixels).
inline std::vector<uint32_t> BoxPicture()
{
    std::vector<uint32_t> p(30 * 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            const bool edgeX = x < 10 || x >= 20, edgeY = y < 10 || y >= 20;
            p[size_t(y) * 30 + x] = edgeX && edgeY ? 0xFFFF0000u : (edgeX || edgeY) ? 0xFF00FF00u : 0xFF0000FFu;
        }
    return p;
}

} // namespace qz::testing
