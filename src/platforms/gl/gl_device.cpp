// The device on OpenGL 3.3 core. Every render target is a framebuffer object whose row 0 is the
// picture's top row, as in Direct3D memory. The back buffer is the window itself when their sizes
// match and the driver can put the window's origin at its upper left (clip control), else a
// framebuffer object that Present blits upright into the window (on a software rasterizer that
// blit is a full-window draw, as long as all the drawing of a light frame). The vertex stage maps
// pre-transformed positions to the target and adds back Direct3D 9's half-pixel offset (points and
// lines are first put on pixel centres); the fragment stage is a program generated for the
// fixed-function texture stages the game sets (one per distinct state, gl_fixed_programs), or a
// pixel shader compiled from HLSL.
#include "platforms/gl/gl_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "diag/log.h"
#include "platforms/gl/gl_pixel_shader.h"
#include "platforms/gl/gl_query.h"
#include "platforms/gl/gl_surface.h"
#include "platforms/gl/gl_texture.h"

namespace qz::device {

namespace {

constexpr uint32_t kFixedStages = 2;
// Each streaming buffer holds more than a frame of 30,000 sprites, so that a frame is presented
// (and waited for) before a buffer comes round again.
constexpr GLsizeiptr kStreamBytes = GLsizeiptr(8) << 20;

GLenum GLBlend(uint32_t blend)
{
    switch (blend) {
    case BlendZero: return GL_ZERO;
    case BlendOne: return GL_ONE;
    case BlendSrcAlpha: return GL_SRC_ALPHA;
    case BlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    }
    return GL_ONE;
}

// Whether level 0 of the bound texture keeps eight bits in each of its four channels.
bool HasEightBitChannels()
{
    for (GLenum channel : {GL_TEXTURE_RED_SIZE, GL_TEXTURE_GREEN_SIZE, GL_TEXTURE_BLUE_SIZE, GL_TEXTURE_ALPHA_SIZE}) {
        GLint bits = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, channel, &bits);
        if (bits != 8)
            return false;
    }
    return true;
}

// Points and lines have no area for the half-pixel offset to line up: a position on a pixel's
// edge (a line at a whole design coordinate arrives here at n - 0.5) would be left to the
// rasterizer's tie rule, which puts it one pixel left or up. Each vertex is moved to the centre of
// the pixel whose square holds it (Direct3D 9's pixel i spans [i - 0.5, i + 0.5)); the vertex stage
// then adds the half pixel that turns Direct3D 9's centre into OpenGL's.
std::vector<uint8_t> OnPixelCentres(const void* vertices, uint32_t count, uint32_t stride)
{
    std::vector<uint8_t> out(static_cast<const uint8_t*>(vertices),
                             static_cast<const uint8_t*>(vertices) + size_t(count) * stride);
    for (uint32_t i = 0; i < count; ++i) {
        float xy[2];
        std::memcpy(xy, out.data() + size_t(i) * stride, sizeof(xy));
        for (float& c : xy)
            c = std::floor(c + 0.5f);
        std::memcpy(out.data() + size_t(i) * stride, xy, sizeof(xy));
    }
    return out;
}

} // namespace

void Log(int level, const char* format, const char* text)
{
    diag::CLog::Instance().Write("renderer", level, format, text);
}

CGLDevice::CGLDevice(SDL_Window* window, SDL_GLContext context)
    : m_Link(std::make_shared<CGLDevice*>(this)), m_Window(window), m_Context(context)
{
}

CGLDevice::~CGLDevice()
{
    ReleaseBindings();
    if (m_BackBuffer)
        m_BackBuffer->Release();
    DestroyObjects();
    for (auto* t : m_TextureObjects)
        t->Forget();
    for (auto* s : m_Shaders)
        s->Forget();
    *m_Link = nullptr; // objects that outlive the device leave OpenGL alone
    SDL_GL_DeleteContext(m_Context);
}

