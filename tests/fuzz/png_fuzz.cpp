// PNG decoding of untrusted bytes: size query, then a full decode of anything small enough.
#include <cstddef>
#include <cstdint>

#include "fixtures/imagewriter.h"
#include "fuzz/driver/seeds.h"
#include "misc/imagelib/pngdecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qz::misc::imagelib::CPNGDecoder decoder;
    uint32_t w = 0, h = 0;
    if (!decoder.GetSize(data, size, w, h) || uint64_t(w) * h > 1u << 20)
        return 0;
    qz::misc::imagelib::ImageData image;
    decoder.Decode(data, size, image);
    return 0;
}

std::vector<std::vector<uint8_t>> qz::fuzz::MakeSeeds()
{
    using namespace qz::fixtures;
    const auto pixels = MakeTestPicture(9, 7);
    std::vector<std::vector<uint8_t>> seeds;
    for (PngKind kind : {PngKind::Rgba8, PngKind::Rgb8, PngKind::Grey8, PngKind::Rgba16, PngKind::Palette})
        for (bool interlaced : {false, true})
            seeds.push_back(MakePng(pixels, 9, 7, {kind, interlaced}));
    return seeds;
}
