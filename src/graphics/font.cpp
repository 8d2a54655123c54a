/*
 * Ties a font handle to a font image: it copies the header metrics into the public fields, and it
 * measures text by walking the glyph and kerning records.
 */
#include "graphics/font.h"

namespace qz::graphics {

void CFont::SetImage(const void* image)
{
    m_Image = image;
    // With a null image, lookups find nothing, but the metric fields keep their earlier values.
    if (!image) return;
    const FontImageHeader* h = FontHeader(image);
    PixHeight = h->PixHeight;
    SpaceWidth = h->SpaceWidth;
    LineSpacing = h->LineGap;
    SymbolGap = h->SymbolGap;
    Baseline = h->Baseline;
    PaddingLeft = h->PaddingLeft;
    PaddingRight = h->PaddingRight;
    PaddingTop = h->PaddingTop;
    PaddingBottom = h->PaddingBottom;
}

int CFont::GetStringWidth(std::u16string_view text) const
{
    float width = 0;
    uint16_t previous = 0;
    for (char16_t c : text) {
        // A character with no glyph adds nothing, yet it still becomes the previous code for the
        // next character's kerning.
        if (const FontChar* g = FindGlyph(uint16_t(c)))
            width += float(g->Width) + float(SymbolGap) + float(GetKerning(g, previous));
        previous = uint16_t(c);
    }
    // Huge symbol gaps from a foreign image must not overflow the conversion.
    if (!(width < 2147483647.f)) return 2147483647;
    if (!(width > -2147483648.f)) return -2147483647 - 1;
    return int(width);
}

} // namespace qz::graphics
