// The font properties reader on arbitrary bytes; a built image must pass its own check.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fixtures/fontwriter.h"
#include "fuzz/driver/seeds.h"
#include "graphics/font.h"
#include "graphics/font_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> image;
    // Input the builder does not accept ends the run quietly.
    if (qz::graphics::BuildFontImage(reinterpret_cast<const char*>(data), size, 64, 64, image) !=
        qz::graphics::FontBuildResult::Ok)
        return 0;
    // An image the builder produced must pass the same check the dump target applies, so a
    // rejection aborts as a finding.
    if (!qz::graphics::ValidateFontImage(image.data(), image.size())) std::abort();
    qz::graphics::CFont font;
    font.SetImage(image.data());
    // The text includes a character that is in neither seed.
    font.GetStringWidth(u"AV Te\nxt \x416");
    return 0;
}

std::vector<std::vector<uint8_t>> qz::fuzz::MakeSeeds()
{
    fixtures::FontSpec spec;
    spec.chars = u"AVTe";
    spec.kernPairs = u"AV Te";
    spec.kernData = "-2 1";
    const std::string xml = fixtures::MakeBitmapFont(spec).properties;
    // The second seed is a minimal hand-written document with padding, a pixel height and one Char
    // element.
    const std::string small = "<?xml?><Font Padding=\"1 2 3 4\" PixHeight=\"9\"><Char Code=\"a\" Rect=\"1 2 3 4\"/></Font>";
    return {std::vector<uint8_t>(xml.begin(), xml.end()), std::vector<uint8_t>(small.begin(), small.end())};
}
