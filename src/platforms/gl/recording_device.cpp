/*
 * Implements a device and a system that draw nothing. Each device call is appended to a log with
 * its numbers, object and sometimes bytes, can be made to fail once through FailNext, and
 * otherwise checks its arguments and tracks scene, loss and bindings in the manner of Direct3D 9.
 * Textures and owned surfaces hold real byte buffers and report default-pool creation and
 * destruction through a shared pointer to the device; the device nulls that pointer when it is
 * destroyed, so objects that outlive it stop reporting. Clear fills the render target's bytes and
 * GetRenderTargetData copies them, so tests can read the clear colour back.
 */
#include "platforms/gl/recording_device.h"

#include <algorithm>
#include <cstring>

namespace qz::device {

namespace {

// Memory of one surface: owned, or a level of a texture (which the surface keeps alive).
class CRecSurface : public ISurface {
public:
    // With an owner, the memory is the owner's level and the owner is kept alive; without one, the
    // surface owns a zeroed buffer and counts itself.
    CRecSurface(std::shared_ptr<CRecordingDevice*> device, const SurfaceDesc& desc, std::vector<uint8_t>* memory, IObject* owner)
        : m_Device(std::move(device)), m_Desc(desc), m_Memory(memory), m_Owner(owner)
    {
        if (m_Owner)
            m_Owner->AddRef();
        else {
            // Without an owner the memory argument is ignored in favour of the surface's own
            // buffer.
            m_Memory = &m_Own;
            m_Own.assign(size_t(RowBytes(desc.Format, desc.Width)) * RowCount(desc.Format, desc.Height), 0);
            // The device pointer is null for the back buffer and points to null once the device is
            // gone; either way nothing is counted.
            if (m_Device && *m_Device)
                (*m_Device)->ObjectCreated(desc.Pool);
        }
    }
    SurfaceDesc GetDesc() const override { return m_Desc; }
    Result LockRect(LockedRect* out, const Rect* rect, uint32_t flags) override
    {
        size_t offset = 0;
        if (!out || m_Locked || !LockOffset(m_Desc, rect, offset))
            return ErrInvalidCall;
        // The pitch is a full row even for a sub-rectangle; LockOffset supplies the start of the
        // rectangle.
        out->Pitch = int32_t(RowBytes(m_Desc.Format, m_Desc.Width));
        out->Bits = m_Memory->data() + offset;
        m_Locked = true;
        return Ok;
    }
    Result UnlockRect() override
    {
        if (!m_Locked)
            return ErrInvalidCall;
        m_Locked = false;
        return Ok;
    }
    // Returns the owner's level or the surface's own buffer; GetRenderTargetData and Clear write
    // through it.
    std::vector<uint8_t>& Memory() { return *m_Memory; }

protected:
    // Owned surfaces uncount themselves; level surfaces only release the texture, which uncounts
    // itself.
    ~CRecSurface() override
    {
        if (m_Owner)
            m_Owner->Release();
        else if (m_Device && *m_Device)
            (*m_Device)->ObjectDestroyed(m_Desc.Pool);
    }

private:
    std::shared_ptr<CRecordingDevice*> m_Device;
    SurfaceDesc m_Desc;
    std::vector<uint8_t>* m_Memory;
    IObject* m_Owner;
    std::vector<uint8_t> m_Own;
    bool m_Locked = false;
};

class CRecTexture : public ITexture {
public:
    // Unlike the OpenGL texture, every level here gets bytes, render targets included.
    CRecTexture(std::shared_ptr<CRecordingDevice*> device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                Format format, Pool pool)
        : m_Device(device), m_Descs(LevelDescs(width, height, levels, usage, format, pool))
    {
        for (const SurfaceDesc& d : m_Descs)
            m_Levels.emplace_back(size_t(RowBytes(format, d.Width)) * RowCount(format, d.Height), 0);
        // Each entry holds the surface that carries a level's lock, or null when the level is
        // unlocked.
        m_Locked.assign(m_Descs.size(), nullptr);
        (*m_Device)->ObjectCreated(pool);
    }
    SurfaceDesc GetLevelDesc(uint32_t level) const override
    {
        return level < m_Descs.size() ? m_Descs[level] : SurfaceDesc{};
    }
    uint32_t GetLevelCount() const override { return uint32_t(m_Descs.size()); }
    // The lock goes through a fresh level surface that is kept until UnlockRect, so the texture
    // stays referenced while any level is locked.
    Result LockRect(uint32_t level, LockedRect* out, const Rect* rect, uint32_t flags) override
    {
        if (level >= m_Descs.size() || m_Locked[level] || (m_Descs[level].Usage & UsageRenderTarget))
            return ErrInvalidCall;
        ISurface* s = nullptr;
        // Cannot fail here, as the level was checked and the out pointer is valid.
        GetSurfaceLevel(level, &s);
        Result r = s->LockRect(out, rect, flags);
        // A failed lock drops the surface, leaving the level unlocked.
        if (Failed(r)) {
            s->Release();
            return r;
        }
        m_Locked[level] = s;
        return Ok;
    }
    Result UnlockRect(uint32_t level) override
    {
        if (level >= m_Descs.size() || !m_Locked[level])
            return ErrInvalidCall;
        // Unlocking and then releasing the surface drops its reference on this texture.
        m_Locked[level]->UnlockRect();
        m_Locked[level]->Release();
        m_Locked[level] = nullptr;
        return Ok;
    }
    Result GetSurfaceLevel(uint32_t level, ISurface** out) override
    {
        if (!out || level >= m_Descs.size())
            return ErrInvalidCall;
        *out = new CRecSurface(m_Device, m_Descs[level], &m_Levels[level], this);
        return Ok;
    }

protected:
    // The texture is uncounted once for all its levels, by level 0's pool.
    ~CRecTexture() override
    {
        if (*m_Device)
            (*m_Device)->ObjectDestroyed(m_Descs[0].Pool);
    }

private:
    std::shared_ptr<CRecordingDevice*> m_Device;
    std::vector<SurfaceDesc> m_Descs;
    std::vector<std::vector<uint8_t>> m_Levels;
    std::vector<ISurface*> m_Locked;
};

class CRecPixelShader : public IPixelShader {
public:
    // The compiled code is copied and kept.
    explicit CRecPixelShader(const CompiledShader& code) : m_Code(code) {}
    CompiledShader m_Code;
};

class CRecQuery : public IQuery {
public:
    // Queries complete at once; GetData reports Ok and writes nothing.
    Result Issue(uint32_t) override { return Ok; }
    Result GetData(void*, uint32_t, uint32_t) override { return Ok; }
};

} // namespace

// Names are listed in the order of Call, so a new Call needs its name at the same position.
const char* CallName(Call call)
{
    static const char* const names[] = {
        "TestCooperativeLevel", "Reset", "BeginScene", "EndScene", "Present", "Clear", "SetRenderState",
        "SetTextureStageState", "SetSamplerState", "SetTexture", "SetFVF", "SetPixelShader",
        "SetPixelShaderConstantF", "SetScissorRect", "DrawPrimitiveUP", "CreateTexture",
        "CreateOffscreenPlainSurface", "CreatePixelShader", "CreateQuery", "GetRenderTarget", "SetRenderTarget",
        "GetRenderTargetData", "GetDeviceCaps",
    };
    return names[size_t(call)];
}

// m_Self is the pointer every texture and counted surface keeps; it points here until the
// destructor nulls it.
CRecordingDevice::CRecordingDevice(const PresentParameters& params)
    : m_Params(params), m_Self(std::make_shared<CRecordingDevice*>(this))
{
    MakeBackBuffer();
}

CRecordingDevice::~CRecordingDevice()
{
    // Bindings go before the back buffer, since the render target binding holds its own reference.
    ReleaseBindings();
    if (m_BackBuffer)
        m_BackBuffer->Release();
    *m_Self = nullptr; // objects that outlive the device stop reporting to it
}

// m_RenderTarget is overwritten without a release, so it must be empty on entry, as at
// construction or after ReleaseBindings in Reset.
void CRecordingDevice::MakeBackBuffer()
{
    if (m_BackBuffer)
        m_BackBuffer->Release();
    SurfaceDesc d{FmtX8R8G8B8, UsageRenderTarget, PoolDefault, m_Params.BackBufferWidth, m_Params.BackBufferHeight};
    // The back buffer belongs to the device: it is not counted among the caller's default-pool objects.
    m_BackBuffer = new CRecSurface(nullptr, d, nullptr, nullptr);
    m_RenderTarget = m_BackBuffer;
    // m_BackBuffer and m_RenderTarget each own one reference.
    m_RenderTarget->AddRef();
}

void CRecordingDevice::ReleaseBindings()
{
    // Every stage, the shader and the render target are rebound to null.
    for (auto& t : m_Textures)
        Rebind(t, nullptr);
    Rebind(m_Shader, nullptr);
    Rebind(m_RenderTarget, nullptr);
}

RecordedCall& CRecordingDevice::Record(Call kind, uint32_t a, uint32_t b, uint32_t c, const void* object)
{
    // With recording off, callers still get a record to write into; those that fill Data check
    // m_Recording first, so the scratch stays empty.
    if (!m_Recording) {
        static thread_local RecordedCall scratch{Call::GetDeviceCaps, 0, 0, 0, nullptr, {}};
        return scratch;
    }
    // The returned reference and any pointer from CallsOf stay valid only until the next recorded
    // call or ClearCalls.
    m_Calls.push_back(RecordedCall{kind, a, b, c, object, {}});
    return m_Calls.back();
}

bool CRecordingDevice::TakeFailure(Call kind, Result& result)
{
    // Failures are one-shot: the entry is erased on use, and a second FailNext on the same kind
    // before it fires replaces the first.
    auto it = m_Failures.find(kind);
    if (it == m_Failures.end())
        return false;
    result = it->second;
    m_Failures.erase(it);
    return true;
}

size_t CRecordingDevice::CountCalls(Call kind) const
{
    return size_t(std::count_if(m_Calls.begin(), m_Calls.end(), [kind](const RecordedCall& c) { return c.Kind == kind; }));
}

std::vector<const RecordedCall*> CRecordingDevice::CallsOf(Call kind) const
{
    std::vector<const RecordedCall*> out;
    // The pointers point into m_Calls and go stale on the next recorded call or ClearCalls.
    for (const auto& c : m_Calls)
        if (c.Kind == kind)
            out.push_back(&c);
    return out;
}

Result CRecordingDevice::TestCooperativeLevel()
{
    // The call is logged before the failure check, so an injected failure still appears in the
    // log.
    Record(Call::TestCooperativeLevel);
    Result r;
    if (TakeFailure(Call::TestCooperativeLevel, r))
        return r;
    // NotReset means ReportLost(true) was called, so Reset may run now.
    return m_State == State::Ok ? Ok : m_State == State::Lost ? ErrDeviceLost : ErrDeviceNotReset;
}

Result CRecordingDevice::Reset(PresentParameters* params)
{
    Record(Call::Reset, params ? params->BackBufferWidth : 0, params ? params->BackBufferHeight : 0);
    Result r;
    if (TakeFailure(Call::Reset, r))
        return r;
    // A Lost device refuses Reset until ReportLost(true) moves it to NotReset.
    if (!params || m_State == State::Lost)
        return m_State == State::Lost ? ErrDeviceLost : ErrInvalidCall;
    // As on Direct3D 9: every default-pool object must be gone before a reset.
    if (m_DefaultPoolObjects > 0)
        return ErrInvalidCall;
    // Bindings, including the render target, are dropped before the new back buffer is made and
    // bound.
    ReleaseBindings();
    PresentParameters p = *params;
    // A windowed reset with no size keeps the current one: from 1024x768, a 0x0 request stays
    // 1024x768 and is written back to params.
    if (p.Windowed && (p.BackBufferWidth == 0 || p.BackBufferHeight == 0)) {
        p.BackBufferWidth = m_Params.BackBufferWidth;
        p.BackBufferHeight = m_Params.BackBufferHeight;
    }
    m_Params = p;
    *params = p;
    MakeBackBuffer();
    m_State = State::Ok;
    // A reset always ends any scene.
    m_InScene = false;
    return Ok;
}

Result CRecordingDevice::GetDeviceCaps(Caps* caps)
{
    Record(Call::GetDeviceCaps);
    Result r;
    if (TakeFailure(Call::GetDeviceCaps, r))
        return r;
    if (!caps)
        return ErrInvalidCall;
    caps->PixelShaderVersion = m_PixelShaderVersion;
    // 4096 matches the size limit CreateTexture enforces.
    caps->MaxTextureWidth = caps->MaxTextureHeight = 4096;
    caps->MaxSimultaneousTextures = MaxStages;
    return Ok;
}

Result CRecordingDevice::BeginScene()
{
    Record(Call::BeginScene);
    Result r;
    if (TakeFailure(Call::BeginScene, r))
        return r;
    // Both Lost and NotReset refuse a scene with ErrDeviceLost.
    if (m_State != State::Ok)
        return ErrDeviceLost;
    if (m_InScene)
        return ErrInvalidCall;
    m_InScene = true;
    return Ok;
}

Result CRecordingDevice::EndScene()
{
    Record(Call::EndScene);
    Result r;
    if (TakeFailure(Call::EndScene, r))
        return r;
    // ReportLost clears the scene, so an EndScene after a loss gives ErrInvalidCall.
    if (!m_InScene)
        return ErrInvalidCall;
    m_InScene = false;
    return Ok;
}

Result CRecordingDevice::Present()
{
    Record(Call::Present);
    Result r;
    if (TakeFailure(Call::Present, r))
        return r;
    return m_State == State::Ok ? Ok : ErrDeviceLost;
}

// Clear has no failure injection; z and stencil are ignored, and only the colour is written.
Result CRecordingDevice::Clear(uint32_t flags, uint32_t argb, float, uint32_t)
{
    Record(Call::Clear, flags, argb);
    if (m_State != State::Ok || !m_RenderTarget)
        return m_State != State::Ok ? ErrDeviceLost : ErrInvalidCall;
    // The cast relies on the bound render target having been made by this device.
    auto* target = static_cast<CRecSurface*>(m_RenderTarget);
    auto& mem = target->Memory();
    // Only 32-bit formats are filled, four bytes per pixel in host byte order; a 2x2 target takes
    // four copies over 16 bytes. Other formats are left alone, yet Ok is returned.
    if (target->GetDesc().Format == FmtA8R8G8B8 || target->GetDesc().Format == FmtX8R8G8B8)
        for (size_t i = 0; i + 4 <= mem.size(); i += 4)
            std::memcpy(&mem[i], &argb, 4);
    return Ok;
}

Result CRecordingDevice::SetRenderState(RenderState state, uint32_t value)
{
    // Any state and value are accepted.
    Record(Call::SetRenderState, state, value);
    return Ok;
}

Result CRecordingDevice::SetTextureStageState(uint32_t stage, TextureStageState type, uint32_t value)
{
    Record(Call::SetTextureStageState, stage, type, value);
    // Out-of-range stages are still logged before they are refused.
    return stage < MaxStages ? Ok : ErrInvalidCall;
}

Result CRecordingDevice::SetSamplerState(uint32_t sampler, SamplerState type, uint32_t value)
{
    Record(Call::SetSamplerState, sampler, type, value);
    return sampler < MaxStages ? Ok : ErrInvalidCall;
}

Result CRecordingDevice::SetTexture(uint32_t stage, ITexture* texture)
{
    Record(Call::SetTexture, stage, 0, 0, texture);
    if (stage >= MaxStages)
        return ErrInvalidCall;
    // The stage's previous texture is replaced by the new one; null unbinds.
    Rebind(m_Textures[stage], texture);
    return Ok;
}

Result CRecordingDevice::SetFVF(uint32_t fvf)
{
    Record(Call::SetFVF, fvf);
    return Ok;
}

Result CRecordingDevice::SetPixelShader(IPixelShader* shader)
{
    Record(Call::SetPixelShader, 0, 0, 0, shader);
    Rebind(m_Shader, shader);
    return Ok;
}

Result CRecordingDevice::SetPixelShaderConstantF(uint32_t startRegister, const float* data, uint32_t count)
{
    auto& call = Record(Call::SetPixelShaderConstantF, startRegister, count);
    // Each register is four floats: a count of 2 keeps 32 bytes.
    if (m_Recording && data)
        call.Data.assign(reinterpret_cast<const uint8_t*>(data), reinterpret_cast<const uint8_t*>(data + 4 * count));
    return data ? Ok : ErrInvalidCall;
}

Result CRecordingDevice::SetScissorRect(const Rect* rect)
{
    auto& call = Record(Call::SetScissorRect);
    // A null rectangle is logged with empty data and then refused.
    if (!rect)
        return ErrInvalidCall;
    if (m_Recording)
        call.Data.assign(reinterpret_cast<const uint8_t*>(rect), reinterpret_cast<const uint8_t*>(rect + 1));
    return Ok;
}

Result CRecordingDevice::DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                                         uint32_t stride)
{
    auto& call = Record(Call::DrawPrimitiveUP, type, primitiveCount, stride, vertices);
    if (!vertices || stride == 0)
        return ErrInvalidCall;
    // The kept length is VertexCount times stride; if VertexCount gives 6 and stride is 24, 144
    // bytes are kept.
    if (m_Recording && m_KeepVertices) {
        const auto* bytes = static_cast<const uint8_t*>(vertices);
        call.Data.assign(bytes, bytes + size_t(VertexCount(type, primitiveCount)) * stride);
    }
    // A draw outside a scene is logged and its bytes kept, but it fails.
    return m_InScene ? Ok : ErrInvalidCall;
}

