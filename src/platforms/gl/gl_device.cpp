// The device on OpenGL 3.3 core. Every target (the back buffer too) is a framebuffer object whose
// row 0 is the picture's top row, as in Direct3D memory; Present blits the back buffer upright
// into the window. The vertex stage maps pre-transformed positions to the target and adds back
// Direct3D 9's half-pixel offset; the fragment stage reproduces the fixed-function texture stages
// the game sets, or runs a pixel shader compiled from HLSL.
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "diag/log.h"
#include "platforms/gl/device.h"

namespace qz::device {

namespace {

constexpr uint32_t kMaxConstants = 256;
constexpr uint32_t kFixedStages = 2;

void Log(int level, const char* format, const char* text)
{
    diag::CLog::Instance().Write("renderer", level, format, text);
}

const char* kVertexHeader = R"(#version 330 core
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec4 aDiffuse;
layout(location = 2) in vec4 aSpecular;
layout(location = 3) in vec2 aTexCoord;
uniform vec2 qz_TargetSize;
)";

// Pre-transformed positions are pixel coordinates with Direct3D 9's pixel centres on integers:
// adding half a pixel puts them on OpenGL's centres, so each vertex lands on the same pixel.
const char* kVertexMain = R"(
void main()
{
    vec2 p = (aPosition.xy + vec2(0.5)) / qz_TargetSize * 2.0 - 1.0;
    gl_Position = vec4(p, 0.0, 1.0);
)";

const char* kFixedFragment = R"(#version 330 core
in vec4 qz_Color0;
in vec4 qz_Color1;
in vec2 qz_TexCoord0;
uniform sampler2D qz_Stage0;
uniform sampler2D qz_Stage1;
uniform ivec2 qz_HasTexture;
uniform ivec3 qz_ColorOp[2];
uniform ivec3 qz_AlphaOp[2];
out vec4 qz_Out;

vec4 Arg(int a, vec4 current, vec4 tex)
{
    int which = a & 15;
    vec4 r = which == 0 ? qz_Color0 : which == 1 ? current : which == 2 ? tex : which == 4 ? qz_Color1 : vec4(1.0);
    return (a & 16) != 0 ? vec4(1.0) - r : r;
}

vec4 Op(int op, vec4 a, vec4 b)
{
    if (op == 2) return a;
    if (op == 3) return b;
    if (op == 4) return a * b;
    if (op == 5) return clamp(a * b * 2.0, 0.0, 1.0);
    if (op == 6) return clamp(a * b * 4.0, 0.0, 1.0);
    if (op == 7) return clamp(a + b, 0.0, 1.0);
    if (op == 8) return clamp(a + b - 0.5, 0.0, 1.0);
    if (op == 10) return clamp(a - b, 0.0, 1.0);
    return a;
}

void main()
{
    vec4 current = qz_Color0;
    for (int s = 0; s < 2; ++s) {
        if (qz_ColorOp[s].x == 1)
            break;
        // A stage without a texture reads opaque white, as the fixed-function pipeline does.
        vec4 tex = vec4(1.0);
        if (s == 0 && qz_HasTexture.x != 0) tex = texture(qz_Stage0, qz_TexCoord0);
        if (s == 1 && qz_HasTexture.y != 0) tex = texture(qz_Stage1, qz_TexCoord0);
        vec3 c = Op(qz_ColorOp[s].x, Arg(qz_ColorOp[s].y, current, tex), Arg(qz_ColorOp[s].z, current, tex)).rgb;
        float a = current.a;
        if (qz_AlphaOp[s].x != 1)
            a = Op(qz_AlphaOp[s].x, Arg(qz_AlphaOp[s].y, current, tex), Arg(qz_AlphaOp[s].z, current, tex)).a;
        current = vec4(c, a);
    }
    qz_Out = current;
}
)";

