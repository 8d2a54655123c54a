#pragma once
#include <cstddef>
#include <cstdint>

#include "misc/dump_bytes.h"
#include "misc/string.h"

namespace qz::graphics {
class CTexture;
}

namespace qz::core {

// One mask of properties/texturesalpha.bindump: run-length coded one-bit alpha of an image.
struct AlphaMaskEntry {
    StringA88 Id;
    uint16_t Width;  // row length for the row layout
    uint16_t Height; // column length for the column layout
    uint32_t RunOffset;
    uint32_t RunSize;
    uint8_t Uniform;
    uint8_t UniformValue;
    uint8_t Layout; // 1: rows, otherwise columns
    uint8_t Unused;
};
static_assert(sizeof(AlphaMaskEntry) == 112);

// Hit tests of clickable images against their alpha masks, without touching the textures.
class CTexturesAlpha {
public:
    static constexpr const char* kPath = "properties/texturesalpha.bindump";
    static constexpr uint8_t kRevision = 1;

    static CTexturesAlpha& Instance();

    CTexturesAlpha() = default;
    ~CTexturesAlpha();
    CTexturesAlpha(const CTexturesAlpha&) = delete;
    CTexturesAlpha& operator=(const CTexturesAlpha&) = delete;

    bool Load();
    // A mask file from memory (not owned; it must outlive this object). Checked as Load does.
    bool Attach(const void* data, size_t size);
    bool IsLoaded() const { return !m_Bytes.Empty(); }

    bool HitTest(const graphics::CTexture* texture, int x, int y) const;
    bool HitTestByName(const StringA88& id, int x, int y) const;

private:
    // Checks a mask file and keeps it; aligned by copying when it has to be.
    bool Take(misc::CDumpBytes bytes);
    void Release();

    misc::CDumpBytes m_Bytes;
    uint32_t m_Count = 0;
};

// The alpha test of a texture at a texel: the masks when they are loaded, else the texture's CPU
// copy, read back from the device on first need. Any alpha above 0 hits.
bool TextureAlphaHit(graphics::CTexture* texture, float tx, float ty, int frameTime);

} // namespace qz::core
