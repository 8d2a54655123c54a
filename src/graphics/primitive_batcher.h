#pragma once
#include <cassert>
#include <cstdint>

#include "graphics/blend_modes.h"
#include "misc/color.h"
#include "graphics/resolution.h"
#include "graphics/vertex.h"
#include "platforms/gl/device.h"

namespace qz::graphics {

// A cache of device state plus one vertex buffer in system memory: draws announce the texture,
// blend mode, pixel shader and render target they want and append vertices; one device draw is
// issued per run of vertices that share primitive type, vertex format and state, and only the
// device states that changed are set.
class CPrimitiveBatcher {
public:
    static constexpr uint32_t BufferBytes = 192000;
    static constexpr uint32_t StageCount = 2;
    static constexpr uint32_t NoPrimitiveType = 0x7FFFFFFF;
    static constexpr uint32_t StagingVertices = 12;

    // The texture followed by 25 stage-state values in the stage numbering where address and
    // filter modes are still stage states; only some of them reach the device.
    struct StageRecord {
        device::ITexture* Texture = nullptr;
        uint32_t States[25] = {};
        bool operator==(const StageRecord& o) const;
    };

    CPrimitiveBatcher() = default;

    bool RestoreRenderStates();
    // Lets go of the textures bound to the device, which keeps them alive: a reset fails while any
    // default-pool texture (a render target) lives.
    void BeforeReset();
    bool EnumAdapterModes(ResolutionsT& out);
    bool Clear(const Color& color);
    bool BeginScene();
    bool EndScene();

    // Setters only note what the next draw wants; they run for every draw, so they stay inline.
    void SetTexture(uint32_t stage, device::ITexture* texture)
    {
        if (stage >= StageCount)
            return RefuseStage(stage);
        if (m_Pending[stage].Texture != texture) {
            StateChanged();
            m_Pending[stage].Texture = texture;
        }
    }
    void SetBlendMode(BlendModes mode)
    {
        if (m_PendingBlend != mode) {
            StateChanged();
            m_PendingBlend = mode;
        }
    }
    void SetPixelShader(device::IPixelShader* shader)
    {
        if (m_PendingShader != shader) {
            StateChanged();
            m_PendingShader = shader;
        }
    }
    void SetRenderTarget(device::ITexture* texture)
    {
        if (m_PendingTarget != texture) {
            StateChanged();
            m_PendingTarget = texture;
        }
    }
    void SetStageState(uint32_t stage, uint32_t index, uint32_t value);

    void DrawPrimitives(uint32_t primitiveType, const Vertex* vertices, uint32_t count)
    {
        if (JoinsBatch(primitiveType, count) && vertices) {
            Vertex* out = reinterpret_cast<Vertex*>(m_Buffer) + m_Used;
            for (uint32_t i = 0; i < count; ++i)
                out[i] = vertices[i];
            m_Used += count;
            return;
        }
        AddVertices(primitiveType, vertices, count, device::FvfSprite, sizeof(Vertex));
    }
    // Where the caller writes the next `count` (at most StagingVertices) vertices: straight into the
    // buffer when they join the current batch, otherwise into a staging area that CommitVertices
    // hands to DrawPrimitives, so that batches flush and split as they would for DrawPrimitives.
    // Nothing else may reach the batcher between the two calls.
    Vertex* ReserveVertices(uint32_t primitiveType, uint32_t count)
    {
        assert(count <= StagingVertices);
        if (!JoinsBatch(primitiveType, count))
            return m_Staging;
        Vertex* out = reinterpret_cast<Vertex*>(m_Buffer) + m_Used;
        m_Used += count;
        return out;
    }
    void CommitVertices(uint32_t primitiveType, const Vertex* written, uint32_t count)
    {
        if (written == m_Staging)
            DrawPrimitives(primitiveType, m_Staging, count);
    }
    void AddVertices(uint32_t primitiveType, const void* vertices, uint32_t count, uint32_t fvf, uint32_t stride);
    void Flush();
    void ApplyStates(bool force);
    bool HasStateChanges() const;
    // Arms the render statistics for the next frame.
    void EnableStatistics();

    // For tests and the renderer's read-back.
    uint32_t GetUsedVertices() const { return m_Used; }
    uint32_t GetPrimitiveType() const { return m_PrimitiveType; }
    BlendModes GetPendingBlendMode() const { return m_PendingBlend; }
    const StageRecord& GetPendingStage(uint32_t stage) const { return m_Pending[stage < StageCount ? stage : 0]; }

private:
    // The common case of a draw: same state and format as the buffered vertices, and room for all.
    bool JoinsBatch(uint32_t primitiveType, uint32_t count) const
    {
        return primitiveType == m_OpenType && count <= m_Capacity - m_Used;
    }
    void StateChanged()
    {
        m_StateChanged = true;
        m_OpenType = NoPrimitiveType;
    }
    void RefuseStage(uint32_t stage);

    bool m_WaitForGpu = true;
    bool m_StateChanged = false;
    bool m_StatisticsOn = false;
    StageRecord m_Pending[StageCount];
    StageRecord m_Applied[StageCount];
    BlendModes m_PendingBlend = BlendNormal;
    BlendModes m_AppliedBlend = BlendNormal;
    device::IPixelShader* m_PendingShader = nullptr;
    device::IPixelShader* m_AppliedShader = nullptr;
    device::ITexture* m_PendingTarget = nullptr;
    device::ITexture* m_AppliedTarget = nullptr;
    uint32_t m_PrimitiveType = NoPrimitiveType;
    // The type under which vertices of the sprite format join the buffered ones with nothing to
    // check but room: the buffered type after an append that left them in the sprite format, until
    // a setter changes a state or the frame starts. NoPrimitiveType sends draws the long way,
    // which gives the same result.
    uint32_t m_OpenType = NoPrimitiveType;
    uint32_t m_CallerType = NoPrimitiveType;
    uint32_t m_Fvf = 0;
    uint32_t m_Stride = 0;
    uint32_t m_Capacity = 0; // vertices of the buffered stride the buffer holds
    uint32_t m_Used = 0;
    Vertex m_Staging[StagingVertices];
    alignas(16) uint8_t m_Buffer[BufferBytes];
};

} // namespace qz::graphics
