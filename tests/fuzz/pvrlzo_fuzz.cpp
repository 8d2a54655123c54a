// LZO-packed PVR files: the unpacker must never write or read outside its buffers.
#include <cstddef>
#include <cstdint>

#include "fixtures/imagewriter.h"
#include "fuzz/driver/seeds.h"
#include "graphics/pvr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qz::graphics::CPvrData pvr;
    if (pvr.Parse(data, size, true)) {
        volatile uint8_t sum = 0;
        for (uint32_t i = 0; i < pvr.PixelDataSize(); ++i)
            sum = uint8_t(sum + pvr.Pixels()[i]);
    }
    return 0;
}

std::vector<std::vector<uint8_t>> qz::fuzz::MakeSeeds()
{
    using namespace qz::fixtures;
    return {MakePvrLzo(MakePvrArgb(MakeTestPicture(8, 8), 8, 8)), MakePvrLzo(MakePvr(0x05, 64, 64, Bytes(64 * 64 * 4, 9))),
            MakePvrLzo(MakePvr(0x02, 4, 2, Bytes(16, 1)))};
}
