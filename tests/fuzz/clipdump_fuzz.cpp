// Clip dumps from untrusted bytes: a dump that passes the check must be safe to read whole and
// to load clips from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/driver/seeds.h"
#include "misc/anim/clip.h"
#include "misc/anim/clips_loader.h"

using namespace qz::misc::anim;

// Copies the bytes into aligned memory, hands them to the shared loader as a dump, and walks
// everything that passes the check; a crash, a trap or a sanitizer report anywhere below is a
// finding.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Dumps are read in place from aligned memory (a mapping or an allocation).
    auto* copy = static_cast<uint8_t*>(std::aligned_alloc(16, (size + 16) / 16 * 16));
    // The allocation is rounded up to a multiple of 16, as aligned_alloc requires: 17 bytes get 32
    // and 0 bytes get 16, so the copy is skipped only when there is nothing to copy.
    if (size) std::memcpy(copy, data, size);
    CClipsLoader& store = CClipsLoader::Instance();
    if (store.Attach(copy, size)) {
        // Volatile, so the reads of each key point and sound point are kept rather than optimised
        // away.
        volatile float sum = 0;
        for (uint32_t i = 0; i < store.GetClipCount(); ++i) {
            const CClipsLoader::ClipRecord* clip = store.FindClip(store.Index()[i].name);
            // When the lookup by name gives nothing, the record is reached through its index
            // offset instead, so every indexed record is walked.
            if (!clip) clip = reinterpret_cast<const CClipsLoader::ClipRecord*>(store.Data() + store.Index()[i].offset);
            // An object of size zero ends a clip's object list.
            for (const auto* o = clip->FirstObject(); o->size; o = o->Next()) {
                for (int k = 0; k < o->keyPointCount; ++k) sum = sum + o->KeyPoints()[k].p.x;
                for (int s = 0; s < o->soundPointCount; ++s) sum = sum + float(o->SoundPoints()[s].id.Length());
            }
            // Only the first four clips are loaded and played, which bounds the time spent on each
            // input.
            if (i < 4) {
                CClip live;
                if (live.Load(store.Index()[i].name)) {
                    live.Update();
                    live.SetTime(400);
                }
            }
        }
    }
    // Release comes before free, because the attached store reads from the copy.
    store.Release();
    std::free(copy);
    return 0;
}

std::vector<std::vector<uint8_t>> qz::fuzz::MakeSeeds()
{
    const std::string xml =
        R"(<?xml version="1.0"?><all><Clip id="a" w="100" h="50"><path id="p" closed="1"><p a="0 0"/><p a="1 1"/></path>
<image id="i" path="p" snap="true" at="1" vis="true"><kp t="0" itpl="true"/><kp t="500"/><sd k="500" id="s"/></image>
<text id="t" tx="x" vis="true"/><clip id="v" clip_id="b" vis="true"/></Clip><Clip id="b" w="1" h="1"/></all>)";
    CClipsLoader::ClipMap map;
    CClipsLoader::ParseClipXml(xml.data(), xml.size(), map, "seed");
    CClipsLoader store;
    store.BuildImage(map);
    std::vector<std::vector<uint8_t>> out;
    out.emplace_back(store.Data(), store.Data() + store.Size());
    // The first half of the same image is a truncated dump for the check to reject.
    std::vector<uint8_t> cut(store.Data(), store.Data() + store.Size() / 2);
    out.push_back(cut);
    return out;
}
