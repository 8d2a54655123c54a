#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/direct3d.h"
#include "graphics/surface.h"
#include "graphics/texture.h"

namespace qz::core {

class CTexturesBindump;

// Owns every device texture: the described surfaces (loaded on demand within a memory budget)
// and the surfaces made at run time; one CTexture per described image.
class CTextureManager {
public:
    static constexpr uint32_t kDefaultLimit = 134217728;        // 128 MiB
    static constexpr uint32_t kDefaultUnloadTarget = 100663296; // 96 MiB
    static constexpr double kPreloadBudgetMs = 10.0;

    static CTextureManager& Instance();

    CTextureManager();
    ~CTextureManager();
    CTextureManager(const CTextureManager&) = delete;
    CTextureManager& operator=(const CTextureManager&) = delete;

    void SetAllOnDemand(bool on) { m_AllOnDemand = on; }
    bool GetAllOnDemand() const { return m_AllOnDemand; }
    void BuildTextureInformation(CTexturesBindump* dump);
    bool IsInformationBuilt() const { return m_InformationBuilt; }

    graphics::CTexture* GetItem(const char* id);
    const graphics::CTexture* GetItem(const char* id) const;
    const char* GetItemId(const graphics::CTexture* texture) const;

    graphics::CSurface* CreateSurface(uint16_t width, uint16_t height);
    graphics::CSurface* CreateRenderTargetSurface(uint16_t width, uint16_t height);

    void PreloadSurfacesByPrefix(const char* prefix);
    void StopSurfacesPreloading();
    void PreloadStep();
    bool IsPreloading() const { return !m_Preload.empty(); }

    void UnloadAllOnDemandSurfaces();
    void PurgeUnusedSurfaces();
    void ReleaseAllTextures();
    void ReleaseRenderTargets();
    graphics::CSurface* FindSurfaceByTexture(const device::ITexture* texture);

    void LoadSurfaceData(graphics::CSurface* surface);
    void AddVideoMemory(uint32_t bytes);
    void SubtractVideoMemory(uint32_t bytes);
    void UnloadLeastRecentlyUsed();

    uint32_t GetVideoMemoryUsed() const { return m_VideoMemory; }
    uint32_t GetLimit() const { return m_Limit; }
    uint32_t GetUnloadTarget() const { return m_UnloadTarget; }
    graphics::CSurfaceList& GetSurfaces() { return m_Surfaces; }
    size_t GetTextureCount() const { return m_TextureCount; }

    // The application time of the current frame and the real time in milliseconds; the time
    // manager's unless a test hands in its own clocks.
    using FrameClock = uint32_t (*)();
    using RealClock = double (*)();
    void SetClocks(FrameClock frame, RealClock real);
    uint32_t FrameTime() const;
    double RealTime() const;
    // Budget values are fixed in the game; tests use small ones.
    void SetBudgetForTest(uint32_t limit, uint32_t unloadTarget)
    {
        m_Limit = limit;
        m_UnloadTarget = unloadTarget;
    }

    // Recency list ends (least and most recently used).
    graphics::CSurface* RecencyFirst() const { return m_First; }
    graphics::CSurface* RecencyLast() const { return m_Last; }

private:
    friend class graphics::CSurface;

    // Device objects must go before the device does, whoever releases it.
    class CDeviceHolder : public graphics::IDeviceObjectHolder {
    public:
        explicit CDeviceHolder(CTextureManager* owner) : m_Owner(owner) {}
        void ReleaseDeviceObjects(bool renderTargetsOnly) override;
        void RestoreDeviceObjects() override {}

    private:
        CTextureManager* m_Owner;
    };

    graphics::CSurfaceList m_Surfaces;
    bool m_AllOnDemand = true;
    bool m_InformationBuilt = false;
    CTexturesBindump* m_Dump = nullptr;
    std::unique_ptr<graphics::CTexture[]> m_Textures;
    size_t m_TextureCount = 0;
    std::vector<graphics::CSurface*> m_Preload;
    size_t m_PreloadNext = 0;
    uint32_t m_VideoMemory = 0;
    uint32_t m_Limit = kDefaultLimit;
    uint32_t m_UnloadTarget = kDefaultUnloadTarget;
    graphics::CSurface* m_First = nullptr;
    graphics::CSurface* m_Last = nullptr;
    FrameClock m_FrameClock = nullptr;
    RealClock m_RealClock = nullptr;
    CDeviceHolder m_DeviceHolder{this};
};

} // namespace qz::core