std::string VertexSource(const std::vector<std::pair<std::string, uint32_t>>& inputs)
{
    static const char* types[] = {"", "float", "vec2", "vec3", "vec4"};
    std::string s = kVertexHeader;
    for (const auto& [name, n] : inputs)
        s += std::string("out ") + types[n] + " " + name + ";\n";
    s += kVertexMain;
    for (const auto& [name, n] : inputs) {
        std::string value = name == "qz_TexCoord0" ? "vec4(aTexCoord, 0.0, 1.0)"
                            : name == "qz_Color1"  ? "aSpecular"
                                                   : "aDiffuse";
        static const char* swizzle[] = {"", ".x", ".xy", ".xyz", ""};
        s += "    " + name + " = " + value + swizzle[n] + ";\n";
    }
    s += "}\n";
    return s;
}

GLuint CompileStage(GLenum kind, const std::string& source, std::string& log)
{
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buffer[2048] = {};
        glGetShaderInfoLog(shader, sizeof(buffer) - 1, nullptr, buffer);
        log = buffer;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint LinkProgram(const std::string& vertex, const std::string& fragment, std::string& log)
{
    GLuint vs = CompileStage(GL_VERTEX_SHADER, vertex, log);
    if (!vs)
        return 0;
    GLuint fs = CompileStage(GL_FRAGMENT_SHADER, fragment, log);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glBindAttribLocation(program, 0, "aPosition");
    glBindAttribLocation(program, 1, "aDiffuse");
    glBindAttribLocation(program, 2, "aSpecular");
    glBindAttribLocation(program, 3, "aTexCoord");
    glBindFragDataLocation(program, 0, "qz_Out");
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buffer[2048] = {};
        glGetProgramInfoLog(program, sizeof(buffer) - 1, nullptr, buffer);
        log = buffer;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

struct GLFormat {
    GLint Internal;
    GLenum Format;
    GLenum Type;
    bool Compressed;
};

bool MapFormat(Format format, GLFormat& out)
{
    switch (format) {
    case FmtA8R8G8B8:
    case FmtX8R8G8B8: out = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, false}; return true;
    case FmtA4R4G4B4: out = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, false}; return true;
    case FmtR5G6B5: out = {GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, false}; return true;
    case FmtA1R5G5B5: out = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false}; return true;
    case FmtDXT1: out = {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, true}; return true;
    case FmtDXT3: out = {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, true}; return true;
    case FmtDXT5: out = {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, true}; return true;
    default: return false;
    }
}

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

class CGLDevice;
using DeviceLink = std::shared_ptr<CGLDevice*>;

class CGLTexture;

// A surface: the back buffer, a level of a texture, or plain system memory.
class CGLSurface : public ISurface {
public:
    CGLSurface(const SurfaceDesc& desc, CGLTexture* texture, uint32_t level);
    SurfaceDesc GetDesc() const override { return m_Desc; }
    Result LockRect(LockedRect* out, const Rect* rect, uint32_t flags) override;
    Result UnlockRect() override;
    CGLTexture* Texture() const { return m_Texture; }
    uint32_t Level() const { return m_Level; }
    std::vector<uint8_t>& Memory() { return m_Memory; }

protected:
    ~CGLSurface() override;

private:
    SurfaceDesc m_Desc;
    CGLTexture* m_Texture;
    uint32_t m_Level;
    std::vector<uint8_t> m_Memory;
    bool m_Locked = false;
};

class CGLTexture : public ITexture {
public:
    CGLTexture(DeviceLink link, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
               Pool pool);
    bool Create(); // the OpenGL objects, from the shadow copy when there is one
    void Forget() { m_Name = 0; m_Framebuffer = 0; } // the context went away with them
    SurfaceDesc GetLevelDesc(uint32_t level) const override
    {
        return level < m_Descs.size() ? m_Descs[level] : SurfaceDesc{};
    }
    uint32_t GetLevelCount() const override { return uint32_t(m_Descs.size()); }
    Result LockRect(uint32_t level, LockedRect* out, const Rect* rect, uint32_t flags) override;
    Result UnlockRect(uint32_t level) override;
    Result GetSurfaceLevel(uint32_t level, ISurface** out) override;
    GLuint Name() const { return m_Name; }
    GLuint Framebuffer();
    bool IsRenderTarget() const { return (m_Descs[0].Usage & UsageRenderTarget) != 0; }
    Pool GetPool() const { return m_Descs[0].Pool; }

protected:
    ~CGLTexture() override;

private:
    void Upload(uint32_t level);

