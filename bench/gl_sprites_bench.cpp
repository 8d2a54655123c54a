// Frames as the window shows them, drawn two ways on this machine's OpenGL driver: through the
// renderer (CRenderer::RenderTexture per picture, RenderString per line of text, the device's back
// buffer presented into the window), and by a lean hand-written OpenGL 3.3 loop (one upload of
// every quad, one draw per run of quads that share texture and blending, straight into the
// window), which is the driver's limit for the same pixels. The two take turns frame by frame in
// one window, each with its own context, so that whatever else the machine does weighs on both
// alike; each frame is timed end to end: drawing, presenting and waiting until the driver is done.
// It needs a display: run it under xvfb-run -a -s "-screen 0 1280x1024x24" (LIBGL_ALWAYS_SOFTWARE=1
// for Mesa's llvmpipe); without one it is skipped with a message.
//
// Scenes:
// - BM_Sprites/N: N 8 x 8 sprites of one white texture at ((i*37) % 1016, (i*91) % 760).
// - BM_Layers/K: K full-window 1024 x 768 alpha-blended layers (fill rate).
// - BM_HiddenObjectFrame: a background, 300 objects of 64-256 pixels with alpha, 2,000 additive
//   particles and 40 lines of text (the raw loop draws the same number of glyph quads).
//
// Time is the renderer's milliseconds per frame. Counters: raw_ms, the raw loop's milliseconds per
// frame; x_raw, the renderer's time over the raw loop's; x_raw_median, the median of the frame-by-
// frame ratios, which a stall on the machine moves less; cpu_x_raw, the processor time of every
// thread of the process (the driver's rendering threads too) during the renderer's frames over that
// during the raw loop's: the work each frame costs, which a loaded machine distorts least.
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

#include "fixtures/fontwriter.h"
#include "graphics/direct3d.h"
#include "graphics/font.h"
#include "graphics/font_image.h"
#include "graphics/renderer.h"
#include "window_host.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "graphics/texture_manager.h"

namespace {

using qz::graphics::BlendModes;

constexpr int kWidth = 1024, kHeight = 768;

// A picture both loops upload: A8R8G8B8 words, rows top first.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// A textured rectangle in window pixels; the picture's whole area is drawn into it.
struct Quad {
    float x, y, w, h;
    uint32_t argb;
    int picture;
    BlendModes blend;
};

struct TextLine {
    float x, y;
    std::u16string text;
};

// What a frame draws, in order: the quads, then the text.
struct Scene {
    std::vector<Picture> pictures;
    std::vector<Quad> quads;
    std::vector<TextLine> text;
    int fontPicture = -1;
    int glyphAdvance = 0, glyphInk = 0, glyphHeight = 0;
};

Picture Solid(int w, int h, uint32_t argb)
{
    return {w, h, std::vector<uint32_t>(size_t(w) * size_t(h), argb)};
}

// A round blob with a soft edge on a transparent ground, tinted by its index.
Picture Blob(int side, int tint)
{
    Picture p{side, side, std::vector<uint32_t>(size_t(side) * size_t(side))};
    const float r = float(side) / 2;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const float dx = float(x) + 0.5f - r, dy = float(y) + 0.5f - r;
            const float a = std::clamp(r - std::sqrt(dx * dx + dy * dy), 0.f, 1.f);
            const uint32_t red = uint32_t(80 + 40 * tint), green = uint32_t(64 + x * 128 / side);
            p.pixels[size_t(y) * size_t(side) + size_t(x)] = uint32_t(a * 255) << 24 | red << 16 | green << 8 | 0x60;
        }
    return p;
}

// A full-window picture whose alpha runs from a quarter to three quarters across it.
Picture Layer()
{
    Picture p{kWidth, kHeight, std::vector<uint32_t>(size_t(kWidth) * kHeight)};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t a = uint32_t(64 + x * 128 / kWidth);
            p.pixels[size_t(y) * kWidth + size_t(x)] = a << 24 | uint32_t(y * 255 / kHeight) << 16 | 0x8040u;
        }
    return p;
}

Picture Background()
{
    Picture p{kWidth, kHeight, std::vector<uint32_t>(size_t(kWidth) * kHeight)};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            p.pixels[size_t(y) * kWidth + size_t(x)] =
                0xFF000000u | uint32_t(x * 255 / kWidth) << 16 | uint32_t(y * 255 / kHeight) << 8 | 0x40u;
    return p;
}

