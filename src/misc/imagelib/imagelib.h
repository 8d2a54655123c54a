#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "misc/imagelib/imagedecoder.h"

namespace qz::misc::imagelib {

// The decoder is chosen by the text after the last '.', without regard to case: "png" or "jpg".
bool GetImageSize(const char* path, uint32_t& width, uint32_t& height);
bool LoadImage(const char* path, ImageData& image);
// The same choice of decoder, decoding straight into a target.
bool LoadImageTo(const char* path, IPixelTarget& target);

// Writes an A8R8G8B8 image as a baseline JPEG (quality limited to 100), through <path>.tmp.
bool SaveJPEG(const std::u16string& path, const uint32_t* pixels, uint32_t width, uint32_t height,
              unsigned quality);

// Each destination pixel is the per-channel average of the source block that maps onto it.
void DownscaleImage(const uint32_t* src, uint32_t srcWidth, uint32_t srcHeight, uint32_t* dst,
                    uint32_t dstWidth, uint32_t dstHeight);

} // namespace qz::misc::imagelib