    DeviceLink m_Link;
    std::vector<SurfaceDesc> m_Descs;
    std::vector<std::vector<uint8_t>> m_Shadow; // managed textures keep their bytes, as the managed pool does
    std::vector<bool> m_Locked;
    std::vector<uint32_t> m_LockFlags;
    GLFormat m_Format{};
    GLuint m_Name = 0;
    GLuint m_Framebuffer = 0;
};

class CGLPixelShader : public IPixelShader {
public:
    CGLPixelShader(DeviceLink link, const CompiledShader& code) : m_Link(std::move(link)), m_Code(code) {}
    bool Create(std::string& log);
    void Forget() { m_Program = 0; }
    GLuint Program() const { return m_Program; }
    GLint ConstantsLocation() const { return m_Constants; }
    GLint TargetSizeLocation() const { return m_TargetSize; }
    uint32_t ConstantRegisters() const { return m_Code.ConstantRegisters; }

protected:
    ~CGLPixelShader() override;

private:
    DeviceLink m_Link;
    CompiledShader m_Code;
    GLuint m_Program = 0;
    GLint m_Constants = -1;
    GLint m_TargetSize = -1;
};

class CGLQuery : public IQuery {
public:
    explicit CGLQuery(DeviceLink link) : m_Link(std::move(link)) {}
    Result Issue(uint32_t flags) override;
    Result GetData(void* data, uint32_t size, uint32_t flags) override;

protected:
    ~CGLQuery() override;

private:
    DeviceLink m_Link;
    GLsync m_Fence = nullptr;
};

class CGLDevice : public IDevice {
public:
    CGLDevice(SDL_Window* window, SDL_GLContext context);
    bool Init(PresentParameters& params, std::string& error);

    Result TestCooperativeLevel() override;
    Result Reset(PresentParameters* params) override;
    Result GetDeviceCaps(Caps* caps) override;
    Result BeginScene() override;
    Result EndScene() override;
    Result Present() override;
    Result Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) override;
    Result SetRenderState(RenderState state, uint32_t value) override;
    Result SetTextureStageState(uint32_t stage, TextureStageState type, uint32_t value) override;
    Result SetSamplerState(uint32_t sampler, SamplerState type, uint32_t value) override;
    Result SetTexture(uint32_t stage, ITexture* texture) override;
    Result SetFVF(uint32_t fvf) override;
    Result SetPixelShader(IPixelShader* shader) override;
    Result SetPixelShaderConstantF(uint32_t startRegister, const float* data, uint32_t count) override;
    Result SetScissorRect(const Rect* rect) override;
    Result DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices, uint32_t stride) override;
    Result CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format, Pool pool,
                         ITexture** out) override;
    Result CreateOffscreenPlainSurface(uint32_t width, uint32_t height, Format format, Pool pool,
                                       ISurface** out) override;
    Result CreatePixelShader(const CompiledShader& code, IPixelShader** out) override;
    Result CreateQuery(uint32_t type, IQuery** out) override;
    Result GetRenderTarget(uint32_t index, ISurface** out) override;
    Result SetRenderTarget(uint32_t index, ISurface* surface) override;
    Result GetRenderTargetData(ISurface* renderTarget, ISurface* destination) override;
    void ReportLost(bool canResetNow) override;

    bool IsLost() const { return m_State != State::Ok; }
    void TextureCreated(CGLTexture* t) { m_TextureObjects.insert(t); }
    void TextureDestroyed(CGLTexture* t);
    void ShaderCreated(CGLPixelShader* s) { m_Shaders.insert(s); }
    void ShaderDestroyed(CGLPixelShader* s) { m_Shaders.erase(s); }
    bool HasS3tc() const { return m_HasS3tc; }

protected:
    ~CGLDevice() override;