Scene Sprites(int count)
{
    Scene s;
    s.pictures.push_back(Solid(8, 8, 0xFFFFFFFFu));
    for (int i = 1; i <= count; ++i)
        s.quads.push_back({float((i * 37) % 1016), float((i * 91) % 760), 8, 8, 0xFFFFFFFFu, 0, qz::graphics::BlendNormal});
    return s;
}

Scene Layers(int count)
{
    Scene s;
    s.pictures.push_back(Layer());
    for (int i = 0; i < count; ++i)
        s.quads.push_back({0, 0, kWidth, kHeight, 0xFFFFFFFFu, 0, qz::graphics::BlendNormal});
    return s;
}

Scene HiddenObjectFrame()
{
    Scene s;
    s.pictures.push_back(Background());
    for (int tint = 0; tint < 4; ++tint)
        s.pictures.push_back(Blob(256, tint));
    s.pictures.push_back(Blob(16, 3));
    s.quads.push_back({0, 0, kWidth, kHeight, 0xFFFFFFFFu, 0, qz::graphics::BlendNormal});
    for (int i = 0; i < 300; ++i) {
        const int side = 64 + (i * 53) % 193;
        s.quads.push_back({float((i * 151) % (kWidth - side)), float((i * 97) % (kHeight - side)), float(side),
                           float(side), 0xFFFFFFFFu, 1 + i % 4, qz::graphics::BlendNormal});
    }
    for (int i = 0; i < 2000; ++i)
        s.quads.push_back({float((i * 37) % 1008), float((i * 91) % 752), 16, 16, 0xB4FFC878u, 5,
                           qz::graphics::BlendAdditive});

    qz::fixtures::FontSpec spec;
    const qz::fixtures::FontFiles font = qz::fixtures::MakeBitmapFont(spec);
    s.fontPicture = int(s.pictures.size());
    s.pictures.push_back({int(font.width), int(font.height), font.pixels});
    s.glyphAdvance = spec.advance;
    s.glyphInk = spec.ink;
    s.glyphHeight = spec.pixHeight;
    for (int i = 0; i < 40; ++i)
        s.text.push_back({16, float(8 + 18 * i), u"Find the lamp, the key, the old map and 7 stars - 0123456789"});
    return s;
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

// The scene through the renderer on the OpenGL device.
class RendererLoop {
public:
    RendererLoop(SDL_Window* window, const Scene& scene) : m_Window(window), m_Host(window, kWidth, kHeight), m_Scene(scene)
    {
        using namespace qz;
        graphics::CDirect3D::Instance()->SetSystemFactory(&device::CreateOpenGLSystem);
        m_Renderer = std::make_unique<graphics::CRenderer>();
        m_Renderer->SetHost(&m_Host);
        m_Renderer->SetSourceResolution(kWidth, kHeight);
        if (!m_Renderer->InitWindow(false, true, kWidth, kHeight) || !graphics::CDirect3D::Instance()->GetDevice())
            return;
        m_Context = SDL_GL_GetCurrentContext();
        for (const Picture& p : scene.pictures) {
            graphics::CSurface* surface =
                core::CTextureManager::Instance().CreateSurface(uint16_t(p.width), uint16_t(p.height));
            if (!surface)
                return;
            surface->UploadPixels(p.pixels.data());
            m_Textures.push_back(std::make_unique<graphics::CTexture>(surface, p.width, p.height));
        }
        if (scene.fontPicture >= 0) {
            const fixtures::FontFiles font = fixtures::MakeBitmapFont();
            graphics::BuildFontImage(font.properties.data(), font.properties.size(), int(font.width),
                                     int(font.height), m_FontImage);
            m_Font.SetImage(m_FontImage.data());
            m_Font.Texture = m_Textures[size_t(scene.fontPicture)].get();
        }
        m_Ok = true;
    }
    ~RendererLoop()
    {
        if (m_Context)
            SDL_GL_MakeCurrent(m_Window, m_Context);
        m_Textures.clear();
        m_Renderer->ReleaseDeviceResources(false);
        m_Renderer.reset();
        qz::core::CTextureManager::Instance().PurgeUnusedSurfaces();
    }
    bool Ok() const { return m_Ok; }

    void Frame()
    {
        using namespace qz;
        SDL_GL_MakeCurrent(m_Window, m_Context);
        m_Renderer->BeginScene();
        BlendModes blend = graphics::BlendNormal;
        m_Renderer->SetBlendMode(blend);
        for (const Quad& q : m_Scene.quads) {
            if (q.blend != blend)
                m_Renderer->SetBlendMode(blend = q.blend);
            m_Renderer->RenderTexture(m_Textures[size_t(q.picture)].get(), misc::Rect<float>(q.x, q.y, q.w, q.h), 0u,
                                      graphics::Color(q.argb));
        }
        m_Renderer->SetBlendMode(graphics::BlendNormal);
        for (const TextLine& line : m_Scene.text)
            m_Renderer->RenderString(&m_Font, line.text, line.x, line.y, 2, 2, 0, graphics::Color(0xFFFFFFFFu),
                                     graphics::Color(0u));
        m_Renderer->EndScene();
        glFinish();
    }

private:
    SDL_Window* m_Window;
    qz::bench::WindowHost m_Host;
    const Scene& m_Scene;
    std::unique_ptr<qz::graphics::CRenderer> m_Renderer;
    std::vector<std::unique_ptr<qz::graphics::CTexture>> m_Textures;
    std::vector<uint8_t> m_FontImage;
    qz::graphics::CFont m_Font;
    SDL_GLContext m_Context = nullptr;
    bool m_Ok = false;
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

// The scene as one would draw it by hand, straight into the window.
class RawLoop {
public:
    RawLoop(SDL_Window* window, const Scene& scene) : m_Window(window)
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

        for (const Picture& p : scene.pictures) {
            GLuint texture = 0;
            glGenTextures(1, &texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, p.width, p.height, 0, GL_BGRA, GL_UNSIGNED_BYTE, p.pixels.data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            m_Textures.push_back(texture);
        }
        glGenVertexArrays(1, &m_Vao);
        glBindVertexArray(m_Vao);
        glGenBuffers(1, &m_Vbo);
        glBindBuffer(GL_ARRAY_BUFFER, m_Vbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(8));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(16));
        glEnable(GL_BLEND);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);

        for (const Quad& q : scene.quads)
            Add(q.picture, q.blend, q.x, q.y, q.w, q.h, {0, 0, 1, 1}, q.argb);
        // Glyph quads of the text's size, from the atlas's first glyph cell.
        if (scene.fontPicture >= 0) {
            const Picture& atlas = scene.pictures[size_t(scene.fontPicture)];
            const UV glyph{0, 0, float(scene.glyphInk) / float(atlas.width),
                           float(scene.glyphHeight) / float(atlas.height)};
            for (const TextLine& line : scene.text)
                for (size_t i = 0; i < line.text.size(); ++i)
                    if (line.text[i] != u' ')
                        Add(scene.fontPicture, qz::graphics::BlendNormal,
                            line.x + float(i) * float(scene.glyphAdvance), line.y, float(scene.glyphInk),
                            float(scene.glyphHeight), glyph, 0xFFFFFFFFu);
        }
    }
    ~RawLoop()
    {
        if (!m_Context)
            return;
        SDL_GL_MakeCurrent(m_Window, m_Context);
        glDeleteBuffers(1, &m_Vbo);
        glDeleteVertexArrays(1, &m_Vao);
        glDeleteTextures(GLsizei(m_Textures.size()), m_Textures.data());
        glDeleteProgram(m_Program);
        SDL_GL_MakeCurrent(m_Window, nullptr);
        SDL_GL_DeleteContext(m_Context);
    }
    bool Ok() const { return m_Context != nullptr; }

    void Frame()
    {
        SDL_GL_MakeCurrent(m_Window, m_Context);
        glClear(GL_COLOR_BUFFER_BIT);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_Vertices.size() * sizeof(Vertex)), m_Vertices.data(),
                     GL_STREAM_DRAW);
        for (const Run& run : m_Runs) {
            glBindTexture(GL_TEXTURE_2D, m_Textures[size_t(run.picture)]);
            glBlendFunc(GL_SRC_ALPHA, run.blend == qz::graphics::BlendAdditive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
            glDrawArrays(GL_TRIANGLES, GLint(run.first), GLsizei(run.count));
        }
        SDL_GL_SwapWindow(m_Window);
        glFinish();
    }

