// Feeds arbitrary bytes to the Ogg/Theora layer: headers (with a Vorbis track), the end search,
// frame decoding with conversion of the picture region, restarts and sound.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fixtures/theorawriter.h"
#include "fuzz/driver/seeds.h"
#include "platforms/video/theora_stream.h"
#include "platforms/video/ycbcr.h"

namespace {

// Serves the input from memory: reads stop at the end, and seeks past the end land on it.
struct Bytes : qz::video::IByteSource {
    Bytes(const uint8_t* d, size_t n) : data(d), size(n) {}
    size_t ReadBytes(void* out, size_t max) override
    {
        // Reads and seeks both keep pos at or below size, so size - pos can't wrap. With size 10,
        // pos 8 and max 4, two bytes are copied.
        const size_t n = std::min(max, size - pos);
        if (n)
            std::memcpy(out, data + pos, n);
        pos += n;
        return n;
    }
    // Seeking to 100 in a 10-byte input leaves pos at 10, so the next read returns 0.
    void SeekBytes(uint64_t p) override { pos = size_t(std::min<uint64_t>(p, size)); }
    uint64_t SizeBytes() const override { return size; }
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
};

} // namespace

// Three 32 by 16 videos of three frames each: plain, with a sound track, and in the packed-alpha
// layout.
std::vector<std::vector<uint8_t>> qz::fuzz::MakeSeeds()
{
    qz::fixtures::TheoraVideoSpec spec;
    spec.width = 32;
    spec.height = 16;
    spec.frames = 3;
    qz::fixtures::TheoraVideoSpec sound = spec;
    sound.sound = true;
    qz::fixtures::TheoraVideoSpec packed = spec;
    packed.layout = qz::fixtures::VideoLayout::PackedAlpha;
    return {qz::fixtures::MakeTheoraVideo(spec, qz::fixtures::SolidFrames()),
            qz::fixtures::MakeTheoraVideo(sound, qz::fixtures::SolidFrames()),
            qz::fixtures::MakeTheoraVideo(packed, qz::fixtures::SolidFrames())};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Bytes bytes(data, size);
    qz::video::CTheoraStream stream(bytes, 512);
    if (!stream.Open(true))
        return 0;
    // The end search runs before any decoding, and decoding starts from a restart; an input that
    // can't restart ends here.
    stream.FindEndTime();
    if (!stream.Restart(true))
        return 0;
    const th_info& info = stream.GetInfo();
    // Room for four rows of pic_width pixels, which fits because rows is at most 4 below; a width
    // of 32 gives 128 entries.
    std::vector<uint32_t> out(size_t(info.pic_width) * 4);
    // At most eight frames are decoded, fewer when the data ends first.
    for (int i = 0; i < 8; ++i) {
        if (stream.DecodeFrame() == qz::video::CTheoraStream::Result::EndOfData)
            break;
        th_ycbcr_buffer picture;
        // A few rows of the picture region, only where it lies inside the planes.
        const int rows = int(std::min<uint32_t>(info.pic_height, 4));
        if (stream.GetPicture(picture) &&
            qz::video::RegionFits(picture, int(info.pic_x), int(info.pic_y), int(info.pic_width), rows))
            qz::video::ConvertPicture(picture, int(info.pic_x), int(info.pic_y), int(info.pic_width), rows,
                                      out.data(), int(info.pic_width), &picture[0]);
        // Sound is decoded at each frame's time, and the empty callback discards it.
        stream.DecodeSound(stream.GetFrameTime(), [](float**, int) {});
    }
    // A second restart after decoding, with its result ignored, then one more frame.
    stream.Restart(false);
    stream.DecodeFrame();
    return 0;
}
