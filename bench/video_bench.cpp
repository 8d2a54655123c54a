// Frames decoded per second for a 640 x 480 Theora video at 30 frames per second: the decoder
// with the conversion to A8R8G8B8 (the kit's per-frame work), the conversion alone, and the kit
// end to end with its worker thread. A figure above 30 frames/s keeps up with the video.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "fixtures/theorawriter.h"
#include "platforms/video/theora_stream.h"
#include "platforms/video/video_manager.h"
#include "platforms/video/ycbcr.h"

namespace {

// Two seconds of video at 30 frames per second.
constexpr int kFrames = 60;

const std::vector<uint8_t>& Video()
{
    // Encoded once on first call and shared by all three benchmarks.
    static const std::vector<uint8_t> bytes = [] {
        qz::fixtures::TheoraVideoSpec spec;
        spec.width = 640;
        spec.height = 480;
        spec.frames = kFrames;
        spec.quality = 48;
        spec.keyframeEvery = 30;
        // Moving gradients and a checker: every block changes from frame to frame.
        return qz::fixtures::MakeTheoraVideo(spec, [](int f, int x, int y) {
            // Red and green shift with f, and the checker parity flips each frame, e.g. x=16, y=0,
            // f=0 gives (1+0+0)&1 = 1, so blue is 200.
            const uint32_t r = uint32_t(x / 2 + f * 4) & 0xFF, g = uint32_t(y / 2 + f * 3) & 0xFF;
            const uint32_t b = ((x / 16 + y / 16 + f) & 1) ? 200u : 40u;
            return 0xFF000000u | r << 16 | g << 8 | b;
        });
    }();
    return bytes;
}

// An in-memory byte source over Video(). pos never passes the end, because SeekBytes clamps it and
// ReadBytes advances by at most what remains.
struct Bytes : qz::video::IByteSource {
    size_t ReadBytes(void* out, size_t max) override
    {
        const size_t n = std::min(max, Video().size() - pos);
        std::memcpy(out, Video().data() + pos, n);
        pos += n;
        return n;
    }
    void SeekBytes(uint64_t p) override { pos = size_t(std::min<uint64_t>(p, Video().size())); }
    uint64_t SizeBytes() const override { return Video().size(); }
    size_t pos = 0;
};

void BM_DecodeAndConvert640x480(benchmark::State& state)
{
    Bytes bytes;
    qz::video::CTheoraStream stream(bytes, 32768);
    if (!stream.Open(false)) {
        state.SkipWithError("no video");
        return;
    }
    stream.Restart(true);
    std::vector<uint32_t> out(640 * 480);
    for (auto _ : state) {
        // At the end of the video the stream is rewound outside the timing, and the first frame is
        // decoded again so the iteration still converts a picture.
        if (stream.DecodeFrame() == qz::video::CTheoraStream::Result::EndOfData) {
            state.PauseTiming();
            stream.Restart(true);
            state.ResumeTiming();
            stream.DecodeFrame();
        }
        th_ycbcr_buffer picture;
        // Conversion runs only when the stream yields a picture.
        if (stream.GetPicture(picture))
            qz::video::ConvertPicture(picture, 0, 0, 640, 480, out.data(), 640);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
    // A rate counter, so the figure reads directly as frames per second against the video's 30.
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeAndConvert640x480)->Unit(benchmark::kMillisecond);

void BM_Convert640x480(benchmark::State& state)
{
    Bytes bytes;
    qz::video::CTheoraStream stream(bytes, 32768);
    th_ycbcr_buffer picture;
    // Any failed step skips the benchmark; otherwise one picture is decoded once and converted
    // again each iteration.
    if (!stream.Open(false) || !stream.Restart(true) || stream.DecodeFrame() != qz::video::CTheoraStream::Result::Decoded ||
        !stream.GetPicture(picture)) {
        state.SkipWithError("no picture");
        return;
    }
    std::vector<uint32_t> out(640 * 480);
    for (auto _ : state) {
        qz::video::ConvertPicture(picture, 0, 0, 640, 480, out.data(), 640);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Convert640x480)->Unit(benchmark::kMillisecond);

// The whole video through the kit: its worker decodes ahead while the caller takes every frame.
void BM_KitPlaysWholeVideo640x480(benchmark::State& state)
{
    qz::video::TheoraVideoManager manager(1);
    int64_t frames = 0;
    for (auto _ : state) {
        qz::video::TheoraVideoClip* clip =
            manager.CreateVideoClip(new qz::video::TheoraMemoryDataSource(Video().data(), Video().size()));
        if (!clip) {
            state.SkipWithError("no clip");
            return;
        }
        // At 30 frames per second the step is about 0.0333 seconds per popped frame.
        const float step = 1.0f / clip->GetFPS();
        // A frame is taken and time advanced only when one is ready; otherwise the loop stops once
        // the clip is done, or yields so the worker can decode ahead.
        for (int n = 0; n < kFrames;) {
            if (clip->GetNextFrame()) {
                clip->PopFrame();
                ++n;
                manager.Update(step);
            } else if (clip->IsDone()) {
                break;
            } else {
                std::this_thread::yield();
            }
        }
        frames += kFrames;
        manager.DestroyVideoClip(clip);
    }
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
// Real time is measured because the decoding runs on the worker thread, whose work the calling
// thread's CPU time would not include.
BENCHMARK(BM_KitPlaysWholeVideo640x480)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
