#pragma once
// Bodies shared by the image fuzz targets.
#include <cstddef>
#include <cstdint>

#include "graphics/pvr.h"
#include "misc/imagelib/imagedecoder.h"

namespace qz::fuzz {

// Size query, then a full decode of anything small enough.
inline void DecodeImage(misc::imagelib::CImageDecoder& decoder, const uint8_t* data, size_t size)
{
    uint32_t w = 0, h = 0;
    if (!decoder.GetSize(data, size, w, h) || uint64_t(w) * h > 1u << 20)
        return;
    misc::imagelib::ImageData image;
    decoder.Decode(data, size, image);
}

// Every byte the header promises must be readable.
inline void ReadPvr(const uint8_t* data, size_t size, bool lzo)
{
    graphics::CPvrData pvr;
    if (!pvr.Parse(data, size, lzo))
        return;
    volatile uint8_t sum = 0;
    for (uint32_t i = 0; i < pvr.PixelDataSize(); ++i)
        sum = uint8_t(sum + pvr.Pixels()[i]);
}

} // namespace qz::fuzz
