#pragma once
#include <cstdint>
#include <string_view>

#include "misc/color.h"
#include "graphics/font_image.h"
#include "misc/string.h"

namespace qz::graphics {

class CTexture;

// A declared font: a light handle on a shared font image, plus the declaration's texture and
// colour. Glyphs and kerning are read straight from the image.
class CFont {
public:
    CFont() = default;
    // Points the font at an image (not owned) and copies its metrics.
    void SetImage(const void* image);
    const void* GetImage() const { return m_Image; }

    const FontChar* FindGlyph(uint16_t code) const { return FindFontGlyph(m_Image, code); }
    int GetKerning(const FontChar* glyph, uint16_t previous) const { return FindFontKerning(m_Image, glyph, previous); }
    // Sum of advance + symbol gap + kerning over the characters the font has; line breaks are
    // not special.
    int GetStringWidth(std::u16string_view text) const;

    StringA88 Name;
    Color Colour;
    const CTexture* Texture = nullptr;
    int PixHeight = 0;
    int SpaceWidth = 0;
    int LineSpacing = 0;
    int SymbolGap = 0;
    int Baseline = 0;
    int PaddingLeft = 0;
    int PaddingRight = 0;
    int PaddingTop = 0;
    int PaddingBottom = 0;

private:
    const void* m_Image = nullptr;
};

} // namespace qz::graphics
