/*
 * Builds a minimal Flash movie in memory for tests. It writes an eight-byte header of signature,
 * version and little-endian total length, then a body holding the stage rectangle as a bit-packed
 * record, the frame rate, the frame count and an end tag. The length field counts the uncompressed
 * size in both forms. In the compressed form only the body goes through zlib's compress, and a
 * failure there returns an empty vector.
 */
#pragma once
// Flash movie headers made by code: "FWS", or "CWS" with everything after the first eight bytes
// zlib-compressed; a few body bytes follow the header.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace qz::testing {

inline std::vector<uint8_t> MakeSwf(bool compressed, int widthPx, int heightPx, uint8_t rateInt, uint8_t rateFrac,
                                    uint16_t frames, uint8_t version = 10)
{
    // Stage bounds are in twentieths of a pixel, so 320 × 240 pixels gives 6400 × 4800.
    const int32_t xMax = widthPx * 20, yMax = heightPx * 20;
    // This is the smallest field width that keeps the top bit clear for the larger bound. For
    // 6400, 2^12 = 4096 still fits and 2^13 = 8192 does not, so nbits ends at 14.
    int nbits = 1;
    while ((int64_t(1) << (nbits - 1)) <= std::max(xMax, yMax))
        ++nbits;
    std::vector<uint8_t> body;
    uint64_t acc = 0;
    int accBits = 0;
    // Appends bits most significant first and pushes a byte each time eight have gathered; acc and
    // accBits carry a partial byte from one call to the next.
    auto put = [&](uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            acc = acc << 1 | (value >> i & 1);
            if (++accBits == 8) {
                body.push_back(uint8_t(acc));
                acc = 0;
                accBits = 0;
            }
        }
    };
    put(uint32_t(nbits), 5);
    put(0, nbits);
    put(uint32_t(xMax), nbits);
    put(0, nbits);
    put(uint32_t(yMax), nbits);
    // Zero-pads the rectangle to a whole byte so the rate and the frame count start aligned.
    if (accBits)
        put(0, 8 - accBits);
    body.insert(body.end(), {rateFrac, rateInt, uint8_t(frames), uint8_t(frames >> 8)});
    body.insert(body.end(), {0x40, 0x00, 0x00, 0x00}); // an end tag and padding
    const uint32_t length = uint32_t(8 + body.size());
    std::vector<uint8_t> out = {uint8_t(compressed ? 'C' : 'F'), 'W', 'S', version, uint8_t(length),
                                uint8_t(length >> 8), uint8_t(length >> 16), uint8_t(length >> 24)};
    if (!compressed) {
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }
    // compressBound gives the worst-case size; compress lowers packedSize to the bytes it wrote,
    // and only those are appended.
    uLongf packedSize = compressBound(uLong(body.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress(packed.data(), &packedSize, body.data(), uLong(body.size())) != Z_OK)
        return {};
    out.insert(out.end(), packed.begin(), packed.begin() + long(packedSize));
    return out;
}

} // namespace qz::testing
