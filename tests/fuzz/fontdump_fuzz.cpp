// The font dump check on arbitrary bytes; an image it accepts is laid out and measured.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fixtures/fontwriter.h"
#include "fuzz/driver/seeds.h"
#include "graphics/font.h"
#include "graphics/font_image.h"
#include "graphics/text_render.h"

// Each input is copied into word-aligned memory and checked; only a dump the check accepts is
// installed in a font, measured as a string, then laid out, hit-tested and asked for a character
// position by the text renderer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Dumps are used in place from aligned memory.
    std::unique_ptr<uint32_t[]> aligned(new uint32_t[size / 4 + 1]);
    // The buffer has size / 4 + 1 words, so it always holds all size bytes: 10 bytes get 3 words
    // (12 bytes), and 0 bytes still get one word.
    std::memcpy(aligned.get(), data, size);
    // A rejected image ends the run before SetImage, so the font only ever sees images that passed
    // the check.
    if (!qz::graphics::ValidateFontImage(aligned.get(), size)) return 0;
    qz::graphics::CFont font;
    font.SetImage(aligned.get());
    // The text covers the seed's kerning pairs "AV" and "Te", spaces, a line break and \x416,
    // which is not among the seed's glyphs.
    const char16_t text[] = u"AV Te xt\nmore words here \x416 end";
    font.GetStringWidth(text);
    qz::graphics::CTextRender render;
    qz::misc::Vector<int> textSize;
    render.GetTextSize(&font, text, qz::misc::Rect<int>(0, 0, 40, 40), 0, 0, textSize);
    int index = 0;
    bool left = false, upper = false;
    // Every call shares the same 40 by 40 box but passes different flag combinations, so more
    // layout branches are reached.
    render.HitTest(&font, text, qz::misc::Rect<int>(0, 0, 40, 40), 0x8 | 0x800 | 0x400, 0, {10, 10}, false, index,
                   left, upper);
    qz::misc::Rect<int> pos;
    render.GetCharPos(&font, text, qz::misc::Rect<int>(0, 0, 40, 40), 0x8 | 0x40 | 0x200, 0, 12, pos);
    return 0;
}

// One seed: a font image built from a five-character spec with two kerning pairs, at 64 by 64.
std::vector<std::vector<uint8_t>> qz::fuzz::MakeSeeds()
{
    fixtures::FontSpec spec;
    spec.chars = u"AVTex";
    spec.kernPairs = u"AV Te";
    spec.kernData = "-2 1";
    const std::string xml = fixtures::MakeBitmapFont(spec).properties;
    std::vector<uint8_t> image;
    graphics::BuildFontImage(xml.data(), xml.size(), 64, 64, image);
    return {image};
}
