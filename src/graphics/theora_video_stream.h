#pragma once
// The stream part of CTheoraVideo, for the sources of the Theora videos only: it brings in the
// Ogg, Theora and Vorbis headers, which graphics/theora_video.h keeps out of its users.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "graphics/theora_video.h"
#include "platforms/video/theora_stream.h"

namespace qz::graphics {

// The file buffer of one stream and its Ogg/Theora state.
struct CTheoraVideo::Stream : video::IByteSource {
    const uint8_t* File = nullptr;
    uint32_t Size = 0;
    size_t Cursor = 0;
    std::unique_ptr<video::CTheoraStream> Theora;

    size_t ReadBytes(void* out, size_t max) override;
    void SeekBytes(uint64_t position) override;
    uint64_t SizeBytes() const override { return Size; }
};

} // namespace qz::graphics
