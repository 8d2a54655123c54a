// Texture dumps from untrusted bytes: a dump that passes the check must be safe to read whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "fixtures/imagewriter.h"
#include "fuzz/driver/seeds.h"
#include "graphics/textures_bindump.h"
#include "support/work_folder.h"

using namespace qz::core;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Dumps are read in place from aligned memory (a mapping or an allocation).
    auto* copy = static_cast<uint8_t*>(std::aligned_alloc(16, (size + 16) / 16 * 16));
    // The buffer is rounded up to a multiple of 16, so 17 input bytes get 32 and an empty input
    // gets 16; the copy is skipped when there is nothing to copy.
    if (size)
        std::memcpy(copy, data, size);
    {
        // The scope ends the dump before the buffer it was attached to is freed.
        CTexturesBindump dump;
        // Only a dump that Attach accepts is walked, and the walk reads every entry, frame delay,
        // part and surface that it points to.
        if (dump.Attach(copy, size)) {
            volatile float sum = 0;
            const TextureIndexEntry* index = dump.Index();
            for (uint32_t i = 0; i < dump.ImageCount(); ++i) {
                const TextureIndexEntry* found = dump.Find(index[i].Id);
                // An id that Find misses falls back to the index entry itself.
                const TextureInfo* info = dump.Info(found ? found : &index[i]);
                // Each frame map value is used as an index into FrameDelays.
                for (int m = 0; m < info->MapLength; ++m)
                    sum = sum + info->FrameDelays[info->FrameMap[m]];
                for (int p = 0; p < info->PartCount; ++p)
                    sum = sum + info->Parts()[p].Right;
                sum = sum + float(dump.At<SurfaceInfo>(info->SurfaceOffset)->Width);
            }
        }
    }
    std::free(copy);
    return 0;
}

std::vector<std::vector<uint8_t>> qz::fuzz::MakeSeeds()
{
    const qz::testing::WorkFolder folder("qz_texdump_fuzz_", "properties");
    qz::fixtures::WriteBytes("a.png", qz::fixtures::MakePng(qz::fixtures::MakeTestPicture(64, 32), 64, 32));
    // The files are written by relative path while the work folder lives. The XML has a sized and
    // an unsized surface, nested groups, a 4 by 2 animation, an image with one part and a still
    // image.
    std::ofstream(CTexturesBindump::kXmlPath)
        << "<?xml version=\"1.0\"?><r><surfaces><surface path=\"a.png\" width=\"64\" height=\"32\"/>"
           "<surface path=\"b.png\"/></surfaces><group id=\"g\" flags=\"load_on_demand\"><group id=\"h\">"
           "<image id=\"anim\" path=\"a.png\" cols=\"4\" rows=\"2\" anim_type=\"pingpong\" frame_delay=\"10 20\"/>"
           "<image id=\"part\" path=\"a.png\"><part rect_x=\"1\" rect_y=\"2\" rect_w=\"3\" rect_h=\"4\"/></image>"
           "<image id=\"still\" path=\"a.png\"/></group></group></r>";
    std::vector<std::vector<uint8_t>> seeds;
    CTexturesBindump dump;
    // A parse failure leaves the seed list empty.
    if (dump.ParseXml(CTexturesBindump::kXmlPath))
        seeds.emplace_back(dump.Data(), dump.Data() + dump.Size());
    return seeds;
}
