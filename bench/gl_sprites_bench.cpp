// Frames of N moving 8 x 8 textured sprites on this machine's OpenGL driver, drawn two ways: through
// the renderer (one CRenderer::RenderTexture per sprite), and by a minimal hand-written OpenGL 3.3
// loop (one streaming vertex buffer, a texture x colour program, the same alpha blending), which is
// the driver's limit for the scene. The two take turns frame by frame in one window, each with its
// own context, so that whatever else the machine does weighs on both alike. It needs a display:
// run it under xvfb-run -a -s "-screen 0 1280x1024x24", as the drawing tests run; without one it
// is skipped with a message.
//
// Time is the renderer's milliseconds per frame, the driver's drawing included (every frame waits
// for it). Counters: raw_ms, the raw loop's milliseconds per frame; x_raw, the renderer's time over
// the raw loop's; submit_ns and raw_submit_ns, CPU time per sprite on the submitting thread from
// the first sprite until the last one is handed to the driver.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/direct3d.h"
#include "graphics/renderer.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "graphics/texture_manager.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768, kSprite = 8;

// The scene both loops draw: sprites bouncing inside the window at their own speeds.
class Scene {
public:
    struct Sprite {
        float x, y, dx, dy;
    };
    explicit Scene(int count)
    {
        uint32_t seed = 12345;
        auto next = [&seed](float range) {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / float(1u << 24) * range;
        };
        for (int i = 0; i < count; ++i)
            m_Sprites.push_back({next(kWidth - kSprite), next(kHeight - kSprite), next(4) - 2, next(4) - 2});
    }
    void Step()
    {
        for (Sprite& s : m_Sprites) {
            s.x += s.dx;
            s.y += s.dy;
            if (s.x < 0 || s.x > kWidth - kSprite)
                s.dx = -s.dx;
            if (s.y < 0 || s.y > kHeight - kSprite)
                s.dy = -s.dy;
        }
    }
    const std::vector<Sprite>& Sprites() const { return m_Sprites; }

private:
    std::vector<Sprite> m_Sprites;
};

// A round spot with a soft edge, A8R8G8B8.
std::vector<uint32_t> SpotPicture()
{
    std::vector<uint32_t> p(kSprite * kSprite);
    for (int y = 0; y < kSprite; ++y)
        for (int x = 0; x < kSprite; ++x) {
            const float dx = float(x) - 3.5f, dy = float(y) - 3.5f;
            const float a = std::clamp(4.5f - std::sqrt(dx * dx + dy * dy), 0.f, 1.f);
            const uint32_t red = uint32_t(64 + x * 24), green = uint32_t(64 + y * 24);
            p[size_t(y) * kSprite + x] = uint32_t(a * 255) << 24 | red << 16 | green << 8 | 0xC0;
        }
    return p;
}

int64_t ThreadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// SDL's video on a display; without one SDL falls back to drivers that have none.
bool StartVideo(std::string& error)
{
    static const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    const std::string driver = started ? SDL_GetCurrentVideoDriver() : "";
    if (started && driver != "offscreen" && driver != "dummy")
        return true;
    error = "no display (" + (started ? "SDL video driver " + driver : std::string(SDL_GetError())) +
            "): run under xvfb-run -a -s \"-screen 0 1280x1024x24\"";
    return false;
}

class RendererHost : public qz::graphics::IRendererHost {
public:
    explicit RendererHost(SDL_Window* window) : m_Window(window) {}
    void* GetWindowHandle() override { return m_Window; }
    void GetClientSize(uint32_t& width, uint32_t& height) override
    {
        width = kWidth;
        height = kHeight;
    }
    void ChangeScreenMode(bool, bool, uint32_t, uint32_t) override {}
    void SetViewport(const qz::misc::Rect<float>&, const qz::misc::Vector<float>&) override {}

private:
    SDL_Window* m_Window;
};