bool CGLDevice::Init(PresentParameters& params, std::string& error)
{
    if (params.Windowed || params.BackBufferWidth == 0 || params.BackBufferHeight == 0) {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(m_Window, &w, &h);
        if (params.Windowed || params.BackBufferWidth == 0) {
            params.BackBufferWidth = uint32_t(std::max(w, 1));
            params.BackBufferHeight = uint32_t(std::max(h, 1));
        }
    }
    if (!params.Windowed) {
        SDL_DisplayMode mode{};
        mode.w = int(params.BackBufferWidth);
        mode.h = int(params.BackBufferHeight);
        mode.refresh_rate = int(params.FullScreenRefreshRate);
        SDL_SetWindowDisplayMode(m_Window, &mode);
    }
    m_Params = params;
    SDL_GL_SetSwapInterval(params.PresentationInterval == PresentIntervalImmediate ? 0 : 1);
    return CreateObjects(error);
}

bool CGLDevice::CreateObjects(std::string& error)
{
    m_HasS3tc = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_MaxTexture);
    for (StreamBuffer& stream : m_Streams) {
        glGenVertexArrays(1, &stream.Vao);
        glBindVertexArray(stream.Vao);
        glGenBuffers(1, &stream.Vbo);
        glBindBuffer(GL_ARRAY_BUFFER, stream.Vbo);
        stream.Bytes = kStreamBytes;
        glBufferData(GL_ARRAY_BUFFER, stream.Bytes, nullptr, GL_STREAM_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 32, reinterpret_cast<void*>(16));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 32, reinterpret_cast<void*>(20));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(24));
    }
    m_Stream = 0;
    m_StreamUsed = 0;

    if (!m_FixedPrograms.Prepare(error))
        return false;

    glGenSamplers(GLsizei(MaxStages), m_Samplers);
    for (uint32_t s = 0; s < MaxStages; ++s) {
        for (uint32_t t : {SampAddressU, SampAddressV, SampMagFilter, SampMinFilter, SampMipFilter})
            SetSamplerState(s, SamplerState(t), m_SamplerStates[s][t]);
        glBindSampler(s, m_Samplers[s]);
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    m_WindowKeepsBackBuffer = WindowKeepsBackBuffer();
    m_UpperLeftOrigin = false; // a new context starts at the lower left
    if (!MakeBackBuffer(m_Params.BackBufferWidth, m_Params.BackBufferHeight)) {
        error = "cannot create the back buffer";
        return false;
    }
    return true;
}

void CGLDevice::DestroyObjects()
{
    if (m_BackFramebuffer)
        glDeleteFramebuffers(1, &m_BackFramebuffer);
    if (m_BackTexture)
        glDeleteTextures(1, &m_BackTexture);
    if (m_Samplers[0])
        glDeleteSamplers(GLsizei(MaxStages), m_Samplers);
    m_FixedPrograms.Clear();
    for (StreamBuffer& stream : m_Streams) {
        if (stream.DoneWith)
            glDeleteSync(stream.DoneWith);
        if (stream.Vbo)
            glDeleteBuffers(1, &stream.Vbo);
        if (stream.Vao)
            glDeleteVertexArrays(1, &stream.Vao);
        stream = StreamBuffer{};
    }
    m_BackFramebuffer = m_BackTexture = 0;
    std::fill(std::begin(m_Samplers), std::end(m_Samplers), 0u);
}

