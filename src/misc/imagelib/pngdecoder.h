#pragma once
#include "misc/imagelib/imagedecoder.h"

namespace qz::misc::imagelib {

// PNG through libpng: every colour type and depth becomes 8-bit A8R8G8B8, interlaced or not.
class CPNGDecoder : public CImageDecoder {
public:
    bool GetSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height) override;
    bool DecodeTo(const uint8_t* data, size_t size, IPixelTarget& target) override;
};

} // namespace qz::misc::imagelib