// The scene through the renderer on the OpenGL device.
class RendererLoop {
public:
    RendererLoop(SDL_Window* window, int count) : m_Window(window), m_Host(window), m_Scene(count)
    {
        using namespace qz;
        graphics::CDirect3D::Instance()->SetSystemFactory(&device::CreateOpenGLSystem);
        m_Renderer = std::make_unique<graphics::CRenderer>();
        m_Renderer->SetHost(&m_Host);
        m_Renderer->SetSourceResolution(kWidth, kHeight);
        graphics::CSurface* surface = nullptr;
        if (!m_Renderer->InitWindow(false, true, kWidth, kHeight) || !graphics::CDirect3D::Instance()->GetDevice() ||
            !(surface = core::CTextureManager::Instance().CreateSurface(kSprite, kSprite)))
            return;
        m_Context = SDL_GL_GetCurrentContext();
        const std::vector<uint32_t> picture = SpotPicture();
        surface->UploadPixels(picture.data());
        m_Texture = std::make_unique<graphics::CTexture>(surface, 0, 0);
    }
    ~RendererLoop()
    {
        if (m_Context)
            SDL_GL_MakeCurrent(m_Window, m_Context);
        m_Texture.reset();
        m_Renderer->ReleaseDeviceResources(false);
        m_Renderer.reset();
        qz::core::CTextureManager::Instance().PurgeUnusedSurfaces();
    }
    bool Ok() const { return m_Texture != nullptr; }

    // One frame; returns the CPU nanoseconds of handing the sprites over.
    int64_t Frame()
    {
        SDL_GL_MakeCurrent(m_Window, m_Context);
        m_Scene.Step();
        m_Renderer->BeginScene();
        const int64_t start = ThreadCpuNs();
        const qz::graphics::Color white(255, 255, 255, 255);
        for (const Scene::Sprite& s : m_Scene.Sprites())
            m_Renderer->RenderTexture(m_Texture.get(), s.x, s.y, 0u, white);
        m_Renderer->Flush();
        const int64_t spent = ThreadCpuNs() - start;
        m_Renderer->EndScene();
        return spent;
    }

private:
    SDL_Window* m_Window;
    RendererHost m_Host;
    Scene m_Scene;
    std::unique_ptr<qz::graphics::CRenderer> m_Renderer;
    std::unique_ptr<qz::graphics::CTexture> m_Texture;
    SDL_GLContext m_Context = nullptr;
};

const char* kRawVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aTexCoord;
layout(location = 2) in vec4 aColor;
uniform vec2 uScale;
out vec2 vTexCoord;
out vec4 vColor;
void main()
{
    gl_Position = vec4(aPosition * uScale + vec2(-1.0, 1.0), 0.0, 1.0);
    vTexCoord = aTexCoord;
    vColor = aColor;
}
)";

const char* kRawFragment = R"(#version 330 core
in vec2 vTexCoord;
in vec4 vColor;
uniform sampler2D uImage;
out vec4 oColor;
void main()
{
    oColor = texture(uImage, vTexCoord) * vColor;
}
)";

