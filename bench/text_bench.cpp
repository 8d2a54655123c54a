// Text layout cost: measuring and hit-testing a wrapped, justified paragraph, and a font lookup.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "fixtures/fontwriter.h"
#include "graphics/font.h"
#include "graphics/font_image.h"
#include "graphics/text_render.h"

namespace {

using namespace qz;

// Builds a bitmap font with four kerning pairs from the fixture writer and gives the font the
// built image.
struct Font {
    Font()
    {
        fixtures::FontSpec spec;
        // One kerning value per pair, in the same order.
        spec.kernPairs = u"AV Te To Ta";
        spec.kernData = "-2 -1 -1 -1";
        const fixtures::FontFiles files = fixtures::MakeBitmapFont(spec);
        graphics::BuildFontImage(files.properties.data(), files.properties.size(), int(files.width),
                                 int(files.height), image);
        // The font is given a pointer into image, which is declared first and so is destroyed
        // after font.
        font.SetImage(image.data());
    }
    std::vector<uint8_t> image;
    graphics::CFont font;
};

std::u16string Paragraph()
{
    std::u16string text;
    while (text.size() < 2000) text += u"The quick brown fox jumps over the lazy dog. AVATAR To Tea, 0123456789! ";
    return text;
}

void BM_StringWidth(benchmark::State& state)
{
    // Built once on first call and shared for the rest of the run.
    static Font f;
    const std::u16string text = Paragraph();
    for (auto _ : state) benchmark::DoNotOptimize(f.font.GetStringWidth(text));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_StringWidth);

void BM_WrappedJustifiedHitTest(benchmark::State& state)
{
    static Font f;
    const std::u16string text = Paragraph();
    graphics::CTextRender render;
    int index = 0;
    bool left = false, upper = false;
    for (auto _ : state) {
        // The 400-pixel-wide rectangle makes the paragraph wrap over many lines before the point
        // is located.
        render.HitTest(&f.font, text.c_str(), misc::Rect<int>(0, 0, 400, 1000), 0x8 | 0x800, 0, {200, 300}, false,
                       index, left, upper);
        benchmark::DoNotOptimize(index);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_WrappedJustifiedHitTest);

} // namespace
