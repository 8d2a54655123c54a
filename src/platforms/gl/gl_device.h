#pragma once
// Private to the OpenGL device (src/platforms/gl); code outside includes device.h.
#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdint>
#include <set>
#include <string>

#include "platforms/gl/device.h"
#include "platforms/gl/gl_device_link.h"
#include "platforms/gl/gl_fixed_programs.h"

namespace qz::device {

class CGLPixelShader;
class CGLSurface;
class CGLTexture;

// Pixel-shader constant registers c0... the device keeps.
constexpr uint32_t kMaxConstants = 256;

// One line on the renderer's log channel.
void Log(int level, const char* format, const char* text);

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
    bool WindowKeepsBackBuffer() const;
    void BindTarget();
    bool ApplyDrawState();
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

    // Two streaming vertex buffers take turns: one is filled front to back, draw after draw, while
    // the draws that read the other finish; when the filling one is full the other is taken up
    // again as it is if the fence set on leaving it has passed, else given new storage. The driver
    // neither waits for a draw that still reads a buffer nor makes and clears new storage for
    // every draw.
    struct StreamBuffer {
        GLuint Vao = 0, Vbo = 0;
        GLsizeiptr Bytes = 0;
        GLsync DoneWith = nullptr;
    };
    StreamBuffer m_Streams[2];
    uint32_t m_Stream = 0;
    GLsizeiptr m_StreamUsed = 0;
    StreamBuffer& NextStreamRoom(GLsizeiptr bytes);
    CGLFixedPrograms m_FixedPrograms;
    GLuint m_Samplers[MaxStages] = {};
    GLuint m_BackTexture = 0, m_BackFramebuffer = 0;
    CGLSurface* m_BackBuffer = nullptr;
    // A frame whose back buffer is the size of the window is drawn straight into the window and
    // presented by a swap alone; otherwise it is drawn into m_BackFramebuffer, which Present
    // stretches into the window. The window must keep the back buffer's pixels as they are (eight
    // bits a colour channel, one sample) and the driver must offer clip control.
    bool m_WindowKeepsBackBuffer = false;
    bool m_FrameInWindow = false;
    bool m_UpperLeftOrigin = false;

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

} // namespace qz::device