// The scene as a hand-written sprite loop draws it, straight into the window.
class RawLoop {
public:
    RawLoop(SDL_Window* window, int count) : m_Window(window), m_Scene(count), m_Vertices(size_t(count) * 6)
    {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        m_Context = SDL_GL_CreateContext(window);
        if (!m_Context)
            return;
        SDL_GL_MakeCurrent(window, m_Context);
        SDL_GL_SetSwapInterval(0);

        m_Program = glCreateProgram();
        GLuint vs = Compile(GL_VERTEX_SHADER, kRawVertex), fs = Compile(GL_FRAGMENT_SHADER, kRawFragment);
        glAttachShader(m_Program, vs);
        glAttachShader(m_Program, fs);
        glLinkProgram(m_Program);
        glDeleteShader(vs);
        glDeleteShader(fs);
        glUseProgram(m_Program);
        glUniform2f(glGetUniformLocation(m_Program, "uScale"), 2.0f / kWidth, -2.0f / kHeight);
        glUniform1i(glGetUniformLocation(m_Program, "uImage"), 0);

        glGenTextures(1, &m_Texture);
        glBindTexture(GL_TEXTURE_2D, m_Texture);
        const std::vector<uint32_t> picture = SpotPicture();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSprite, kSprite, 0, GL_BGRA, GL_UNSIGNED_BYTE, picture.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenVertexArrays(1, &m_Vao);
        glBindVertexArray(m_Vao);
        glGenBuffers(1, &m_Vbo);
        glBindBuffer(GL_ARRAY_BUFFER, m_Vbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(8));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(16));
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
    }
    ~RawLoop()
    {
        if (!m_Context)
            return;
        SDL_GL_MakeCurrent(m_Window, m_Context);
        glDeleteBuffers(1, &m_Vbo);
        glDeleteVertexArrays(1, &m_Vao);
        glDeleteTextures(1, &m_Texture);
        glDeleteProgram(m_Program);
        SDL_GL_MakeCurrent(m_Window, nullptr);
        SDL_GL_DeleteContext(m_Context);
    }
    bool Ok() const { return m_Context != nullptr; }

    int64_t Frame()
    {
        SDL_GL_MakeCurrent(m_Window, m_Context);
        m_Scene.Step();
        glClear(GL_COLOR_BUFFER_BIT);
        const int64_t start = ThreadCpuNs();
        Vertex* v = m_Vertices.data();
        for (const Scene::Sprite& s : m_Scene.Sprites()) {
            const float x1 = s.x + kSprite, y1 = s.y + kSprite;
            v[0] = {s.x, s.y, 0, 0, 0xFFFFFFFFu};
            v[1] = {x1, s.y, 1, 0, 0xFFFFFFFFu};
            v[2] = {s.x, y1, 0, 1, 0xFFFFFFFFu};
            v[3] = v[2];
            v[4] = v[1];
            v[5] = {x1, y1, 1, 1, 0xFFFFFFFFu};
            v += 6;
        }
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_Vertices.size() * sizeof(Vertex)), m_Vertices.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(m_Vertices.size()));
        const int64_t spent = ThreadCpuNs() - start;
        SDL_GL_SwapWindow(m_Window);
        GLsync done = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        glClientWaitSync(done, GL_SYNC_FLUSH_COMMANDS_BIT, 10'000'000'000);
        glDeleteSync(done);
        return spent;
    }

private:
    // Position, texture coordinate, colour: 20 bytes.
    struct Vertex {
        float x, y, u, v;
        uint32_t rgba;
    };
    static GLuint Compile(GLenum kind, const char* source)
    {
        GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        return shader;
    }

    SDL_Window* m_Window;
    Scene m_Scene;
    std::vector<Vertex> m_Vertices;
    SDL_GLContext m_Context = nullptr;
    GLuint m_Program = 0, m_Texture = 0, m_Vao = 0, m_Vbo = 0;
};

double Seconds(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

void BM_Sprites(benchmark::State& state)
{
    std::string error;
    if (!StartVideo(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    SDL_Window* window = SDL_CreateWindow("qz sprites", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth,
                                          kHeight, SDL_WINDOW_OPENGL);
    if (!window) {
        state.SkipWithError((std::string("no OpenGL window: ") + SDL_GetError()).c_str());
        return;
    }
    {
        const int count = int(state.range(0));
        RendererLoop renderer(window, count);
        RawLoop raw(window, count);
        if (!renderer.Ok() || !raw.Ok()) {
            state.SkipWithError("OpenGL 3.3 did not start");
        } else {
            renderer.Frame(); // programs linked, textures uploaded
            raw.Frame();
            double rendererSeconds = 0, rawSeconds = 0;
            int64_t rendererSubmit = 0, rawSubmit = 0;
            for (auto _ : state) {
                const auto start = std::chrono::steady_clock::now();
                rawSubmit += raw.Frame();
                const auto middle = std::chrono::steady_clock::now();
                rendererSubmit += renderer.Frame();
                const auto end = std::chrono::steady_clock::now();
                rawSeconds += Seconds(start, middle);
                rendererSeconds += Seconds(middle, end);
                state.SetIterationTime(Seconds(middle, end));
            }
            const double frames = double(state.iterations()), sprites = frames * count;
            state.counters["raw_ms"] = rawSeconds * 1000 / frames;
            state.counters["x_raw"] = rendererSeconds / rawSeconds;
            state.counters["submit_ns"] = double(rendererSubmit) / sprites;
            state.counters["raw_submit_ns"] = double(rawSubmit) / sprites;
        }
    }
    SDL_DestroyWindow(window);
}
BENCHMARK(BM_Sprites)->Arg(1000)->Arg(10000)->Arg(30000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