private:
    enum class State { Ok, Lost, NotReset };
    bool CreateObjects(std::string& error);
    void DestroyObjects();
    bool MakeBackBuffer(uint32_t width, uint32_t height);
    void BindTarget();
    void ApplyDrawState();
    void ReleaseBindings();
    GLuint TargetFramebuffer() const;

    DeviceLink m_Link;
    SDL_Window* m_Window;
    SDL_GLContext m_Context;
    PresentParameters m_Params;
    State m_State = State::Ok;
    bool m_InScene = false;
    bool m_HasS3tc = false;
    GLint m_MaxTexture = 2048;

    GLuint m_Vao = 0, m_Vbo = 0, m_FixedProgram = 0;
    GLint m_FixedTargetSize = -1, m_FixedHasTexture = -1, m_FixedColorOp = -1, m_FixedAlphaOp = -1;
    GLuint m_Samplers[MaxStages] = {};
    GLuint m_BackTexture = 0, m_BackFramebuffer = 0;
    CGLSurface* m_BackBuffer = nullptr;

    uint32_t m_RenderStates[256] = {};
    uint32_t m_StageStates[MaxStages][32] = {};
    uint32_t m_SamplerStates[MaxStages][16] = {};
    CGLTexture* m_Textures[MaxStages] = {};
    CGLPixelShader* m_Shader = nullptr;
    CGLSurface* m_RenderTarget = nullptr;
    Rect m_Scissor{};
    float m_Constants[kMaxConstants * 4] = {};
    uint32_t m_Fvf = 0;
    std::set<CGLTexture*> m_TextureObjects;
    std::set<CGLPixelShader*> m_Shaders;
    int m_DefaultPoolObjects = 0;

    friend class CGLTexture;
    friend class CGLSurface;
};

// --- surfaces ---

CGLSurface::CGLSurface(const SurfaceDesc& desc, CGLTexture* texture, uint32_t level)
    : m_Desc(desc), m_Texture(texture), m_Level(level)
{
    if (m_Texture)
        m_Texture->AddRef();
    else if (desc.Pool != PoolDefault)
        m_Memory.assign(size_t(RowBytes(desc.Format, desc.Width)) * RowCount(desc.Format, desc.Height), 0);
}

CGLSurface::~CGLSurface()
{
    if (m_Texture)
        m_Texture->Release();
}

Result CGLSurface::LockRect(LockedRect* out, const Rect* rect, uint32_t flags)
{
    if (m_Texture)
        return m_Texture->LockRect(m_Level, out, rect, flags);
    size_t offset = 0;
    if (!out || m_Locked || m_Memory.empty() || !LockOffset(m_Desc, rect, offset))
        return ErrInvalidCall;
    out->Pitch = int32_t(RowBytes(m_Desc.Format, m_Desc.Width));
    out->Bits = m_Memory.data() + offset;
    m_Locked = true;
    return Ok;
}

Result CGLSurface::UnlockRect()
{
    if (m_Texture)
        return m_Texture->UnlockRect(m_Level);
    if (!m_Locked)
        return ErrInvalidCall;
    m_Locked = false;
    return Ok;
}

// --- textures ---

CGLTexture::CGLTexture(DeviceLink link, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                       Format format, Pool pool)
    : m_Link(std::move(link)), m_Descs(LevelDescs(width, height, levels, usage, format, pool))
{
    for (const SurfaceDesc& d : m_Descs) {
        m_Shadow.emplace_back();
        if (!(usage & UsageRenderTarget))
            m_Shadow.back().assign(size_t(RowBytes(format, d.Width)) * RowCount(format, d.Height), 0);
    }
    m_Locked.assign(m_Descs.size(), false);
    m_LockFlags.assign(m_Descs.size(), 0);
    MapFormat(format, m_Format);
    (*m_Link)->TextureCreated(this);
    if (pool == PoolDefault)
        (*m_Link)->m_DefaultPoolObjects++;
}

CGLTexture::~CGLTexture()
{
    if (CGLDevice* device = *m_Link) {
        device->TextureDestroyed(this);
        if (GetPool() == PoolDefault)
            device->m_DefaultPoolObjects--;
        if (m_Framebuffer)
            glDeleteFramebuffers(1, &m_Framebuffer);
        if (m_Name)
            glDeleteTextures(1, &m_Name);
    }
}

