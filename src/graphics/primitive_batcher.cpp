/*
 * Keeps a pending and an applied copy of every device state a 2D draw uses and sends the device
 * only the differences. Setters change the pending side and mark the batch dirty; AddVertices
 * flushes the buffered vertices and calls ApplyStates before appending anything that needs
 * different state, a different primitive type or a different vertex format. Flush issues one
 * DrawPrimitiveUP over the whole buffer. BeginScene and RestoreRenderStates force every tracked
 * state onto the device, so the applied copy matches the device from then on. EndScene flushes,
 * presents and can wait for the GPU to finish the frame.
 */
#include "graphics/primitive_batcher.h"

#include <cstring>
#include <thread>

#include "diag/log.h"
#include "graphics/direct3d.h"
#include "graphics/render_stats.h"
#include "graphics/texture_manager.h"

namespace qz::graphics {

namespace {

using namespace qz::device;

// Vertices per primitive step and the fewest vertices a piece of a split batch may have,
// indexed by primitive type 1..6.
constexpr uint32_t kStep[7] = {0, 1, 2, 1, 3, 1, 1};
// The fewest vertices that still make one primitive; a piece shorter than this is not worth
// drawing, so the split loop flushes without it.
constexpr uint32_t kMinimum[7] = {0, 1, 2, 2, 3, 3, 3};

// Record indexes that reach the device, and how.
struct StageStateMapping {
    // Position in StageRecord::States.
    uint32_t Index;
    // True when the value goes through SetSamplerState, false for SetTextureStageState.
    bool Sampler;
    uint32_t DeviceState;
};
// Only these twelve of the 25 record indexes are ever sent to the device; the others are kept and
// compared but never applied.
constexpr StageStateMapping kUsedStates[] = {
    {1, false, TssColorOp},    {2, false, TssColorArg1},   {3, false, TssColorArg2},   {4, false, TssAlphaOp},
    {5, false, TssAlphaArg1},  {6, false, TssAlphaArg2},   {11, false, TssTexCoordIndex},
    {13, true, SampAddressU},  {14, true, SampAddressV},   {16, true, SampMagFilter},  {17, true, SampMinFilter},
    {18, true, SampMipFilter},
};

// May return null while there is no device; every caller checks before use.
IDevice* Device()
{
    return CDirect3D::Instance()->GetDevice();
}

// A mode not listed here leaves the device blend factors as they were.
void SetBlendStates(IDevice* device, BlendModes mode)
{
    switch (mode) {
    case BlendNone:
        device->SetRenderState(RsDestBlend, BlendZero);
        device->SetRenderState(RsSrcBlend, BlendOne);
        break;
    case BlendNormal:
        device->SetRenderState(RsDestBlend, BlendInvSrcAlpha);
        device->SetRenderState(RsSrcBlend, BlendSrcAlpha);
        break;
    case BlendAdditive:
        device->SetRenderState(RsDestBlend, BlendOne);
        device->SetRenderState(RsSrcBlend, BlendSrcAlpha);
        break;
    }
}

// Turns a vertex count into the primitive count the draw call wants, for example 5 vertices of a
// triangle strip give 3 triangles and 7 of a triangle list give 2. Leftover vertices beyond a
// whole primitive are not drawn.
uint32_t PrimitiveCount(uint32_t type, uint32_t vertices)
{
    switch (type) {
    case PtPointList: return vertices;
    case PtLineList: return vertices / 2;
    case PtLineStrip: return vertices >= 2 ? vertices - 1 : 0;
    case PtTriangleList: return vertices / 3;
    case PtTriangleStrip:
    case PtTriangleFan: return vertices >= 3 ? vertices - 2 : 0;
    }
    return 0;
}

} // namespace

bool CPrimitiveBatcher::StageRecord::operator==(const StageRecord& o) const
{
    return Texture == o.Texture && std::memcmp(States, o.States, sizeof(States)) == 0;
}

// Puts the device into the fixed 2D setup (alpha blending, no lighting, depth or culling) and
// rebuilds both state copies. Stage 0 modulates texture with vertex colour; stage 1 is disabled.
bool CPrimitiveBatcher::RestoreRenderStates()
{
    IDevice* device = Device();
    if (!device)
        return false;
    m_PendingBlend = BlendNormal;
    // An applied blend mode unlike the pending one, so the blend is set even if the force were
    // dropped.
    m_AppliedBlend = BlendModes(0);
    m_PendingShader = m_AppliedShader = nullptr;
    m_PendingTarget = m_AppliedTarget = nullptr;
    m_StateChanged = false;
    // Closes the DrawPrimitives fast path until the next full append confirms the state.
    m_OpenType = NoPrimitiveType;

    device->SetRenderState(RsAlphaBlendEnable, 1);
    device->SetRenderState(RsSrcBlend, BlendSrcAlpha);
    device->SetRenderState(RsDestBlend, BlendInvSrcAlpha);
    device->SetRenderState(RsLighting, 0);
    device->SetRenderState(RsSpecularEnable, 0);
    device->SetRenderState(RsZWriteEnable, 0);
    device->SetRenderState(RsZEnable, 0);
    device->SetRenderState(RsCullMode, CullNone);
    device->SetRenderState(RsClipping, 0);
    device->SetRenderState(RsDitherEnable, 0);
    device->SetFVF(FvfSprite);

    for (uint32_t s = 0; s < StageCount; ++s) {
        StageRecord r;
        r.States[1] = s == 0 ? TopModulate : TopDisable;
        r.States[2] = TaTexture;
        r.States[3] = TaCurrent;
        r.States[4] = s == 0 ? TopModulate : TopDisable;
        r.States[5] = TaTexture;
        r.States[6] = TaCurrent;
        r.States[11] = 0;
        r.States[13] = AddressClamp;
        r.States[14] = AddressClamp;
        r.States[16] = FilterLinear;
        r.States[17] = FilterLinear;
        r.States[18] = FilterNone;
        m_Pending[s] = r;
        // The applied records are emptied; the forced apply below overwrites them with the pending
        // values.
        m_Applied[s] = StageRecord{};
    }
    ApplyStates(true);
    return true;
}

// Lists the modes of the first adapter in the 32-bit format; a mode that fails to enumerate is
// skipped, and no system object just gives an empty list.
bool CPrimitiveBatcher::EnumAdapterModes(ResolutionsT& out)
{
    out.clear();
    ISystem* system = CDirect3D::Instance()->GetDirect3D();
    if (!system)
        return true;
    uint32_t count = system->GetAdapterModeCount(0, FmtX8R8G8B8);
    for (uint32_t i = 0; i < count; ++i) {
        DisplayMode mode;
        if (!Failed(system->EnumAdapterModes(0, FmtX8R8G8B8, i, &mode)))
            out.emplace_back(mode.Width, mode.Height, true);
    }
    return true;
}

bool CPrimitiveBatcher::Clear(const Color& color)
{
    IDevice* device = Device();
    return device && !Failed(device->Clear(ClearTarget, color.ToARGB(), 0.0f, 0));
}

bool CPrimitiveBatcher::BeginScene()
{
    IDevice* device = Device();
    if (!device)
        return false;
    // CheckD3DResult returns true on failure, so a failed BeginScene leaves the frame unstarted.
    if (CheckD3DResult(device->BeginScene(), "Begin scene", diag::LogTrace))
        return false;
    // Every frame starts from opaque black.
    Clear(Color(0xFF000000u));
    if (m_StatisticsOn)
        RenderStatsBeginFrame();
    // Texture pointers do not survive frames; clearing them and forcing an apply unbinds every
    // stage on the device.
    for (auto& stage : m_Pending)
        stage.Texture = nullptr;
    ApplyStates(true);
    // Vertices left from a previous frame are dropped, not drawn.
    m_Used = 0;
    m_PrimitiveType = m_OpenType = NoPrimitiveType;
    return true;
}

bool CPrimitiveBatcher::EndScene()
{
    // Draws what is still buffered before the scene closes.
    Flush();
    for (auto& stage : m_Pending)
        stage.Texture = nullptr;
    IDevice* device = Device();
    if (!device)
        return true;
    device->EndScene();
    IQuery* query = nullptr;
    if (m_WaitForGpu) {
        // If the event query cannot be made, waiting is turned off for all later frames.
        if (CheckD3DResult(device->CreateQuery(QueryTypeEvent, &query), "Create query", diag::LogWarning) || !query)
            m_WaitForGpu = false;
        else
            query->Issue(IssueEnd);
    }
    // The event was issued before Present, so its completion means the frame's commands have run.
    bool presented = !CheckD3DResult(device->Present(), "Present", diag::LogTrace);
    if (query) {
        // Keep the CPU from running frames ahead of the GPU; a lost device ends the wait at once.
        if (presented)
            while (query->GetData(nullptr, 0, GetDataFlush) == ResultFalse)
                std::this_thread::yield();
        query->Release();
    }
    if (m_StatisticsOn) {
        RenderStatsWriteReport();
        // Statistics cover one frame; EnableStatistics must arm them again.
        m_StatisticsOn = false;
    }
    return true;
}

void CPrimitiveBatcher::EnableStatistics()
{
    m_StatisticsOn = true;
    RenderStatsArm();
}

void CPrimitiveBatcher::RefuseStage(uint32_t stage)
{
    diag::CLog::Instance().Write("graphics", diag::LogError, "SetTexture: stage %u out of range", stage);
}

void CPrimitiveBatcher::SetStageState(uint32_t stage, uint32_t index, uint32_t value)
{
    // 25 is the length of StageRecord::States.
    if (stage >= StageCount || index >= 25) {
        diag::CLog::Instance().Write("graphics", diag::LogError, "SetStageState: stage %u state %u out of range",
                                     stage, index);
        return;
    }
    if (m_Pending[stage].States[index] != value) {
        StateChanged();
        m_Pending[stage].States[index] = value;
    }
}

// A setter can change a value and change it back; this compares the whole pending state to the
// applied one so such a round trip does not flush the batch.
bool CPrimitiveBatcher::HasStateChanges() const
{
    if (m_PendingTarget != m_AppliedTarget || m_PendingShader != m_AppliedShader || m_PendingBlend != m_AppliedBlend)
        return true;
    for (uint32_t s = 0; s < StageCount; ++s)
        if (!(m_Pending[s] == m_Applied[s]))
            return true;
    return false;
}

// Unbinding from the device drops its references; the pending texture is cleared too so the next
// apply does not bind it again.
void CPrimitiveBatcher::BeforeReset()
{
    IDevice* device = Device();
    for (uint32_t s = 0; s < StageCount; ++s) {
        if (device && m_Applied[s].Texture)
            device->SetTexture(s, nullptr);
        m_Pending[s].Texture = m_Applied[s].Texture = nullptr;
    }
    StateChanged();
}

void CPrimitiveBatcher::ApplyStates(bool force)
{
    IDevice* device = Device();
    if (!device)
        return;
    for (uint32_t s = 0; s < StageCount; ++s) {
        StageRecord& pending = m_Pending[s];
        StageRecord& applied = m_Applied[s];
        for (const auto& used : kUsedStates) {
            uint32_t value = pending.States[used.Index];
            // Without force, a value already on the device is not sent again.
            if (!force && value == applied.States[used.Index])
                continue;
            if (used.Sampler)
                device->SetSamplerState(s, SamplerState(used.DeviceState), value);
            else
                device->SetTextureStageState(s, TextureStageState(used.DeviceState), value);
            applied.States[used.Index] = value;
        }
        if (force || pending.Texture != applied.Texture) {
            device->SetTexture(s, pending.Texture);
            applied.Texture = pending.Texture;
            if (m_StatisticsOn)
                RenderStatsTextureChange(core::CTextureManager::Instance().FindSurfaceByTexture(pending.Texture));
        }
    }
    // The record keeps its unused indexes too, so that the byte comparison settles.
    for (uint32_t s = 0; s < StageCount; ++s)
        std::memcpy(m_Applied[s].States, m_Pending[s].States, sizeof(m_Pending[s].States));

    if (force || m_PendingTarget != m_AppliedTarget) {
        if (m_PendingTarget) {
            ISurface* level = nullptr;
            // GetSurfaceLevel returns a referenced surface, released once the device has it; if it
            // fails the device keeps its old target, though the applied target is still updated.
            if (!Failed(m_PendingTarget->GetSurfaceLevel(0, &level)) && level) {
                device->SetRenderTarget(0, level);
                level->Release();
            }
        } else if (ISurface* back = CDirect3D::Instance()->GetDefaultRenderTarget()) {
            device->SetRenderTarget(0, back);
        }
        m_AppliedTarget = m_PendingTarget;
    }
    if (force || m_PendingShader != m_AppliedShader) {
        device->SetPixelShader(m_PendingShader);
        m_AppliedShader = m_PendingShader;
    }
    if (force || m_PendingBlend != m_AppliedBlend) {
        SetBlendStates(device, m_PendingBlend);
        m_AppliedBlend = m_PendingBlend;
        if (m_StatisticsOn)
            RenderStatsBlendChange(m_PendingBlend);
    }
}

// The first test is the fast path: the buffer already holds this type and format under unchanged
// state, so the vertices are just copied in.
void CPrimitiveBatcher::AddVertices(uint32_t type, const void* vertices, uint32_t count, uint32_t fvf,
                                    uint32_t stride)
{
    // The common case: same state and format, and room for all of it.
    if (!m_StateChanged && type == m_PrimitiveType && fvf == m_Fvf && stride == m_Stride && vertices &&
        count <= m_Capacity - m_Used) {
        std::memcpy(m_Buffer + size_t(m_Used) * stride, vertices, size_t(count) * stride);
        m_Used += count;
        return;
    }
    if (count == 0)
        return;
    // A type without a step, or a stride the buffer cannot hold three of, would never fit.
    if (type < PtPointList || type > PtTriangleFan || stride == 0 || stride > BufferBytes / 3 || !vertices) {
        diag::CLog::Instance().Write("graphics", diag::LogError,
                                     "AddVertices: primitive type %u with stride %u refused", type, stride);
        return;
    }
    // A flush happens only when the state really differs or the type or format changes; the
    // capacity is then recomputed for the new stride, for example 6000 vertices at a 32-byte
    // stride.
    if ((m_StateChanged && HasStateChanges()) || type != m_PrimitiveType || fvf != m_Fvf || stride != m_Stride) {
        Flush();
        ApplyStates(false);
        m_PrimitiveType = type;
        m_Fvf = fvf;
        m_Stride = stride;
        m_Capacity = BufferBytes / stride;
    }
    m_CallerType = type;
    const auto* source = static_cast<const uint8_t*>(vertices);
    uint32_t done = 0;
    uint32_t room = m_Capacity - m_Used;
    while (count - done > room) {
        // Cuts the piece down to whole primitives: with room 10 for a triangle list, take is 9;
        // the nine are copied, flushed, and the rest restart in an empty buffer.
        uint32_t take = room - room % kStep[type];
        if (take < kMinimum[type])
            take = 0;
        std::memcpy(m_Buffer + size_t(m_Used) * stride, source + size_t(done) * stride, size_t(take) * stride);
        m_Used += take;
        Flush();
        done += take;
        room = m_Capacity - m_Used;
    }
    uint32_t rest = count - done;
    std::memcpy(m_Buffer + size_t(m_Used) * stride, source + size_t(done) * stride, size_t(rest) * stride);
    m_Used += rest;
    m_StateChanged = false;
    // Only the sprite format may use the DrawPrimitives and ReserveVertices fast path, which
    // assumes sizeof(Vertex) strides.
    m_OpenType = fvf == FvfSprite && stride == sizeof(Vertex) ? type : NoPrimitiveType;
}

// With no device the buffered vertices are still discarded.
void CPrimitiveBatcher::Flush()
{
    if (m_Used == 0)
        return;
    if (IDevice* device = Device())
        device->DrawPrimitiveUP(PrimitiveType(m_PrimitiveType), PrimitiveCount(m_PrimitiveType, m_Used), m_Buffer,
                                m_Stride);
    // Statistics read the buffer as Vertex records, so other strides are not counted.
    if (m_StatisticsOn && m_Stride == sizeof(Vertex))
        RenderStatsBatch(m_CallerType, reinterpret_cast<const Vertex*>(m_Buffer), m_Used);
    m_Used = 0;
}

} // namespace qz::graphics