bool CGLDevice::MakeBackBuffer(uint32_t width, uint32_t height)
{
    if (m_BackFramebuffer)
        glDeleteFramebuffers(1, &m_BackFramebuffer);
    if (m_BackTexture)
        glDeleteTextures(1, &m_BackTexture);
    glGenTextures(1, &m_BackTexture);
    glBindTexture(GL_TEXTURE_2D, m_BackTexture);
    // Unsized, with BGRA bytes, the driver may store the back buffer as the window stores its
    // pixels, and Present's blit becomes a copy (on Mesa's llvmpipe a full-window draw otherwise).
    // Whatever it picks must keep eight bits a channel.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(width), GLsizei(height), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    if (!HasEightBitChannels())
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(width), GLsizei(height), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     nullptr);
    glGenFramebuffers(1, &m_BackFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_BackFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_BackTexture, 0);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    if (m_BackBuffer)
        m_BackBuffer->Release();
    m_BackBuffer = new CGLSurface(SurfaceDesc{FmtX8R8G8B8, UsageRenderTarget, PoolDefault, width, height}, nullptr, 0);
    if (m_RenderTarget)
        m_RenderTarget->Release();
    m_RenderTarget = m_BackBuffer;
    m_RenderTarget->AddRef();
    m_FrameInWindow = false;
    return ok;
}

bool CGLDevice::WindowKeepsBackBuffer() const
{
    // Clip control was made for Direct3D's upper-left origin: the rasterizer then also settles
    // pixels on a shared edge as Direct3D does, as it does in framebuffer objects, whose rows the
    // device stores top first. Without it the frame stays in a framebuffer object.
    if (epoxy_gl_version() < 45 && !epoxy_has_gl_extension("GL_ARB_clip_control"))
        return false;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLboolean doubleBuffered = GL_FALSE;
    GLint samples = 0;
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
    glGetIntegerv(GL_SAMPLES, &samples);
    if (!doubleBuffered || samples > 1)
        return false;
    for (GLenum channel : {GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE,
                           GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE}) {
        GLint bits = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, channel, &bits);
        if (bits != 8)
            return false;
    }
    return glGetError() == GL_NO_ERROR;
}

void CGLDevice::ReleaseBindings()
{
    for (auto& t : m_Textures)
        Rebind(t, nullptr);
    Rebind(m_Shader, nullptr);
    Rebind(m_RenderTarget, nullptr);
}

void CGLDevice::TextureDestroyed(CGLTexture* t)
{
    m_TextureObjects.erase(t);
}

Result CGLDevice::TestCooperativeLevel()
{
    return m_State == State::Ok ? Ok : m_State == State::Lost ? ErrDeviceLost : ErrDeviceNotReset;
}

void CGLDevice::ReportLost(bool canResetNow)
{
    m_State = canResetNow ? State::NotReset : State::Lost;
    m_InScene = false;
}

Result CGLDevice::Reset(PresentParameters* params)
{
    if (!params)
        return ErrInvalidCall;
    if (m_State == State::Lost)
        return ErrDeviceLost;
    // As on Direct3D 9: every default-pool object must be gone before a reset.
    if (m_DefaultPoolObjects > 0)
        return ErrInvalidCall;
    ReleaseBindings();
    m_InScene = false;
    std::string error;
    if (m_State == State::NotReset) {
        // A lost context takes every object with it: make a new one and bring back what the device
        // keeps copies of (managed textures, pixel shaders).
        DestroyObjects();
        for (auto* t : m_TextureObjects)
            t->Forget();
        for (auto* s : m_Shaders)
            s->Forget();
        SDL_GL_MakeCurrent(m_Window, nullptr);
        SDL_GL_DeleteContext(m_Context);
        m_Context = SDL_GL_CreateContext(m_Window);
        if (!m_Context) {
            Log(diag::LogError, "OpenGL context cannot be made again: %s", SDL_GetError());
            return ErrNotAvailable;
        }
        SDL_GL_MakeCurrent(m_Window, m_Context);
    } else {
        DestroyObjects();
    }
    PresentParameters p = *params;
    if (!Init(p, error)) {
        Log(diag::LogError, "OpenGL device cannot be reset: %s", error.c_str());
        return ErrNotAvailable;
    }
    for (auto* t : m_TextureObjects)
        if (!t->Name())
            t->Create();
    for (auto* s : m_Shaders)
        if (!s->Program() && !s->Create(error))
            Log(diag::LogError, "pixel shader cannot be made again: %s", error.c_str());
    *params = p;
    m_State = State::Ok;
    return Ok;
}

