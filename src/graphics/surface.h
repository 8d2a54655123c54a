#pragma once
#include <cstdint>
#include <list>

#include "platforms/gl/device.h"

namespace qz::core {
class CTextureManager;
struct SurfaceInfo;
} // namespace qz::core

namespace qz::graphics {

// Bits per pixel of each surface format code (0 for codes without a layout).
uint32_t SurfaceFormatBits(uint8_t format);
// Bytes of one level of a surface in a format: block rows for DXT, pixel rows otherwise.
uint64_t SurfaceByteSize(uint8_t format, uint32_t width, uint32_t height);

// One texture of the manager, loaded lazily on its first request.
class CSurface {
public:
    enum Flags : uint8_t {
        FlagOnDemand = 2,     // the memory budget may unload it
        FlagUnloaded = 4,     // unloaded by the manager
        FlagRenderTarget = 8, // a render target (device default pool)
        FlagNearest = 0x10,   // the file asked for nearest-point sampling
    };

    CSurface(core::CTextureManager* manager, uint16_t width, uint16_t height, uint8_t flags);
    ~CSurface();
    CSurface(const CSurface&) = delete;
    CSurface& operator=(const CSurface&) = delete;

    uint16_t GetWidth() const { return m_Width; }
    uint16_t GetHeight() const { return m_Height; }
    bool IsValid() const { return m_Texture != nullptr; }
    uint8_t GetFormat() const { return m_Format; }
    uint8_t GetFlags() const { return m_Flags; }
    uint32_t GetByteSize() const { return m_ByteSize; }
    uint32_t GetLastUse() const { return m_LastUse; }
    uint16_t GetUseCount() const { return m_UseCount; }
    const core::SurfaceInfo* GetDescription() const { return m_Description; }
    const char* GetPath() const;
    bool IsLocalized() const { return m_Localized; }
    const uint32_t* GetBuffer() const { return m_Buffer; }
    uint32_t* GetBuffer() { return m_Buffer; }
    // The texture without loading or touching it.
    device::ITexture* PeekTexture() const { return m_Texture; }

    // Loads the texture when needed and marks the surface used in the current frame.
    device::ITexture* GetTexture();
    void Load();
    void Unload();
    void ReleaseTexture();
    void CreateBuffer();
    void DropBuffer();
    void LoadBuffer();
    void CommitBits();
    bool UploadPixels(const uint32_t* pixels);
    bool Upload(const void* pixels, uint32_t width, uint32_t height);
    // Fills the texture with transparent black (a file that cannot be shown).
    void ClearTexture();
    void Touch(uint32_t time);
    void Unlink();
    void IncUseCount() { ++m_UseCount; }
    void DecUseCount()
    {
        if (m_UseCount)
            --m_UseCount;
    }

    // Set up by the manager.
    void SetFormat(uint8_t format) { m_Format = format; }
    void SetDescription(const core::SurfaceInfo* info) { m_Description = info; }
    void SetLocalized(bool localized) { m_Localized = localized; }

private:
    friend class CSurfaceList;
    friend class core::CTextureManager;

    core::CTextureManager* m_Manager;
    device::ITexture* m_Texture = nullptr;
    uint32_t* m_Buffer = nullptr;
    uint16_t m_Width;
    uint16_t m_Height;
    uint16_t m_UseCount = 0;
    uint8_t m_Flags;
    uint8_t m_Format = 1;
    uint32_t m_ByteSize = 0;
    uint32_t m_LastUse = 0;
    const core::SurfaceInfo* m_Description;
    CSurface* m_Next = nullptr; // towards the most recently used
    CSurface* m_Prev = nullptr;
    bool m_InRecency = false;
    bool m_Localized = false;
    // The last attempt to make its texture failed (and was logged): a surface asked for in every
    // frame keeps trying, but the log hears of it once until a texture is made.
    bool m_CreateFailed = false;
};

// The manager's surfaces; elements never move while they are in the list.
class CSurfaceList {
public:
    explicit CSurfaceList(core::CTextureManager* manager) : m_Manager(manager) {}

    CSurface* Add(uint16_t width, uint16_t height, uint8_t flags);
    bool CreateTexture(CSurface* surface);
    bool Realize(CSurface* surface);
    void ReleaseAll();
    void ReleaseRenderTargets();
    void UnloadOnDemand();
    // Destroys every surface whose use count is 0.
    void Purge();
    CSurface* FindByTexture(const device::ITexture* texture);
    CSurface* FindByPath(const char* path);
    size_t Count() const { return m_Surfaces.size(); }
    std::list<CSurface>& Items() { return m_Surfaces; }

private:
    core::CTextureManager* m_Manager;
    std::list<CSurface> m_Surfaces;
};

} // namespace qz::graphics