Result CRecordingDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                       Format format, Pool pool, ITexture** out)
{
    Record(Call::CreateTexture, width, height, format);
    Result r;
    if (TakeFailure(Call::CreateTexture, r))
        return r;
    // A format whose one-pixel row has no bytes is refused, as are sizes of zero or above 4096.
    if (!out || width == 0 || height == 0 || width > 4096 || height > 4096 || RowBytes(format, 1) == 0)
        return ErrInvalidCall;
    // Render targets must be in the default pool and uncompressed.
    if ((usage & UsageRenderTarget) && (pool != PoolDefault || IsCompressed(format)))
        return ErrInvalidCall;
    *out = new CRecTexture(m_Self, width, height, levels, usage, format, pool);
    return Ok;
}

Result CRecordingDevice::CreateOffscreenPlainSurface(uint32_t width, uint32_t height, Format format, Pool pool,
                                                     ISurface** out)
{
    Record(Call::CreateOffscreenPlainSurface, width, height, format);
    // No size cap and no failure injection; usage is 0, so these surfaces can never be bound as
    // render targets.
    if (!out || width == 0 || height == 0 || RowBytes(format, 1) == 0)
        return ErrInvalidCall;
    *out = new CRecSurface(m_Self, SurfaceDesc{format, 0, pool, width, height}, nullptr, nullptr);
    return Ok;
}

