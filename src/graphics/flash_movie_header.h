#pragma once
// The header of a Flash movie file: "FWS" (uncompressed) or "CWS" (zlib after the first eight
// bytes), then the frame rectangle in twips, the frame rate (8.8 fixed point) and the frame count.
#include <cstddef>
#include <cstdint>

namespace qz::graphics {

struct FlashMovieHeader {
    bool Compressed = false;
    uint8_t Version = 0;
    uint32_t FileLength = 0; // of the uncompressed movie, header included
    int Width = 0;           // pixels (twips / 20)
    int Height = 0;
    float FrameRate = 0.0f;
    uint16_t FrameCount = 0;
};

// False for another signature (LZMA "ZWS" included), a broken zlib stream or data that ends
// inside the header; `out` is filled only on success.
bool ReadFlashMovieHeader(const void* data, size_t size, FlashMovieHeader& out);

} // namespace qz::graphics