Result CGLDevice::GetDeviceCaps(Caps* caps)
{
    if (!caps)
        return ErrInvalidCall;
    caps->PixelShaderVersion = PixelShaderVersion(2, 0);
    caps->MaxTextureWidth = caps->MaxTextureHeight = uint32_t(m_MaxTexture);
    caps->MaxSimultaneousTextures = MaxStages;
    return Ok;
}

Result CGLDevice::BeginScene()
{
    if (m_State != State::Ok)
        return ErrDeviceLost;
    if (m_InScene)
        return ErrInvalidCall;
    m_InScene = true;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_Window, &w, &h);
    m_FrameInWindow = m_WindowKeepsBackBuffer && uint32_t(w) == m_Params.BackBufferWidth &&
                      uint32_t(h) == m_Params.BackBufferHeight;
    return Ok;
}

Result CGLDevice::EndScene()
{
    if (!m_InScene)
        return ErrInvalidCall;
    m_InScene = false;
    return Ok;
}

Result CGLDevice::Present()
{
    if (m_State != State::Ok)
        return ErrDeviceLost;
    if (m_FrameInWindow) {
        SDL_GL_SwapWindow(m_Window);
        return Ok;
    }
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_Window, &w, &h);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_BackFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    // Row 0 of the back buffer is the top of the picture; the window's row 0 is its bottom.
    glBlitFramebuffer(0, 0, GLint(m_Params.BackBufferWidth), GLint(m_Params.BackBufferHeight), 0, h, w, 0,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    SDL_GL_SwapWindow(m_Window);
    if (m_RenderStates[RsScissorTestEnable])
        glEnable(GL_SCISSOR_TEST);
    return Ok;
}

GLuint CGLDevice::TargetFramebuffer() const
{
    if (m_RenderTarget && m_RenderTarget->Texture())
        return m_RenderTarget->Texture()->Framebuffer();
    return m_FrameInWindow ? 0 : m_BackFramebuffer;
}

void CGLDevice::BindTarget()
{
    const GLuint framebuffer = TargetFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // Positions keep the picture's top at y = -1: the top row of a framebuffer object, and, with
    // the window's origin moved to its upper left, the window's top row.
    const bool upperLeft = framebuffer == 0;
    if (upperLeft != m_UpperLeftOrigin) {
        glClipControl(upperLeft ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
        m_UpperLeftOrigin = upperLeft;
    }
    SurfaceDesc d = m_RenderTarget ? m_RenderTarget->GetDesc() : SurfaceDesc{};
    glViewport(0, 0, GLsizei(d.Width), GLsizei(d.Height));
    if (m_RenderStates[RsScissorTestEnable]) {
        glEnable(GL_SCISSOR_TEST);
        // Framebuffer objects store rows top first, the window bottom first.
        const GLint height = std::max(0, m_Scissor.bottom - m_Scissor.top);
        glScissor(m_Scissor.left, framebuffer ? m_Scissor.top : GLint(d.Height) - m_Scissor.bottom,
                  std::max(0, m_Scissor.right - m_Scissor.left), height);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

Result CGLDevice::Clear(uint32_t flags, uint32_t argb, float, uint32_t)
{
    if (m_State != State::Ok)
        return ErrDeviceLost;
    if (!(flags & ClearTarget))
        return Ok;
    BindTarget();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(float((argb >> 16) & 0xFF) / 255.0f, float((argb >> 8) & 0xFF) / 255.0f, float(argb & 0xFF) / 255.0f,
                 float(argb >> 24) / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    return Ok;
}

Result CGLDevice::SetRenderState(RenderState state, uint32_t value)
{
    if (uint32_t(state) >= 256)
        return ErrInvalidCall;
    m_RenderStates[state] = value;
    return Ok;
}

Result CGLDevice::SetTextureStageState(uint32_t stage, TextureStageState type, uint32_t value)
{
    if (stage >= MaxStages || uint32_t(type) >= 32)
        return ErrInvalidCall;
    m_StageStates[stage][type] = value;
    return Ok;
}

Result CGLDevice::SetSamplerState(uint32_t sampler, SamplerState type, uint32_t value)
{
    if (sampler >= MaxStages || uint32_t(type) >= 16)
        return ErrInvalidCall;
    m_SamplerStates[sampler][type] = value;
    GLuint s = m_Samplers[sampler];
    if (!s)
        return Ok;
    auto wrap = [](uint32_t v) -> GLint {
        return v == AddressWrap ? GL_REPEAT : v == AddressMirror ? GL_MIRRORED_REPEAT : GL_CLAMP_TO_EDGE;
    };
    uint32_t mag = m_SamplerStates[sampler][SampMagFilter], min = m_SamplerStates[sampler][SampMinFilter],
             mip = m_SamplerStates[sampler][SampMipFilter];
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, wrap(m_SamplerStates[sampler][SampAddressU]));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, wrap(m_SamplerStates[sampler][SampAddressV]));
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, mag == FilterLinear ? GL_LINEAR : GL_NEAREST);
    GLint minFilter = min == FilterLinear ? (mip == FilterLinear   ? GL_LINEAR_MIPMAP_LINEAR
                                             : mip == FilterPoint ? GL_LINEAR_MIPMAP_NEAREST
                                                                  : GL_LINEAR)
                                          : (mip == FilterLinear   ? GL_NEAREST_MIPMAP_LINEAR
                                             : mip == FilterPoint ? GL_NEAREST_MIPMAP_NEAREST
                                                                  : GL_NEAREST);
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, minFilter);
    return Ok;
}