Result CRecordingDevice::CreatePixelShader(const CompiledShader& code, IPixelShader** out)
{
    Record(Call::CreatePixelShader);
    Result r;
    if (TakeFailure(Call::CreatePixelShader, r))
        return r;
    // A shader without GLSL text is refused.
    if (!out || code.Glsl.empty())
        return ErrInvalidCall;
    *out = new CRecPixelShader(code);
    return Ok;
}

Result CRecordingDevice::CreateQuery(uint32_t type, IQuery** out)
{
    Record(Call::CreateQuery, type);
    Result r;
    if (TakeFailure(Call::CreateQuery, r))
        return r;
    // Only event queries are made; other types, and a null out, give ErrNotAvailable.
    if (!out || type != QueryTypeEvent)
        return ErrNotAvailable;
    *out = new CRecQuery();
    return Ok;
}

Result CRecordingDevice::GetRenderTarget(uint32_t index, ISurface** out)
{
    Record(Call::GetRenderTarget, index);
    if (!out || index != 0 || !m_RenderTarget)
        return ErrInvalidCall;
    // The caller gets its own reference and must release it.
    m_RenderTarget->AddRef();
    *out = m_RenderTarget;
    return Ok;
}

Result CRecordingDevice::SetRenderTarget(uint32_t index, ISurface* surface)
{
    Record(Call::SetRenderTarget, index, 0, 0, surface);
    // Only surfaces with render-target usage bind, such as the back buffer or a level of a
    // render-target texture.
    if (index != 0 || !surface || !(surface->GetDesc().Usage & UsageRenderTarget))
        return ErrInvalidCall;
    Rebind(m_RenderTarget, surface);
    return Ok;
}

