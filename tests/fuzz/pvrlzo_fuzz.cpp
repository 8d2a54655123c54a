// LZO-packed PVR files: the unpacker must never write or read outside its buffers.
#include <cstddef>
#include <cstdint>

#include "fixtures/imagewriter.h"
#include "fuzz/driver/seeds.h"
#include "fuzz/image_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qz::fuzz::ReadPvr(data, size, true);
    return 0;
}

std::vector<std::vector<uint8_t>> qz::fuzz::MakeSeeds()
{
    using namespace qz::fixtures;
    return {MakePvrLzo(MakePvrArgb(MakeTestPicture(8, 8), 8, 8)), MakePvrLzo(MakePvr(0x05, 64, 64, Bytes(64 * 64 * 4, 9))),
            MakePvrLzo(MakePvr(0x02, 4, 2, Bytes(16, 1)))};
}
