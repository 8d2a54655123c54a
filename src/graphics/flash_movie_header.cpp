/*
 * Parses the fixed start of a Flash movie file from a memory buffer. The first eight bytes are
 * read directly. For a compressed movie, zlib inflates only the next few bytes into a small stack
 * buffer; otherwise those bytes are copied. A bit reader then walks the frame rectangle, whose
 * field width is stored in the data. The frame rate and frame count follow at the next byte
 * boundary.
 */
#include "graphics/flash_movie_header.h"

#include <zlib.h>

#include <cstring>

namespace qz::graphics {

namespace {

// The largest header after the first eight bytes: a rectangle of 5 + 4 x 31 bits, then four bytes.
constexpr size_t kMaxTail = 17 + 4;

// Reads fields most significant bit first; m_Bit counts the bits consumed so far, across byte
// boundaries.
class BitReader {
public:
    BitReader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    bool Read(int bits, uint32_t& out)
    {
        out = 0;
        for (int i = 0; i < bits; ++i) {
            // Running out of bytes fails the whole field, and out is left holding only the bits
            // read before that.
            if (m_Bit / 8 >= m_Size)
                return false;
            // Bit 10, for example, comes from byte 1, shifted right by 7 - 2 = 5.
            out = out << 1 | uint32_t(m_Data[m_Bit / 8] >> (7 - m_Bit % 8) & 1);
            ++m_Bit;
        }
        return true;
    }
    bool ReadSigned(int bits, int32_t& out)
    {
        uint32_t v;
        if (!Read(bits, v))
            return false;
        // Sign extension: with 5 bits, v = 0b10000 = 16 becomes -16. A width of 0 reads as 0, and
        // a width of 32 needs no extension.
        if (bits > 0 && bits < 32 && (v & 1u << (bits - 1)))
            v |= ~0u << bits;
        out = int32_t(v);
        return true;
    }
    // Rounds up to the next whole byte: a 5-bit width of 13 uses 5 + 4 x 13 = 57 bits, giving byte
    // 8.
    size_t BytePosition() const { return (m_Bit + 7) / 8; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Bit = 0;
};

// Inflates the start of a zlib stream; the number of bytes produced, or 0 when it is broken.
size_t InflateStart(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize)
{
    z_stream z;
    std::memset(&z, 0, sizeof(z));
    if (inflateInit(&z) != Z_OK)
        return 0;
    z.next_in = const_cast<Bytef*>(in);
    // avail_in is 32-bit, so larger inputs are offered only up to that limit; the header needs far
    // less.
    z.avail_in = uInt(inSize > 0xFFFFFFFFu ? 0xFFFFFFFFu : inSize);
    z.next_out = out;
    z.avail_out = uInt(outSize);
    int r = Z_OK;
    // Z_BUF_ERROR, when the input runs out early, keeps the bytes produced so far; the length
    // checks below reject them if they are too few.
    while (z.avail_out > 0 && r == Z_OK)
        r = inflate(&z, Z_SYNC_FLUSH);
    const size_t produced = outSize - z.avail_out;
    inflateEnd(&z);
    return (r == Z_OK || r == Z_STREAM_END || r == Z_BUF_ERROR) ? produced : 0;
}

} // namespace

bool ReadFlashMovieHeader(const void* data, size_t size, FlashMovieHeader& out)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (!bytes || size < 8 || bytes[1] != 'W' || bytes[2] != 'S' || (bytes[0] != 'F' && bytes[0] != 'C'))
        return false;
    FlashMovieHeader h;
    h.Compressed = bytes[0] == 'C';
    h.Version = bytes[3];
    h.FileLength = uint32_t(bytes[4]) | uint32_t(bytes[5]) << 8 | uint32_t(bytes[6]) << 16 | uint32_t(bytes[7]) << 24;

    uint8_t tail[kMaxTail];
    size_t tailSize;
    if (h.Compressed) {
        tailSize = InflateStart(bytes + 8, size - 8, tail, sizeof(tail));
    } else {
        tailSize = size - 8 < sizeof(tail) ? size - 8 : sizeof(tail);
        std::memcpy(tail, bytes + 8, tailSize);
    }
    BitReader bits(tail, tailSize);
    uint32_t n;
    int32_t xMin, xMax, yMin, yMax;
    if (!bits.Read(5, n) || !bits.ReadSigned(int(n), xMin) || !bits.ReadSigned(int(n), xMax) ||
        !bits.ReadSigned(int(n), yMin) || !bits.ReadSigned(int(n), yMax))
        return false;
    const size_t p = bits.BytePosition();
    // Four bytes must follow the rectangle: two of frame rate, then two of frame count.
    if (p + 4 > tailSize)
        return false;
    // Integer division truncates toward zero: xMin 0 and xMax 11010 give 550 pixels. An inverted
    // rectangle is refused.
    const int64_t w = (int64_t(xMax) - xMin) / 20, hgt = (int64_t(yMax) - yMin) / 20;
    if (w < 0 || hgt < 0)
        return false;
    h.Width = int(w);
    h.Height = int(hgt);
    // The low byte is the fraction: tail[p] = 128 and tail[p + 1] = 24 give 24.5.
    h.FrameRate = float(tail[p + 1]) + float(tail[p]) / 256.0f;
    h.FrameCount = uint16_t(tail[p + 2] | tail[p + 3] << 8);
    out = h;
    return true;
}

} // namespace qz::graphics
