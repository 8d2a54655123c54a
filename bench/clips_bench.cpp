/*
 * Times the clip store three ways: parsing generated clip XML into a ClipMap and building its
 * image, attaching to a copy of an already built image, and advancing ten loaded clips frame by
 * frame on a clock the benchmark drives. MakeClipsXml sets the sizes, so the argument scales the
 * work. The update benchmark installs its time manager and fills the shared CClipsLoader instance
 * before any clip loads, then clears both afterwards.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/time_manager.h"
#include "misc/anim/clip.h"
#include "misc/anim/clip_services.h"
#include "misc/anim/clips_loader.h"

namespace {

using namespace qz::misc::anim;

// `clips` clips of `objects` image objects with four key points and a sound point each.
std::string MakeClipsXml(int clips, int objects)
{
    // With clips = 100 and objects = 20 this writes 2,000 image objects, 8,000 key points and
    // 2,000 sound points; images name only img_0 to img_6 (o % 7), key times run 0, 250, 500, 750
    // and alphas 0.0 to 0.3.
    std::string xml = "<?xml version=\"1.0\"?>\n<clips>\n";
    for (int c = 0; c < clips; ++c) {
        xml += "<Clip id=\"clip_" + std::to_string(c) + "\" x=\"0\" y=\"0\" w=\"1024\" h=\"768\">\n";
        for (int o = 0; o < objects; ++o) {
            xml += " <image id=\"obj_" + std::to_string(o) + "\" i_id=\"img_" + std::to_string(o % 7) +
                   "\" p=\"10 20\" py=\"-16 -16 16 -16 16 16 -16 16\" c=\"-1\" at=\"1\" vis=\"true\">\n";
            for (int k = 0; k < 4; ++k)
                xml += "  <kp t=\"" + std::to_string(k * 250) + "\" p=\"" + std::to_string(k * 10 + o) + " " +
                       std::to_string(k * 5) + "\" py=\"-16 -16 16 -16 16 16 -16 16\" a=\"0." + std::to_string(k) +
                       "\" c=\"-1\" itpl=\"true\"/>\n";
            xml += "  <sd k=\"500\" id=\"snd_step\"/>\n </image>\n";
        }
        xml += "</Clip>\n";
    }
    return xml + "</clips>\n";
}

void BM_ClipsFromXml(benchmark::State& state)
{
    // Argument 100 with 20 objects each gives 2,000 objects per parse.
    const std::string xml = MakeClipsXml(int(state.range(0)), 20);
    for (auto _ : state) {
        // Map and store are made fresh each iteration, so every pass parses and builds from
        // nothing.
        CClipsLoader::ClipMap map;
        CClipsLoader::ParseClipXml(xml.data(), xml.size(), map, "bench");
        CClipsLoader store;
        store.BuildImage(map);
        benchmark::DoNotOptimize(store.Data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(xml.size()));
}
BENCHMARK(BM_ClipsFromXml)->Arg(100)->Unit(benchmark::kMicrosecond);

// The dump of the same set, checked whole and used in place.
void BM_ClipsFromDump(benchmark::State& state)
{
    const std::string xml = MakeClipsXml(int(state.range(0)), 20);
    CClipsLoader::ClipMap map;
    CClipsLoader::ParseClipXml(xml.data(), xml.size(), map, "bench");
    CClipsLoader source;
    source.BuildImage(map);
    // The built bytes are copied into a buffer that outlives every iteration, so each attach reads
    // the same image.
    std::vector<uint8_t> dump(source.Data(), source.Data() + source.Size());
    for (auto _ : state) {
        // A new store per iteration, so the measured cost is a whole attach of the dump.
        CClipsLoader store;
        benchmark::DoNotOptimize(store.Attach(dump.data(), dump.size()));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(dump.size()));
}
BENCHMARK(BM_ClipsFromDump)->Arg(100)->Unit(benchmark::kMicrosecond);

// One frame of 1,000 playing clip objects (ten clips of 100): their updates and key points.
void BM_UpdatePlayingObjects(benchmark::State& state)
{
    double now = 0;
    // The clock reads `now`, which the loop below advances by 16 per frame before time.Update
    // picks it up.
    qz::core::CTimeManager time([&now] { return now; });
    SetClipTimeManager(&time);
    CClipsLoader::ClipMap map;
    const std::string xml = MakeClipsXml(10, 100);
    CClipsLoader::ParseClipXml(xml.data(), xml.size(), map, "bench");
    // The shared instance is built here, before any clip is loaded by id.
    CClipsLoader::Instance().BuildImage(map);
    {
        std::vector<std::unique_ptr<CClip>> clips;
        for (int c = 0; c < 10; ++c) {
            clips.push_back(std::make_unique<CClip>());
            clips.back()->Load(qz::StringA88(("clip_" + std::to_string(c)).c_str()));
            clips.back()->DisableSounds(true);
        }
        for (auto _ : state) {
            // Key points lie at 0 to 750, so after 47 frames of 16 every key time has been passed.
            now += 16;
            time.Update();
            for (auto& clip : clips) clip->Update();
        }
        // Ten clips of 100 objects give 1,000 objects per frame.
        state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
    }
    // The clips are destroyed in the scope above before the time manager is cleared and the shared
    // store released.
    SetClipTimeManager(nullptr);
    CClipsLoader::Instance().Release();
}
BENCHMARK(BM_UpdatePlayingObjects)->Unit(benchmark::kMicrosecond);

} // namespace
