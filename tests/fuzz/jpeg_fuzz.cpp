// JPEG decoding of untrusted bytes: size query, then a full decode of anything small enough.
#include <cstddef>
#include <cstdint>

#include "fixtures/imagewriter.h"
#include "fuzz/driver/seeds.h"
#include "fuzz/image_fuzz.h"
#include "misc/imagelib/jpegdecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qz::misc::imagelib::CJPEGDecoder decoder;
    qz::fuzz::DecodeImage(decoder, data, size);
    return 0;
}

std::vector<std::vector<uint8_t>> qz::fuzz::MakeSeeds()
{
    using namespace qz::fixtures;
    const auto pixels = MakeTestPicture(24, 16);
    return {MakeJpeg(pixels, 24, 16, 80, false), MakeJpeg(pixels, 24, 16, 50, true),
            MakeJpeg(pixels, 3, 2, 90, false)};
}
