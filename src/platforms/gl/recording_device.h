#pragma once
#include <map>
#include <vector>

#include "platforms/gl/device.h"

namespace qz::device {

// A device that draws nothing and keeps every call, for tests that run without a display.
// Textures and surfaces hold real memory (lock, unlock and read-back work); Clear fills the
// current render target, so read-back shows the clear colour.
enum class Call {
    TestCooperativeLevel, Reset, BeginScene, EndScene, Present, Clear, SetRenderState, SetTextureStageState,
    SetSamplerState, SetTexture, SetFVF, SetPixelShader, SetPixelShaderConstantF, SetScissorRect, DrawPrimitiveUP,
    CreateTexture, CreateOffscreenPlainSurface, CreatePixelShader, CreateQuery, GetRenderTarget, SetRenderTarget,
    GetRenderTargetData, GetDeviceCaps,
};
const char* CallName(Call call);

struct RecordedCall {
    Call Kind;
    uint32_t A = 0, B = 0, C = 0; // the call's numbers (stage, state, value, type, count, stride...)
    const void* Object = nullptr;  // the object passed (texture, shader, surface), for identity only
    std::vector<uint8_t> Data;     // vertices of a draw, constants, a scissor rectangle
};

class CRecordingDevice : public IDevice {
public:
    explicit CRecordingDevice(const PresentParameters& params);

    // The calls so far; ClearCalls forgets them.
    const std::vector<RecordedCall>& Calls() const { return m_Calls; }
    void ClearCalls() { m_Calls.clear(); }
    size_t CountCalls(Call kind) const;
    std::vector<const RecordedCall*> CallsOf(Call kind) const;
    // Keep the vertex bytes of draws (on by default; benchmarks turn it off).
    void SetKeepVertices(bool keep) { m_KeepVertices = keep; }
    // Keep no record at all (benchmarks).
    void SetRecording(bool on) { m_Recording = on; }
    // The next call of that kind fails with the result (once).
    void FailNext(Call kind, Result result) { m_Failures[kind] = result; }
    // The pixel-shader version GetDeviceCaps reports (2.0 unless set).
    void SetPixelShaderVersion(uint32_t version) { m_PixelShaderVersion = version; }

    uint32_t GetBackBufferWidth() const { return m_Params.BackBufferWidth; }
    uint32_t GetBackBufferHeight() const { return m_Params.BackBufferHeight; }
    const PresentParameters& GetPresentParameters() const { return m_Params; }
    int GetLiveDefaultPoolObjects() const { return m_DefaultPoolObjects; }
    bool InScene() const { return m_InScene; }
    IPixelShader* GetCurrentPixelShader() const { return m_Shader; }
    ITexture* GetCurrentTexture(uint32_t stage) const { return stage < MaxStages ? m_Textures[stage] : nullptr; }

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
    Result SetPixelShaderConstantF(uint32_t startRegister, const float* data, uint32_t vector4Count) override;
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
    void ReportLost(bool canResetNow = true) override;

    // Used by the device's own objects.
    void ObjectCreated(Pool pool) { m_DefaultPoolObjects += pool == PoolDefault ? 1 : 0; }
    void ObjectDestroyed(Pool pool) { m_DefaultPoolObjects -= pool == PoolDefault ? 1 : 0; }

protected:
    ~CRecordingDevice() override;

private:
    RecordedCall& Record(Call kind, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0, const void* object = nullptr);
    bool TakeFailure(Call kind, Result& result);
    void ReleaseBindings();
    void MakeBackBuffer();

    enum class State { Ok, Lost, NotReset };
    PresentParameters m_Params;
    std::shared_ptr<CRecordingDevice*> m_Self;
    std::vector<RecordedCall> m_Calls;
    std::map<Call, Result> m_Failures;
    bool m_KeepVertices = true;
    bool m_Recording = true;
    bool m_InScene = false;
    State m_State = State::Ok;
    int m_DefaultPoolObjects = 0;
    uint32_t m_PixelShaderVersion = PixelShaderVersion(2, 0);
    ITexture* m_Textures[MaxStages] = {};
    IPixelShader* m_Shader = nullptr;
    ISurface* m_BackBuffer = nullptr;
    ISurface* m_RenderTarget = nullptr;
};

class CRecordingSystem : public ISystem {
public:
    CRecordingSystem();
    // Display modes the adapter reports (X8R8G8B8).
    void SetModes(std::vector<DisplayMode> modes) { m_Modes = std::move(modes); }
    // Makes the next CreateDevice fail with the result.
    void FailNextCreate(Result result) { m_CreateFailure = result; }
    // The device made last (the system keeps no reference; valid while its creator holds it).
    CRecordingDevice* GetLastDevice() const { return m_LastDevice; }
    int GetCreateCount() const { return m_CreateCount; }

    uint32_t GetAdapterModeCount(uint32_t adapter, Format format) override;
    Result EnumAdapterModes(uint32_t adapter, Format format, uint32_t index, DisplayMode* out) override;
    Result CreateDevice(uint32_t adapter, void* window, uint32_t behaviourFlags, PresentParameters* params,
                        IDevice** out) override;

private:
    std::vector<DisplayMode> m_Modes;
    Result m_CreateFailure = Ok;
    CRecordingDevice* m_LastDevice = nullptr;
    int m_CreateCount = 0;
};

} // namespace qz::device
