#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "core/time_manager.h"
#include "platforms/os/folders.h"

namespace {

// One frame of a busy scene: 20 groups under the root, 10 timers each.
void BM_TimeManagerUpdate(benchmark::State& state)
{
    double now = 0;
    qz::core::CTimeManager manager([&] { return now; });
    for (int g = 0; g < 20; ++g) {
        qz::core::CGroupTimer* group = manager.AttachGroupTimer("");
        for (int t = 0; t < 10; ++t) group->AttachTimer();
    }
    for (auto _ : state) {
        now += 16.0;
        manager.Update();
    }
    benchmark::DoNotOptimize(manager.GetFrameTime());
}
BENCHMARK(BM_TimeManagerUpdate);

// Path lookups as the game pack makes them: an exact hit, and one that needs the
// case-insensitive search of each folder.
void BM_ResolvePath(benchmark::State& state)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / "qz_resolve_bench";
    fs::create_directories(root / "Data" / "Textures");
    for (int i = 0; i < 100; ++i) std::ofstream(root / "Data" / "Textures" / ("Image" + std::to_string(i) + ".png"));
    const std::string exact = (root / "Data" / "Textures" / "Image50.png").string();
    const std::string folded = root.string() + "\\data\\textures\\image50.PNG";
    const std::string& path = state.range(0) ? folded : exact;
    for (auto _ : state) benchmark::DoNotOptimize(qz::os::ResolvePath(path));
    fs::remove_all(root);
}
BENCHMARK(BM_ResolvePath)->Arg(0)->Arg(1);

} // namespace