Result CGLDevice::SetTexture(uint32_t stage, ITexture* texture)
{
    if (stage >= MaxStages)
        return ErrInvalidCall;
    Rebind(m_Textures[stage], static_cast<CGLTexture*>(texture));
    return Ok;
}

Result CGLDevice::SetFVF(uint32_t fvf)
{
    m_Fvf = fvf;
    return Ok;
}

Result CGLDevice::SetPixelShader(IPixelShader* shader)
{
    Rebind(m_Shader, static_cast<CGLPixelShader*>(shader));
    return Ok;
}

Result CGLDevice::SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count)
{
    if (!data || start >= kMaxConstants || count > kMaxConstants - start)
        return ErrInvalidCall;
    std::memcpy(m_Constants + start * 4, data, sizeof(float) * 4 * count);
    return Ok;
}

Result CGLDevice::SetScissorRect(const Rect* rect)
{
    if (!rect)
        return ErrInvalidCall;
    m_Scissor = *rect;
    return Ok;
}

bool CGLDevice::ApplyDrawState()
{
    BindTarget();
    if (m_RenderStates[RsAlphaBlendEnable]) {
        glEnable(GL_BLEND);
        glBlendFunc(GLBlend(m_RenderStates[RsSrcBlend]), GLBlend(m_RenderStates[RsDestBlend]));
    } else {
        glDisable(GL_BLEND);
    }
    for (uint32_t s = 0; s < MaxStages; ++s) {
        glActiveTexture(GL_TEXTURE0 + s);
        glBindTexture(GL_TEXTURE_2D, m_Textures[s] ? m_Textures[s]->Name() : 0);
    }
    SurfaceDesc d = m_RenderTarget ? m_RenderTarget->GetDesc() : SurfaceDesc{};
    if (m_Shader && m_Shader->Program()) {
        glUseProgram(m_Shader->Program());
        glUniform2f(m_Shader->TargetSizeLocation(), float(d.Width), float(d.Height));
        if (m_Shader->ConstantsLocation() >= 0)
            glUniform4fv(m_Shader->ConstantsLocation(), GLsizei(std::min(m_Shader->ConstantRegisters(), kMaxConstants)),
                         m_Constants);
        return true;
    }
    const bool textured[kFixedStages] = {m_Textures[0] != nullptr, m_Textures[1] != nullptr};
    const CGLFixedPrograms::Program& fixed = m_FixedPrograms.Find(ReduceFixedStages(m_StageStates, textured));
    if (!fixed.Name)
        return false;
    glUseProgram(fixed.Name);
    glUniform2f(fixed.TargetSize, float(d.Width), float(d.Height));
    return true;
}