private:
    // Position, texture coordinate, colour: 20 bytes.
    struct Vertex {
        float x, y, u, v;
        uint32_t argb;
    };
    struct UV {
        float u1, v1, u2, v2;
    };
    struct Run {
        int picture;
        BlendModes blend;
        size_t first, count;
    };
    void Add(int picture, BlendModes blend, float x, float y, float w, float h, const UV& uv, uint32_t argb)
    {
        if (m_Runs.empty() || m_Runs.back().picture != picture || m_Runs.back().blend != blend)
            m_Runs.push_back({picture, blend, m_Vertices.size(), 0});
        const float x1 = x + w, y1 = y + h;
        m_Vertices.push_back({x, y, uv.u1, uv.v1, argb});
        m_Vertices.push_back({x1, y, uv.u2, uv.v1, argb});
        m_Vertices.push_back({x, y1, uv.u1, uv.v2, argb});
        m_Vertices.push_back({x, y1, uv.u1, uv.v2, argb});
        m_Vertices.push_back({x1, y, uv.u2, uv.v1, argb});
        m_Vertices.push_back({x1, y1, uv.u2, uv.v2, argb});
        m_Runs.back().count += 6;
    }
    static GLuint Compile(GLenum kind, const char* source)
    {
        GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        return shader;
    }

    SDL_Window* m_Window;
    std::vector<Vertex> m_Vertices;
    std::vector<Run> m_Runs;
    std::vector<GLuint> m_Textures;
    SDL_GLContext m_Context = nullptr;
    GLuint m_Program = 0, m_Vao = 0, m_Vbo = 0;
};

