// Clip descriptions from untrusted XML: whatever the parser keeps must make a dump that passes
// its own check, and clips loaded from it must play and copy safely.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/driver/seeds.h"
#include "misc/anim/clip.h"
#include "misc/anim/clips_loader.h"

using namespace qz::misc::anim;

// Builds a dump from whatever the parser kept; a built image that fails its own check traps at
// once.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CClipsLoader::ClipMap map;
    CClipsLoader::ParseClipXml(reinterpret_cast<const char*>(data), size, map, "fuzz");
    CClipsLoader& store = CClipsLoader::Instance();
    store.BuildImage(map);
    if (!CClipsLoader::IsValidImage(store.Data(), store.Size())) __builtin_trap();
    // Plays at most four clips so each input stays quick.
    for (uint32_t i = 0; i < store.GetClipCount() && i < 4; ++i) {
        CClip clip;
        if (!clip.Load(store.Index()[i].name)) continue;
        // Updates, jumps forward, moves on by 2500, stops and jumps back, then updates a copy made
        // in that state.
        clip.Update();
        clip.SetTime(700);
        clip.MoveTime(2500);
        clip.Stop();
        clip.SetTime(300);
        CClip copy(clip);
        copy.Update();
    }
    // Releases the shared store so the next input starts from an empty one.
    store.Release();
    return 0;
}

std::vector<std::vector<uint8_t>> qz::fuzz::MakeSeeds()
{
    // The first seed uses most attributes; the second repeats the id "b" and has repeated and
    // negative key times; the third has bare elements, some inside parents of another kind.
    const std::string seeds[] = {
        R"(<?xml version="1.0"?><Clip id="a" x="0" y="0" w="100" h="50">
<path id="p" closed="1" py="0 0 100 0 100 100 0 100"><p a="0 0" p1="0.5 0" p2="0 0.5"/><p a="1 1"/><kp t="0"/></path>
<image id="i" i_id="img" path="p" snap="true" at="1" vis="true"><kp t="0" k="0.9" itpl="true" c="-1"/>
<kp t="500" k="0.1" itpl="true"/><sd k="500" id="s"/></image>
<text id="t" ft="f" tx_fl="1170" bnd="0 0 100 20" tx="hi $1" vis="true"><kp t="0" py="-5 -5 5 -5 5 5 -5 5"/></text>
<clip id="v" clip_id="a" vis="true"/><particle id="x" p_id="y" adv_time="3"/></Clip>)",
        R"(<?xml version="1.0"?><all><Clip id="b" w="1" h="1"><image id="i" at="2" ad="1"><kp t="0"/><kp t="0"/>
<kp t="-5"/></image></Clip><Clip id="b"/></all>)",
        R"(<?xml version="1.0"?><Clip id="c"><image><sd/><kp/><p/></image><path><kp/><p a="2 2"/></path></Clip>)",
    };
    std::vector<std::vector<uint8_t>> out;
    for (const std::string& s : seeds) out.emplace_back(s.begin(), s.end());
    return out;
}
