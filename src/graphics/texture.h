#pragma once
#include <cstdint>

#include "graphics/uv_rect.h"

namespace qz::core {
struct TextureInfo;
}

namespace qz::graphics {

class CSurface;

// The handle every drawing of an image uses: a surface and the image record that says which
// parts of it are the frames and how they animate.
class CTexture {
public:
    CTexture() = default;
    CTexture(const CTexture& other);
    // Over a surface: one frame covering it; a size of 0 or less takes the surface's.
    CTexture(CSurface* surface, int width, int height);
    ~CTexture() { Release(); }
    CTexture& operator=(const CTexture& other);

    void Release();
    void SetSurface(CSurface* surface);
    // Binds a record: shared ones (flag 2, or records of the dump) are never freed or copied.
    void SetRecord(const core::TextureInfo* record, bool owned);

    int GetWidth() const;
    int GetHeight() const;
    bool IsAnimated() const;
    int EnumFrames() const;
    int GetAnimTime() const;
    int GetFrameByTime(int time) const;
    int16_t GetTimeByFrame(unsigned position) const;
    UVRect GetFrameSurfaceRect(unsigned frame) const;
    UVRect GetSurfaceRect() const;
    CSurface* GetSurface() { return m_Surface; }
    const CSurface* GetSurface() const { return m_Surface; }
    void CreateBuffer();
    void LoadBuffer();
    void DropBuffer();
    void CommitBits();
    uint32_t Pixel(int x, int y, int frame) const;
    bool SurfaceIsBuffer() const;
    const uint32_t* GetPixelPtr(int x, int y, int frame) const;
    const core::TextureInfo* GetDescriptor() const;
    const core::TextureInfo* GetRecord() const { return m_Record; }

private:
    CSurface* m_Surface = nullptr;
    const core::TextureInfo* m_Record = nullptr;
    bool m_OwnsRecord = false;
};

} // namespace qz::graphics