double Seconds(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void RunScene(benchmark::State& state, const Scene& scene)
{
    std::string error;
    if (!StartVideo(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    SDL_Window* window = SDL_CreateWindow("qz frames", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth,
                                          kHeight, SDL_WINDOW_OPENGL);
    if (!window) {
        state.SkipWithError((std::string("no OpenGL window: ") + SDL_GetError()).c_str());
        return;
    }
    {
        RendererLoop renderer(window, scene);
        RawLoop raw(window, scene);
        if (!renderer.Ok() || !raw.Ok()) {
            state.SkipWithError("OpenGL 3.3 did not start");
        } else {
            renderer.Frame(); // programs linked, textures uploaded
            raw.Frame();
            double rendererSeconds = 0, rawSeconds = 0, oursCpu = 0, rawCpu = 0;
            std::vector<double> ratios;
            bool rawFirst = true;
            for (auto _ : state) {
                // Alternate which goes first, so that neither always follows the other's frame.
                const double cpuStart = ProcessCpuSeconds();
                const auto start = std::chrono::steady_clock::now();
                rawFirst ? raw.Frame() : renderer.Frame();
                const double cpuMiddle = ProcessCpuSeconds();
                const auto middle = std::chrono::steady_clock::now();
                rawFirst ? renderer.Frame() : raw.Frame();
                const double cpuEnd = ProcessCpuSeconds();
                const auto end = std::chrono::steady_clock::now();
                const double rawTime = rawFirst ? Seconds(start, middle) : Seconds(middle, end);
                const double ours = rawFirst ? Seconds(middle, end) : Seconds(start, middle);
                rawCpu += rawFirst ? cpuMiddle - cpuStart : cpuEnd - cpuMiddle;
                oursCpu += rawFirst ? cpuEnd - cpuMiddle : cpuMiddle - cpuStart;
                rawFirst = !rawFirst;
                rawSeconds += rawTime;
                rendererSeconds += ours;
                ratios.push_back(ours / rawTime);
                state.SetIterationTime(ours);
            }
            const double frames = double(state.iterations());
            std::nth_element(ratios.begin(), ratios.begin() + ptrdiff_t(ratios.size() / 2), ratios.end());
            state.counters["raw_ms"] = rawSeconds * 1000 / frames;
            state.counters["x_raw"] = rendererSeconds / rawSeconds;
            state.counters["x_raw_median"] = ratios[ratios.size() / 2];
            state.counters["cpu_x_raw"] = oursCpu / rawCpu;
        }
    }
    SDL_DestroyWindow(window);
}

void BM_Sprites(benchmark::State& state)
{
    const Scene scene = Sprites(int(state.range(0)));
    RunScene(state, scene);
}
BENCHMARK(BM_Sprites)->Arg(1000)->Arg(10000)->Arg(30000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Layers(benchmark::State& state)
{
    const Scene scene = Layers(int(state.range(0)));
    RunScene(state, scene);
}
BENCHMARK(BM_Layers)->Arg(1)->Arg(4)->Arg(16)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_HiddenObjectFrame(benchmark::State& state)
{
    const Scene scene = HiddenObjectFrame();
    RunScene(state, scene);
}
BENCHMARK(BM_HiddenObjectFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
