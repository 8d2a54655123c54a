#pragma once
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

    // The texture followed by 25 stage-state values in the stage numbering where address and
    // filter modes are still stage states; only some of them reach the device.
    struct StageRecord {
        device::ITexture* Texture = nullptr;
        uint32_t States[25] = {};
        bool operator==(const StageRecord& o) const;
    };

    CPrimitiveBatcher() = default;

    bool RestoreRenderStates();
    void BeforeReset() {}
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
            m_StateChanged = true;
            m_Pending[stage].Texture = texture;
        }
    }
    void SetBlendMode(BlendModes mode)
    {
        if (m_PendingBlend != mode) {
            m_StateChanged = true;
            m_PendingBlend = mode;
        }
    }
    void SetPixelShader(device::IPixelShader* shader)
    {
        if (m_PendingShader != shader) {
            m_StateChanged = true;
            m_PendingShader = shader;
        }
    }
    void SetRenderTarget(device::ITexture* texture)
    {
        if (m_PendingTarget != texture) {
            m_StateChanged = true;
            m_PendingTarget = texture;
        }
    }
    void SetStageState(uint32_t stage, uint32_t index, uint32_t value);

    void DrawPrimitives(uint32_t primitiveType, const Vertex* vertices, uint32_t count)
    {
        // The common case: same state and format, and room for all of it.
        if (!m_StateChanged && primitiveType == m_PrimitiveType && m_Stride == sizeof(Vertex) &&
            m_Fvf == device::FvfSprite && count <= m_Capacity - m_Used && vertices) {
            Vertex* out = reinterpret_cast<Vertex*>(m_Buffer) + m_Used;
            for (uint32_t i = 0; i < count; ++i)
                out[i] = vertices[i];
            m_Used += count;
            return;
        }
        AddVertices(primitiveType, vertices, count, device::FvfSprite, sizeof(Vertex));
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
    uint32_t m_CallerType = NoPrimitiveType;
    uint32_t m_Fvf = 0;
    uint32_t m_Stride = 0;
    uint32_t m_Capacity = 0; // vertices of the buffered stride the buffer holds
    uint32_t m_Used = 0;
    alignas(16) uint8_t m_Buffer[BufferBytes];
};

} // namespace qz::graphics
