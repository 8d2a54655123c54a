// What the log's once-a-frame flush costs a frame that wrote a line. Each iteration times, in turn
// and so under the same load: a bare application frame (Update with no window: the cheapest frame
// the program has, which makes its share an upper bound), the same frame after one info line was
// written (its start flushes that line to the disk), and the line written alone. The flush's
// cost is the second less the other two; the counters give it per frame in microseconds, as a
// share of the bare frame and as a share of a 60 Hz frame (16.7 ms).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/application.h"
#include "diag/log.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Frame {
    fs::path folder;
    qz::core::CApplication* app = nullptr;

    Frame()
    {
        setenv("ALSOFT_DRIVERS", "null", 0);
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        folder = fs::temp_directory_path() / ("qz_log_flush_bench_" + std::to_string(::getpid()));
        fs::create_directories(folder / "game");
        setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        fs::current_path(folder / "game");
        std::ofstream("game.xml") << "<?xml version=\"1.0\"?>\n<settings company=\"QZ Bench\" product=\"Log Flush\"/>\n";
        // Kept to the end of the process, as the program keeps its application.
        app = new qz::core::CApplication();
    }
    ~Frame()
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

Frame& Shared()
{
    static Frame frame;
    return frame;
}

double Micros(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

void BM_FlushPerFrame(benchmark::State& state)
{
    qz::core::CApplication& app = *Shared().app;
    qz::diag::CLog& log = qz::diag::CLog::Instance();
    if (!log.IsOpen()) {
        state.SkipWithError("the log did not open");
        return;
    }
    double bare = 0, logged = 0, line = 0;
    int frame = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        app.Update();
        const auto t1 = Clock::now();
        log.Write("sample", qz::diag::LogInfo, "frame %d: a line of the length a script writes", ++frame);
        app.Update();
        const auto t2 = Clock::now();
        log.Write("sample", qz::diag::LogInfo, "frame %d: a line of the length a script writes", ++frame);
        const auto t3 = Clock::now();
        log.Flush(); // not timed: the next bare frame must find nothing to flush
        bare += Micros(t1 - t0);
        logged += Micros(t2 - t1);
        line += Micros(t3 - t2);
    }
    const double n = double(state.iterations());
    const double flush = (logged - bare - line) / n;
    state.counters["frame_us"] = bare / n;
    state.counters["flush_us"] = flush;
    state.counters["share_of_bare_frame_pct"] = 100.0 * flush / (bare / n);
    state.counters["share_of_60hz_frame_pct"] = 100.0 * flush / (1e6 / 60.0);
}
BENCHMARK(BM_FlushPerFrame)->MinTime(2.0);

} // namespace
