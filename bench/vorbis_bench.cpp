// Streaming decode through the pool's decoder (8192-byte blocks, as a channel refills) against
// the system's oggdec on the same file in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "fixtures/oggwriter.h"
#include "sound/oggvorbisstream.h"

namespace {

const std::vector<uint8_t>& File()
{
    // 30 s of stereo 44.1 kHz: two sweeps with a little noise, so the coder has real work.
    static const std::vector<uint8_t> file = [] {
        const int rate = 44100;
        std::vector<float> samples(size_t(30 * rate) * 2);
        uint32_t noise = 1;
        for (size_t i = 0; i < samples.size() / 2; ++i) {
            const double t = double(i) / rate;
            noise = noise * 1664525u + 1013904223u;
            const float n = float(int32_t(noise) / 2147483648.0) * 0.05f;
            samples[2 * i] = float(0.4 * std::sin(6.283185307 * (220 * t + 20 * t * t))) + n;
            samples[2 * i + 1] = float(0.4 * std::sin(6.283185307 * (330 * t + 15 * t * t))) - n;
        }
        return qz::fixtures::EncodeOggVorbis(samples, 2, rate, 0.4f);
    }();
    return file;
}

const std::string& FilePath()
{
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        std::string p = std::string(dir && *dir ? dir : "/tmp") + "/qz_vorbis_bench.ogg";
        qz::fixtures::WriteOggFile(p, File());
        return p;
    }();
    return path;
}

void BM_StreamDecoder(benchmark::State& state)
{
    const std::vector<uint8_t>& file = File();
    std::vector<uint8_t> block(8192);
    size_t bytes = 0;
    for (auto _ : state) {
        qz::sound::COggVorbisStream stream(8192);
        if (!stream.OpenImage(file.data(), file.size())) {
            state.SkipWithError("decoder refused the file");
            return;
        }
        size_t n;
        while ((n = stream.Read(block.data(), block.size())) > 0)
            bytes += n;
        benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_StreamDecoder)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Oggdec(benchmark::State& state)
{
    const std::string command = "oggdec --quiet --raw -o /dev/null " + FilePath();
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("oggdec failed (is vorbis-tools installed?)");
            return;
        }
    }
}
BENCHMARK(BM_Oggdec)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
