// Feeds arbitrary bytes to the Flash movie header reader (plain and zlib-compressed).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "graphics/flash_movie_header.h"
#include "graphics/swf_maker.h"

// Three movies built in memory, varying every argument, down to a 1 x 1 movie.
std::vector<std::vector<uint8_t>> qz::fuzz::MakeSeeds()
{
    return {qz::testing::MakeSwf(false, 640, 480, 24, 0, 100), qz::testing::MakeSwf(true, 800, 600, 30, 128, 2),
            qz::testing::MakeSwf(false, 1, 1, 1, 0, 1)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qz::graphics::FlashMovieHeader header;
    // A header that reads successfully must never report a negative width or height.
    if (qz::graphics::ReadFlashMovieHeader(data, size, header) && (header.Width < 0 || header.Height < 0))
        __builtin_trap();
    return 0;
}
