// PNG decoding of untrusted bytes: size query, then a full decode of anything small enough.
#include <cstddef>
#include <cstdint>

#include "fixtures/imagewriter.h"
#include "fuzz/driver/seeds.h"
#include "fuzz/image_fuzz.h"
#include "misc/imagelib/pngdecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qz::misc::imagelib::CPNGDecoder decoder;
    // The shared decode helper takes the decoder and the raw bytes; a fresh decoder for each input
    // carries no state between runs.
    qz::fuzz::DecodeImage(decoder, data, size);
    return 0;
}

std::vector<std::vector<uint8_t>> qz::fuzz::MakeSeeds()
{
    using namespace qz::fixtures;
    const auto pixels = MakeTestPicture(9, 7);
    std::vector<std::vector<uint8_t>> seeds;
    // Five pixel kinds, each plain and interlaced, give ten seeds of one 9 by 7 picture.
    for (PngKind kind : {PngKind::Rgba8, PngKind::Rgb8, PngKind::Grey8, PngKind::Rgba16, PngKind::Palette})
        for (bool interlaced : {false, true})
            seeds.push_back(MakePng(pixels, 9, 7, {kind, interlaced}));
    return seeds;
}