Result CRecordingDevice::GetRenderTargetData(ISurface* renderTarget, ISurface* destination)
{
    Record(Call::GetRenderTargetData, 0, 0, 0, renderTarget);
    if (!renderTarget || !destination)
        return ErrInvalidCall;
    SurfaceDesc s = renderTarget->GetDesc(), d = destination->GetDesc();
    // The sizes must match, and the formats need only the same bytes at width 1.
    if (!(s.Usage & UsageRenderTarget) || s.Width != d.Width || s.Height != d.Height ||
        RowBytes(s.Format, 1) != RowBytes(d.Format, 1))
        return ErrInvalidCall;
    // Arguments are checked before loss, so bad arguments give ErrInvalidCall even on a lost
    // device.
    if (m_State != State::Ok)
        return ErrDeviceLost;
    // The destination's bytes are replaced by a full copy of the render target's, which for a
    // level surface writes into the texture.
    static_cast<CRecSurface*>(destination)->Memory() = static_cast<CRecSurface*>(renderTarget)->Memory();
    return Ok;
}

void CRecordingDevice::ReportLost(bool canResetNow)
{
    // true lets Reset run at once (NotReset); false blocks it (Lost). Either way the scene ends.
    m_State = canResetNow ? State::NotReset : State::Lost;
    m_InScene = false;
}