bool CGLTexture::Create()
{
    glGenTextures(1, &m_Name);
    glBindTexture(GL_TEXTURE_2D, m_Name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(m_Descs.size() - 1));
    if (m_Descs[0].Format == FmtX8R8G8B8)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (uint32_t level = 0; level < m_Descs.size(); ++level) {
        const auto& d = m_Descs[level];
        if (m_Format.Compressed)
            glCompressedTexImage2D(GL_TEXTURE_2D, GLint(level), GLenum(m_Format.Internal), GLsizei(d.Width),
                                   GLsizei(d.Height), 0, GLsizei(m_Shadow[level].size()), m_Shadow[level].data());
        else
            glTexImage2D(GL_TEXTURE_2D, GLint(level), m_Format.Internal, GLsizei(d.Width), GLsizei(d.Height), 0,
                         m_Format.Format, m_Format.Type, m_Shadow[level].empty() ? nullptr : m_Shadow[level].data());
    }
    if (IsRenderTarget()) {
        // A fresh render target is black and transparent, not whatever the driver had there.
        GLuint fb = Framebuffer();
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    return glGetError() == GL_NO_ERROR;
}

GLuint CGLTexture::Framebuffer()
{
    if (!m_Framebuffer && m_Name) {
        glGenFramebuffers(1, &m_Framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Name, 0);
    }
    return m_Framebuffer;
}

Result CGLTexture::LockRect(uint32_t level, LockedRect* out, const Rect* rect, uint32_t flags)
{
    // Render targets live only on the device; their pixels come back through GetRenderTargetData.
    size_t offset = 0;
    if (!out || level >= m_Descs.size() || m_Locked[level] || IsRenderTarget() ||
        !LockOffset(m_Descs[level], rect, offset))
        return ErrInvalidCall;
    out->Pitch = int32_t(RowBytes(m_Descs[level].Format, m_Descs[level].Width));
    out->Bits = m_Shadow[level].data() + offset;
    m_Locked[level] = true;
    m_LockFlags[level] = flags;
    return Ok;
}

Result CGLTexture::UnlockRect(uint32_t level)
{
    if (level >= m_Descs.size() || !m_Locked[level])
        return ErrInvalidCall;
    m_Locked[level] = false;
    if (!(m_LockFlags[level] & LockReadOnly))
        Upload(level);
    return Ok;
}

void CGLTexture::Upload(uint32_t level)
{
    CGLDevice* device = *m_Link;
    if (!device || !m_Name)
        return; // the bytes stay in the shadow copy and go up when the texture is made again
    const auto& d = m_Descs[level];
    glBindTexture(GL_TEXTURE_2D, m_Name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (m_Format.Compressed)
        glCompressedTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, GLsizei(d.Width), GLsizei(d.Height),
                                  GLenum(m_Format.Internal), GLsizei(m_Shadow[level].size()), m_Shadow[level].data());
    else
        glTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, GLsizei(d.Width), GLsizei(d.Height), m_Format.Format,
                        m_Format.Type, m_Shadow[level].data());
}

Result CGLTexture::GetSurfaceLevel(uint32_t level, ISurface** out)
{
    if (!out || level >= m_Descs.size())
        return ErrInvalidCall;
    *out = new CGLSurface(m_Descs[level], this, level);
    return Ok;
}

// --- pixel shaders ---

bool CGLPixelShader::Create(std::string& log)
{
    m_Program = LinkProgram(VertexSource(m_Code.Inputs), m_Code.Glsl, log);
    if (!m_Program)
        return false;
    glUseProgram(m_Program);
    for (const auto& [name, stage] : m_Code.Samplers)
        glUniform1i(glGetUniformLocation(m_Program, name.c_str()), GLint(stage));
    m_Constants = m_Code.ConstantArrayName.empty() ? -1 : glGetUniformLocation(m_Program, m_Code.ConstantArrayName.c_str());
    if (m_Constants < 0 && !m_Code.ConstantArrayName.empty())
        m_Constants = glGetUniformLocation(m_Program, (m_Code.ConstantArrayName + "[0]").c_str());
    m_TargetSize = glGetUniformLocation(m_Program, "qz_TargetSize");
    return true;
}

CGLPixelShader::~CGLPixelShader()
{
    if (CGLDevice* device = *m_Link) {
        device->ShaderDestroyed(this);
        if (m_Program)
            glDeleteProgram(m_Program);
    }
}

