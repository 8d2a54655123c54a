#pragma once
// YCbCr (studio range, BT.601) to A8R8G8B8 in 13-bit fixed point with table look-ups.
#include <theora/codec.h>

#include <cstdint>

namespace qz::video {

struct YCbCrTables {
    int Y[256];
    int Rv[256];
    int Gu[256];
    int Gv[256];
    int Bu[256];
    YCbCrTables();
};

// The tables, built once.
const YCbCrTables& GetYCbCrTables();

// One colour from luma and chroma: red in bits 16..23, green 8..15, blue 0..7, alpha 0.
uint32_t ConvertYCbCr(int y, int cb, int cr);
// Alpha carried in the luma of an alpha picture: 0 up to 16, 255 from 235, linear between.
uint8_t AlphaFromLuma(int luma);

// The picture region (x0, y0, width, height) of a decoded frame into rows of 32-bit words
// (`stride` words apart). The chroma planes' subsampling is taken from their sizes. With
// `alpha`, the fourth byte is the alpha carried in that picture's luma at the same place;
// otherwise it is `fixedAlpha`, or left as it is when `keepAlpha` is set. The caller makes sure the
// region lies inside every plane.
void ConvertPicture(const th_ycbcr_buffer picture, int x0, int y0, int width, int height, uint32_t* out,
                    int stride, const th_img_plane* alpha = nullptr, uint8_t fixedAlpha = 0xFF,
                    bool keepAlpha = false);

// True when the region lies inside the picture's planes (chroma included).
bool RegionFits(const th_ycbcr_buffer picture, int x0, int y0, int width, int height);

} // namespace qz::video