CRecordingSystem::CRecordingSystem()
{
    // Three default modes, replaceable through SetModes.
    m_Modes = {{800, 600, 60, FmtX8R8G8B8}, {1024, 768, 60, FmtX8R8G8B8}, {1280, 1024, 60, FmtX8R8G8B8}};
}

uint32_t CRecordingSystem::GetAdapterModeCount(uint32_t adapter, Format format)
{
    return adapter == 0 && format == FmtX8R8G8B8 ? uint32_t(m_Modes.size()) : 0;
}

Result CRecordingSystem::EnumAdapterModes(uint32_t adapter, Format format, uint32_t index, DisplayMode* out)
{
    if (!out || adapter != 0 || format != FmtX8R8G8B8 || index >= m_Modes.size())
        return ErrInvalidCall;
    *out = m_Modes[index];
    return Ok;
}

Result CRecordingSystem::CreateDevice(uint32_t adapter, void* window, uint32_t, PresentParameters* params,
                                      IDevice** out)
{
    // The injected failure is used once, then cleared.
    if (m_CreateFailure != Ok) {
        Result r = m_CreateFailure;
        m_CreateFailure = Ok;
        return r;
    }
    if (!out || !params || adapter != 0)
        return ErrInvalidCall;
    PresentParameters p = *params;
    // The window argument replaces DeviceWindow, even when it is null.
    p.DeviceWindow = window;
    // A windowed device without a size takes the window's; the recording device has no real window.
    if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0) {
        p.BackBufferWidth = 800;
        p.BackBufferHeight = 600;
    }
    *params = p;
    auto* device = new CRecordingDevice(p);
    // Kept only as a pointer, without a reference.
    m_LastDevice = device;
    ++m_CreateCount;
    *out = device;
    return Ok;
}

} // namespace qz::device