Result CGLDevice::DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices, uint32_t stride)
{
    if (m_State != State::Ok)
        return ErrDeviceLost;
    if (!m_InScene || !vertices || stride != 32 || m_Fvf != FvfSprite)
        return ErrInvalidCall;
    GLenum mode;
    switch (type) {
    case PtPointList: mode = GL_POINTS; break;
    case PtLineList: mode = GL_LINES; break;
    case PtLineStrip: mode = GL_LINE_STRIP; break;
    case PtTriangleList: mode = GL_TRIANGLES; break;
    case PtTriangleStrip: mode = GL_TRIANGLE_STRIP; break;
    case PtTriangleFan: mode = GL_TRIANGLE_FAN; break;
    default: return ErrInvalidCall;
    }
    if (primitiveCount == 0)
        return Ok;
    uint32_t count = VertexCount(type, primitiveCount);
    if (!ApplyDrawState())
        return ErrInvalidCall;
    const GLsizeiptr bytes = GLsizeiptr(count) * 32;
    std::vector<uint8_t> snapped;
    if (mode == GL_POINTS || mode == GL_LINES || mode == GL_LINE_STRIP) {
        snapped = OnPixelCentres(vertices, count, stride);
        vertices = snapped.data();
    }
    const StreamBuffer& stream = NextStreamRoom(bytes);
    glBindVertexArray(stream.Vao);
    glBindBuffer(GL_ARRAY_BUFFER, stream.Vbo);
    // No draw that has not finished reads the range: nothing to wait for.
    if (void* out = glMapBufferRange(GL_ARRAY_BUFFER, m_StreamUsed, bytes,
                                     GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT)) {
        std::memcpy(out, vertices, size_t(bytes));
        glUnmapBuffer(GL_ARRAY_BUFFER);
    } else {
        glBufferSubData(GL_ARRAY_BUFFER, m_StreamUsed, bytes, vertices);
    }
    glDrawArrays(mode, GLint(m_StreamUsed / 32), GLsizei(count));
    m_StreamUsed += bytes;
    return Ok;
}

CGLDevice::StreamBuffer& CGLDevice::NextStreamRoom(GLsizeiptr bytes)
{
    StreamBuffer* stream = &m_Streams[m_Stream];
    if (bytes <= stream->Bytes - m_StreamUsed)
        return *stream;
    // Leave the full buffer behind a fence and take up the other.
    if (stream->DoneWith)
        glDeleteSync(stream->DoneWith);
    stream->DoneWith = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    m_Stream ^= 1;
    m_StreamUsed = 0;
    stream = &m_Streams[m_Stream];
    bool finished = false;
    if (stream->DoneWith) {
        const GLenum r = glClientWaitSync(stream->DoneWith, 0, 0);
        finished = r == GL_ALREADY_SIGNALED || r == GL_CONDITION_SATISFIED;
        glDeleteSync(stream->DoneWith);
        stream->DoneWith = nullptr;
    }
    if (!finished || bytes > stream->Bytes) {
        stream->Bytes = std::max(bytes, kStreamBytes);
        glBindBuffer(GL_ARRAY_BUFFER, stream->Vbo);
        glBufferData(GL_ARRAY_BUFFER, stream->Bytes, nullptr, GL_STREAM_DRAW);
    }
    return *stream;
}

