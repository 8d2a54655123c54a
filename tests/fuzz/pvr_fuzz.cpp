// PVR header and data bounds on untrusted bytes.
#include <cstddef>
#include <cstdint>

#include "fixtures/imagewriter.h"
#include "fuzz/driver/seeds.h"
#include "fuzz/image_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // False reads the bytes as a plain PVR file; the LZO target passes true.
    qz::fuzz::ReadPvr(data, size, false);
    return 0;
}

std::vector<std::vector<uint8_t>> qz::fuzz::MakeSeeds()
{
    using namespace qz::fixtures;
    // One ARGB picture seed, then three headers with different format codes, sizes and payload
    // lengths.
    return {MakePvrArgb(MakeTestPicture(4, 4), 4, 4), MakePvr(0x19, 8, 8, Bytes(32)),
            MakePvr(0x18, 16, 8, Bytes(32)), MakePvr(0x20, 4, 4, Bytes(8))};
}
