/*
 * Converts decoded Theora pictures into 32-bit ARGB words. Five 256-entry tables, built on first
 * use, hold each coefficient times 8192 for every byte value. A pixel adds its luma entry to its
 * chroma entries, and Clamp shifts the sum back by 13 bits into 0..255. Chroma subsampling is
 * inferred per axis from the plane sizes.
 */
#include "platforms/video/ycbcr.h"

namespace qz::video {

namespace {

inline int Clamp(int s)
{
    // Undoes the 8192 scale. For example, Y 16 with Cb and Cr at 128 sums to 0, which gives black.
    const int k = s >> 13;
    return k < 0 ? 0 : (k > 255 ? 255 : k);
}

inline int ChromaShift(const th_img_plane& luma, const th_img_plane& chroma, bool horizontal)
{
    const int l = horizontal ? luma.width : luma.height;
    const int c = horizontal ? chroma.width : chroma.height;
    // Only halving is recognised. A 320-wide chroma plane against a 640-wide luma plane gives 1,
    // so luma column 101 reads chroma column 50; equal sizes give 0.
    return c < l ? 1 : 0;
}

} // namespace

YCbCrTables::YCbCrTables()
{
    for (int c = 0; c < 256; ++c) {
        Y[c] = int((8192 * 1.164 + 0.5) * (c - 16));
        Rv[c] = int((8192 * 1.596 + 0.5) * (c - 128));
        Gu[c] = int((8192 * 0.391 + 0.5) * (c - 128));
        Gv[c] = int((8192 * 0.813 + 0.5) * (c - 128));
        Bu[c] = int((8192 * 2.018 + 0.5) * (c - 128));
    }
}

const YCbCrTables& GetYCbCrTables()
{
    // As a function-local static, the tables are built once, on the first call, and the language
    // makes that first build thread-safe.
    static const YCbCrTables tables;
    return tables;
}

uint32_t ConvertYCbCr(int y, int cb, int cr)
{
    const YCbCrTables& t = GetYCbCrTables();
    const int l = t.Y[y & 0xFF];
    const int blue = Clamp(l + t.Bu[cb & 0xFF]);
    const int green = Clamp(l - t.Gu[cb & 0xFF] - t.Gv[cr & 0xFF]);
    const int red = Clamp(l + t.Rv[cr & 0xFF]);
    return uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
}

uint8_t AlphaFromLuma(int luma)
{
    if (luma <= 16)
        return 0;
    if (luma >= 235)
        return 255;
    // Luma 125 gives 109 * 255 / 219 = 126, with the integer division rounding down.
    return uint8_t((luma - 16) * 255 / 219);
}

bool RegionFits(const th_ycbcr_buffer picture, int x0, int y0, int width, int height)
{
    if (x0 < 0 || y0 < 0 || width < 0 || height < 0 || !picture[0].data || !picture[1].data || !picture[2].data)
        return false;
    if (x0 + width > picture[0].width || y0 + height > picture[0].height)
        return false;
    for (int p = 1; p < 3; ++p) {
        const int sx = ChromaShift(picture[0], picture[p], true), sy = ChromaShift(picture[0], picture[p], false);
        // Only the region's last pixel needs checking in each chroma plane. With x0 0, width 640
        // and shift 1, column 639 maps to 319, which must be below the plane's width. An empty
        // region skips this test.
        if (width > 0 && height > 0 &&
            (((x0 + width - 1) >> sx) >= picture[p].width || ((y0 + height - 1) >> sy) >= picture[p].height))
            return false;
    }
    return true;
}

void ConvertPicture(const th_ycbcr_buffer picture, int x0, int y0, int width, int height, uint32_t* out, int stride,
                    const th_img_plane* alpha, uint8_t fixedAlpha, bool keepAlpha)
{
    const YCbCrTables& t = GetYCbCrTables();
    // Both chroma planes use the shifts measured on picture[1].
    const int sx = ChromaShift(picture[0], picture[1], true), sy = ChromaShift(picture[0], picture[1], false);
    for (int row = 0; row < height; ++row) {
        const int y = y0 + row;
        const uint8_t* lumaRow = picture[0].data + ptrdiff_t(y) * picture[0].stride;
        const uint8_t* cbRow = picture[1].data + ptrdiff_t(y >> sy) * picture[1].stride;
        const uint8_t* crRow = picture[2].data + ptrdiff_t(y >> sy) * picture[2].stride;
        // The alpha plane is read at the luma's coordinates, without any shift.
        const uint8_t* alphaRow = alpha ? alpha->data + ptrdiff_t(y) * alpha->stride : nullptr;
        uint32_t* dst = out + ptrdiff_t(row) * stride;
        for (int col = 0; col < width; ++col) {
            const int x = x0 + col;
            const int l = t.Y[lumaRow[x]];
            const int u = cbRow[x >> sx], v = crRow[x >> sx];
            const uint32_t rgb = uint32_t(Clamp(l + t.Rv[v])) << 16 | uint32_t(Clamp(l - t.Gu[u] - t.Gv[v])) << 8 |
                                 uint32_t(Clamp(l + t.Bu[u]));
            uint32_t a;
            // An alpha plane takes precedence. keepAlpha instead reads back the top byte already
            // present in the destination word.
            if (alphaRow)
                a = AlphaFromLuma(alphaRow[x]);
            else if (keepAlpha)
                a = dst[col] >> 24;
            else
                a = fixedAlpha;
            dst[col] = a << 24 | rgb;
        }
    }
}

} // namespace qz::video