Result CGLDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                                Pool pool, ITexture** out)
{
    GLFormat f;
    if (!out || width == 0 || height == 0 || width > uint32_t(m_MaxTexture) || height > uint32_t(m_MaxTexture) ||
        !MapFormat(format, f))
        return ErrInvalidCall;
    if ((usage & UsageRenderTarget) && (pool != PoolDefault || f.Compressed))
        return ErrInvalidCall;
    if (f.Compressed && !m_HasS3tc)
        return ErrNotAvailable;
    if (m_State != State::Ok && pool == PoolDefault)
        return ErrDeviceLost;
    auto* t = new CGLTexture(m_Link, width, height, levels, usage, format, pool);
    if (!t->Create()) {
        t->Release();
        return ErrOutOfMemory;
    }
    *out = t;
    return Ok;
}

Result CGLDevice::CreateOffscreenPlainSurface(uint32_t width, uint32_t height, Format format, Pool pool,
                                              ISurface** out)
{
    if (!out || width == 0 || height == 0 || RowBytes(format, 1) == 0 || pool == PoolDefault)
        return ErrInvalidCall;
    *out = new CGLSurface(SurfaceDesc{format, 0, pool, width, height}, nullptr, 0);
    return Ok;
}

Result CGLDevice::CreatePixelShader(const CompiledShader& code, IPixelShader** out)
{
    if (!out || code.Glsl.empty())
        return ErrInvalidCall;
    auto* s = new CGLPixelShader(m_Link, code);
    std::string log;
    if (!s->Create(log)) {
        Log(diag::LogError, "pixel shader does not link: %s", log.c_str());
        s->Release();
        return ErrInvalidCall;
    }
    ShaderCreated(s);
    *out = s;
    return Ok;
}

Result CGLDevice::CreateQuery(uint32_t type, IQuery** out)
{
    if (!out || type != QueryTypeEvent)
        return ErrNotAvailable;
    *out = new CGLQuery(m_Link);
    return Ok;
}

Result CGLDevice::GetRenderTarget(uint32_t index, ISurface** out)
{
    if (!out || index != 0 || !m_RenderTarget)
        return ErrInvalidCall;
    m_RenderTarget->AddRef();
    *out = m_RenderTarget;
    return Ok;
}

Result CGLDevice::SetRenderTarget(uint32_t index, ISurface* surface)
{
    auto* s = static_cast<CGLSurface*>(surface);
    if (index != 0 || !s || !(s->GetDesc().Usage & UsageRenderTarget))
        return ErrInvalidCall;
    Rebind(m_RenderTarget, s);
    return Ok;
}

Result CGLDevice::GetRenderTargetData(ISurface* renderTarget, ISurface* destination)
{
    auto* source = static_cast<CGLSurface*>(renderTarget);
    auto* dest = static_cast<CGLSurface*>(destination);
    if (!source || !dest || dest->Texture() || dest->Memory().empty())
        return ErrInvalidCall;
    SurfaceDesc s = source->GetDesc(), d = dest->GetDesc();
    if (!(s.Usage & UsageRenderTarget) || s.Width != d.Width || s.Height != d.Height ||
        (d.Format != FmtA8R8G8B8 && d.Format != FmtX8R8G8B8))
        return ErrInvalidCall;
    if (m_State != State::Ok)
        return ErrDeviceLost;
    GLuint fb = source->Texture() ? source->Texture()->Framebuffer() : m_FrameInWindow ? 0 : m_BackFramebuffer;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fb);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, GLsizei(d.Width), GLsizei(d.Height), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, dest->Memory().data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    if (fb == 0) { // the window's rows run bottom first
        const size_t row = size_t(d.Width) * 4;
        uint8_t* bits = dest->Memory().data();
        for (size_t top = 0, bottom = d.Height; top + 1 < bottom; ++top, --bottom)
            std::swap_ranges(bits + top * row, bits + (top + 1) * row, bits + (bottom - 1) * row);
    }
    if (s.Format == FmtX8R8G8B8) // no alpha in the back buffer
        for (size_t i = 3; i < dest->Memory().size(); i += 4)
            dest->Memory()[i] = 0xFF;
    return glGetError() == GL_NO_ERROR ? Ok : ErrInvalidCall;
}

} // namespace qz::device
