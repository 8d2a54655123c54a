// The sprite scene of a peer engine's test (a Lua loop calling its draw function N times a frame)
// through CRenderer::RenderTexture, printed the way the peer prints it, so that the two can run
// turn about on one machine (bench/peer_compare.sh). N comes from the environment (20,000 unless
// set): N 8 x 8 sprites of one all-white texture at ((i*37) % 1016, (i*91) % 760) for i = 1..N,
// in a 1024 x 768 window, vsync off, for five seconds. The peer's scene, given the same last line
// (bench/peer_compare.sh copies it so), prints its processor time per frame too.
#include <SDL.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "graphics/direct3d.h"
#include "graphics/renderer.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "graphics/texture_manager.h"
#include "window_host.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;

} // namespace

int main()
{
    using namespace qz;
    const char* count = std::getenv("N");
    const int n = count ? std::atoi(count) : 20000;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "no video: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("peer sprites", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth,
                                          kHeight, SDL_WINDOW_OPENGL);
    if (!window) {
        std::fprintf(stderr, "no window: %s\n", SDL_GetError());
        return 1;
    }
    int status = 0;
    {
        qz::bench::WindowHost host(window, kWidth, kHeight);
        graphics::CDirect3D::Instance()->SetSystemFactory(&device::CreateOpenGLSystem);
        graphics::CRenderer renderer;
        renderer.SetHost(&host);
        renderer.SetSourceResolution(kWidth, kHeight);
        graphics::CSurface* surface = nullptr;
        if (!renderer.InitWindow(false, true, kWidth, kHeight) ||
            !(surface = core::CTextureManager::Instance().CreateSurface(8, 8))) {
            std::fprintf(stderr, "OpenGL did not start\n");
            status = 1;
        } else {
            const std::vector<uint32_t> white(64, 0xFFFFFFFFu);
            surface->UploadPixels(white.data());
            graphics::CTexture texture(surface, 0, 0);
            const graphics::Color tint(0xFFFFFFFFu);
            const auto start = std::chrono::steady_clock::now();
            const std::clock_t cpuStart = std::clock();
            for (int frames = 1;; ++frames) {
                SDL_Event e;
                while (SDL_PollEvent(&e)) {
                }
                renderer.BeginScene();
                for (int i = 1; i <= n; ++i)
                    renderer.RenderTexture(&texture, float((i * 37) % 1016), float((i * 91) % 760), 0u, tint);
                renderer.EndScene();
                const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                if (t > 5) {
                    // Processor time of every thread (the driver's too) per frame: the work a frame
                    // costs, which a busy machine stretches less than the frame rate.
                    const double cpu = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
                    std::printf("N=%d fps=%.1f ms/frame=%.2f cpu_ms/frame=%.2f\n", n, frames / t, 1000 * t / frames,
                                1000 * cpu / frames);
                    break;
                }
            }
            renderer.ReleaseDeviceResources(false);
        }
    }
    core::CTextureManager::Instance().PurgeUnusedSurfaces();
    SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}
