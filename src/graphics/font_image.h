#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qz::graphics {

// The font image: one contiguous little-endian memory block, built from a font's properties file
// or read verbatim from its ".bindump". Every offset counts from the start of the image.
constexpr uint32_t kFontImageMagic = 0x01544E46; // 'F', 'N', 'T', 0x01

struct FontImageHeader {
    uint32_t Magic;
    uint32_t Size;
    int32_t PixHeight;
    int32_t SpaceWidth;
    int32_t LineGap;
    int32_t SymbolGap;
    int32_t Baseline;
    int32_t PaddingLeft;
    int32_t PaddingRight;
    int32_t PaddingTop;
    int32_t PaddingBottom;
    uint32_t GlyphCount;
};
static_assert(sizeof(FontImageHeader) == 48);

// One glyph record; the records follow the header sorted by code.
struct FontChar {
    uint16_t Code;
    uint16_t Width; // advance
    int16_t X, Y, W, H;
    float U1, V1, U2, V2;
    uint32_t KerningCount;
    uint32_t KerningOffset;
};
static_assert(sizeof(FontChar) == 36);

// Stored with the glyph of the current character, sorted by the preceding code.
struct KerningEntry {
    uint16_t Previous;
    int16_t Value;
};
static_assert(sizeof(KerningEntry) == 4);

// Checks an image before it is used in place: magic, size equal to the byte count, glyph records
// and kerning lists inside the image, both sorted (the lookups halve over them). On failure
// `reason` says what is wrong.
bool ValidateFontImage(const void* data, size_t size, std::string* reason = nullptr);

inline const FontImageHeader* FontHeader(const void* image) { return static_cast<const FontImageHeader*>(image); }
inline const FontChar* FontGlyphs(const void* image)
{
    return reinterpret_cast<const FontChar*>(static_cast<const uint8_t*>(image) + sizeof(FontImageHeader));
}

// The glyph of a code, or null; binary search over the sorted records.
const FontChar* FindFontGlyph(const void* image, uint16_t code);
// The adjustment of the pair (previous, glyph's code), 0 when there is none.
int FindFontKerning(const void* image, const FontChar* glyph, uint16_t previous);

enum class FontBuildResult { Ok, NotXml, ValueTooLong };

// Turns a properties file into a font image. The texture size turns glyph rectangles into texture
// coordinates.
FontBuildResult BuildFontImage(const char* xml, size_t size, int textureWidth, int textureHeight,
                               std::vector<uint8_t>& image, const char* source = nullptr);

} // namespace qz::graphics