// --- queries ---

Result CGLQuery::Issue(uint32_t flags)
{
    CGLDevice* device = *m_Link;
    if (!device || device->IsLost())
        return ErrDeviceLost;
    if (m_Fence)
        glDeleteSync(m_Fence);
    m_Fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    return Ok;
}

Result CGLQuery::GetData(void*, uint32_t, uint32_t flags)
{
    CGLDevice* device = *m_Link;
    if (!device || device->IsLost())
        return ErrDeviceLost;
    if (!m_Fence)
        return ErrInvalidCall;
    GLenum r = glClientWaitSync(m_Fence, (flags & GetDataFlush) ? GL_SYNC_FLUSH_COMMANDS_BIT : 0, 0);
    if (r == GL_TIMEOUT_EXPIRED)
        return ResultFalse;
    return r == GL_WAIT_FAILED ? ErrDeviceLost : Ok;
}

CGLQuery::~CGLQuery()
{
    if (*m_Link && m_Fence)
        glDeleteSync(m_Fence);
}

// --- the device ---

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
    glGenVertexArrays(1, &m_Vao);
    glBindVertexArray(m_Vao);
    glGenBuffers(1, &m_Vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m_Vbo);
    glBufferData(GL_ARRAY_BUFFER, 192000, nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 32, reinterpret_cast<void*>(16));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 32, reinterpret_cast<void*>(20));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(24));

    std::vector<std::pair<std::string, uint32_t>> fixedInputs = {{"qz_Color0", 4}, {"qz_Color1", 4}, {"qz_TexCoord0", 2}};
    m_FixedProgram = LinkProgram(VertexSource(fixedInputs), kFixedFragment, error);
    if (!m_FixedProgram)
        return false;
    glUseProgram(m_FixedProgram);
    glUniform1i(glGetUniformLocation(m_FixedProgram, "qz_Stage0"), 0);
    glUniform1i(glGetUniformLocation(m_FixedProgram, "qz_Stage1"), 1);
    m_FixedTargetSize = glGetUniformLocation(m_FixedProgram, "qz_TargetSize");
    m_FixedHasTexture = glGetUniformLocation(m_FixedProgram, "qz_HasTexture");
    m_FixedColorOp = glGetUniformLocation(m_FixedProgram, "qz_ColorOp");
    m_FixedAlphaOp = glGetUniformLocation(m_FixedProgram, "qz_AlphaOp");

    glGenSamplers(GLsizei(MaxStages), m_Samplers);
    for (uint32_t s = 0; s < MaxStages; ++s) {
        for (uint32_t t : {SampAddressU, SampAddressV, SampMagFilter, SampMinFilter, SampMipFilter})
            SetSamplerState(s, SamplerState(t), m_SamplerStates[s][t]);
        glBindSampler(s, m_Samplers[s]);
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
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
    if (m_FixedProgram)
        glDeleteProgram(m_FixedProgram);
    if (m_Vbo)
        glDeleteBuffers(1, &m_Vbo);
    if (m_Vao)
        glDeleteVertexArrays(1, &m_Vao);
    m_BackFramebuffer = m_BackTexture = m_FixedProgram = m_Vbo = m_Vao = 0;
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
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(width), GLsizei(height), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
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
    return ok;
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
    return m_BackFramebuffer;
}

