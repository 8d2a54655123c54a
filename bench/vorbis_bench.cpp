// Streaming decode through the pool's decoder (8192-byte blocks, as a channel refills) against
// libvorbisfile decoding the same file in the same process.
#include <benchmark/benchmark.h>
#define OV_EXCLUDE_STATIC_CALLBACKS // only memory callbacks here
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <cstring>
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

// What oggdec does inside, without its process start and file writes: libvorbisfile's ov_read
// loop over the same in-memory file, into the same 8192-byte block of signed 16-bit
// little-endian PCM.
struct MemoryFile {
    const std::vector<uint8_t>* bytes;
    size_t at;
};

size_t MemoryRead(void* out, size_t size, size_t count, void* source)
{
    auto* f = static_cast<MemoryFile*>(source);
    const size_t left = f->bytes->size() - f->at;
    const size_t n = size * count < left ? size * count : left;
    std::memcpy(out, f->bytes->data() + f->at, n);
    f->at += n;
    return size ? n / size : 0;
}

int MemorySeek(void* source, ogg_int64_t offset, int whence)
{
    auto* f = static_cast<MemoryFile*>(source);
    const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(f->at) : int64_t(f->bytes->size());
    const int64_t to = base + offset;
    if (to < 0 || to > int64_t(f->bytes->size()))
        return -1;
    f->at = size_t(to);
    return 0;
}

long MemoryTell(void* source) { return long(static_cast<MemoryFile*>(source)->at); }

void BM_VorbisfileRead(benchmark::State& state)
{
    const std::vector<uint8_t>& file = File();
    const ov_callbacks callbacks = {MemoryRead, MemorySeek, nullptr, MemoryTell};
    std::vector<char> block(8192);
    size_t bytes = 0;
    for (auto _ : state) {
        MemoryFile source{&file, 0};
        OggVorbis_File vf;
        if (ov_open_callbacks(&source, &vf, nullptr, 0, callbacks) != 0) {
            state.SkipWithError("libvorbisfile refused the file");
            return;
        }
        int section = 0;
        long n;
        while ((n = ov_read(&vf, block.data(), int(block.size()), 0, 2, 1, &section)) > 0)
            bytes += size_t(n);
        ov_clear(&vf);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_VorbisfileRead)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
