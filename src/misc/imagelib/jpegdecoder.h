#pragma once
#include "misc/imagelib/imagedecoder.h"

namespace qz::misc::imagelib {

// JPEG through libjpeg, always asked for RGB output (greyscale files included).
class CJPEGDecoder : public CImageDecoder {
public:
    bool GetSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height) override;
    bool DecodeTo(const uint8_t* data, size_t size, IPixelTarget& target) override;
};

} // namespace qz::misc::imagelib