void CGLDevice::BindTarget()
{
    glBindFramebuffer(GL_FRAMEBUFFER, TargetFramebuffer());
    SurfaceDesc d = m_RenderTarget ? m_RenderTarget->GetDesc() : SurfaceDesc{};
    glViewport(0, 0, GLsizei(d.Width), GLsizei(d.Height));
    if (m_RenderStates[RsScissorTestEnable]) {
        glEnable(GL_SCISSOR_TEST);
        // Rows are stored top first, so the rectangle needs no flip.
        glScissor(m_Scissor.left, m_Scissor.top, std::max(0, m_Scissor.right - m_Scissor.left),
                  std::max(0, m_Scissor.bottom - m_Scissor.top));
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

void CGLDevice::ApplyDrawState()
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
        return;
    }
    glUseProgram(m_FixedProgram);
    glUniform2f(m_FixedTargetSize, float(d.Width), float(d.Height));
    glUniform2i(m_FixedHasTexture, m_Textures[0] ? 1 : 0, m_Textures[1] ? 1 : 0);
    GLint colorOps[kFixedStages * 3], alphaOps[kFixedStages * 3];
    for (uint32_t s = 0; s < kFixedStages; ++s) {
        colorOps[s * 3] = GLint(m_StageStates[s][TssColorOp]);
        colorOps[s * 3 + 1] = GLint(m_StageStates[s][TssColorArg1]);
        colorOps[s * 3 + 2] = GLint(m_StageStates[s][TssColorArg2]);
        alphaOps[s * 3] = GLint(m_StageStates[s][TssAlphaOp]);
        alphaOps[s * 3 + 1] = GLint(m_StageStates[s][TssAlphaArg1]);
        alphaOps[s * 3 + 2] = GLint(m_StageStates[s][TssAlphaArg2]);
    }
    glUniform3iv(m_FixedColorOp, kFixedStages, colorOps);
    glUniform3iv(m_FixedAlphaOp, kFixedStages, alphaOps);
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
    ApplyDrawState();
    glBindVertexArray(m_Vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_Vbo);
    // Orphan the streaming buffer each draw so the driver never waits on the previous one.
    GLsizeiptr bytes = GLsizeiptr(count) * 32;
    glBufferData(GL_ARRAY_BUFFER, std::max<GLsizeiptr>(bytes, 192000), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices);
    glDrawArrays(mode, 0, GLsizei(count));
    return Ok;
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
    GLuint fb = source->Texture() ? source->Texture()->Framebuffer() : m_BackFramebuffer;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fb);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, GLsizei(d.Width), GLsizei(d.Height), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, dest->Memory().data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    if (s.Format == FmtX8R8G8B8) // no alpha in the back buffer
        for (size_t i = 3; i < dest->Memory().size(); i += 4)
            dest->Memory()[i] = 0xFF;
    return glGetError() == GL_NO_ERROR ? Ok : ErrInvalidCall;
}

// --- the system ---

class CGLSystem : public ISystem {
public:
    ~CGLSystem() override
    {
        if (m_VideoStarted)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    bool StartVideo()
    {
        if (!m_VideoStarted && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
            m_VideoStarted = true;
        return m_VideoStarted;
    }
    uint32_t GetAdapterModeCount(uint32_t adapter, Format format) override
    {
        if (adapter != 0 || format != FmtX8R8G8B8 || !StartVideo())
            return 0;
        int n = SDL_GetNumDisplayModes(0);
        return n > 0 ? uint32_t(n) : 0;
    }
    Result EnumAdapterModes(uint32_t adapter, Format format, uint32_t index, DisplayMode* out) override
    {
        SDL_DisplayMode mode{};
        if (!out || adapter != 0 || format != FmtX8R8G8B8 || !StartVideo() ||
            SDL_GetDisplayMode(0, int(index), &mode) != 0)
            return ErrInvalidCall;
        *out = DisplayMode{uint32_t(mode.w), uint32_t(mode.h), uint32_t(mode.refresh_rate), FmtX8R8G8B8};
        return Ok;
    }
    Result CreateDevice(uint32_t adapter, void* window, uint32_t, PresentParameters* params, IDevice** out) override
    {
        auto* sdlWindow = static_cast<SDL_Window*>(window ? window : params ? params->DeviceWindow : nullptr);
        if (!out || !params || adapter != 0 || !sdlWindow)
            return ErrInvalidCall;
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
        PresentParameters p = *params;
        p.DeviceWindow = sdlWindow;
        std::string error;
        if (!device->Init(p, error)) {
            Log(diag::LogError, "OpenGL device cannot be made: %s", error.c_str());
            device->Release();
            return ErrNotAvailable;
        }
        *params = p;
        *out = device;
        return Ok;
    }

private:
    bool m_VideoStarted = false;
};

} // namespace

std::unique_ptr<ISystem> CreateOpenGLSystem()
{
    return std::make_unique<CGLSystem>();
}

} // namespace qz::device
