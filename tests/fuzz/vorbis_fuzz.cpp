// Feeds arbitrary bytes to the Ogg Vorbis decoder: open, decode, seek, rewind, duration.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fixtures/oggwriter.h"
#include "fuzz/driver/seeds.h"
#include "sound/oggvorbisstream.h"

std::vector<std::vector<uint8_t>> qz::fuzz::MakeSeeds()
{
    qz::fixtures::OggTone mono;
    mono.rate = 8000;
    mono.seconds = 0.3;
    qz::fixtures::OggTone stereo = mono;
    stereo.channels = 2;
    return {qz::fixtures::MakeOggTone(mono), qz::fixtures::MakeOggTone(stereo)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qz::sound::COggVorbisStream stream(1024);
    if (!stream.OpenImage(data, size))
        return 0;
    static uint8_t block[8192];
    // Reads at most 64 blocks of 8192 bytes and stops at the first read that returns 0 or less;
    // the block is static, so those bytes aren't on the stack.
    for (int i = 0; i < 64 && stream.Read(block, sizeof(block)) > 0; ++i) {
    }
    stream.GetDuration();
    stream.SeekTime(0.1);
    stream.Read(block, sizeof(block));
    // A read with a null destination is tried only after a successful rewind.
    if (stream.Rewind())
        stream.Read(nullptr, 4096);
    return 0;
}
