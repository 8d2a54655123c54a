// Runs a libFuzzer-style target without libFuzzer: first every seed the target makes (and every
// file in its corpus folder, if one is named), then byte-level mutations of those seeds until the
// time is up. Deterministic: the mutation generator has a fixed seed.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "fuzz/driver/seeds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<uint8_t> Mutate(const std::vector<uint8_t>& seed, std::mt19937& rng)
{
    std::vector<uint8_t> out = seed;
    const int edits = 1 + static_cast<int>(rng() % 8);
    for (int i = 0; i < edits; ++i) {
        switch (rng() % 5) {
        case 0: // flip a byte
            if (!out.empty()) out[rng() % out.size()] = static_cast<uint8_t>(rng());
            break;
        case 1: // cut the tail
            if (!out.empty()) out.resize(rng() % out.size());
            break;
        case 2: // insert a byte
            out.insert(out.begin() + (out.empty() ? 0 : rng() % (out.size() + 1)), static_cast<uint8_t>(rng()));
            break;
        case 3: // overwrite four bytes with an extreme value
            if (out.size() >= 4) {
                static const uint32_t extremes[] = {0, 1, 0x7fffffffu, 0x80000000u, 0xffffffffu, 0xffffu, 0x10000u};
                uint32_t v = extremes[rng() % std::size(extremes)];
                std::memcpy(&out[rng() % (out.size() - 3)], &v, 4);
            }
            break;
        default: // duplicate a slice
            if (!out.empty()) {
                size_t a = rng() % out.size(), n = rng() % (out.size() - a + 1);
                std::vector<uint8_t> slice(out.begin() + a, out.begin() + a + n);
                out.insert(out.begin() + rng() % (out.size() + 1), slice.begin(), slice.end());
            }
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    double seconds = 3;
    std::vector<std::vector<uint8_t>> seeds = qz::fuzz::MakeSeeds();
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--seconds=", 10) == 0) {
            seconds = std::atof(argv[i] + 10);
        } else if (std::filesystem::is_directory(argv[i])) {
            for (auto& e : std::filesystem::directory_iterator(argv[i])) {
                std::ifstream f(e.path(), std::ios::binary);
                seeds.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
            }
        }
    }
    if (seeds.empty()) seeds.emplace_back();

    for (auto& s : seeds) LLVMFuzzerTestOneInput(s.data(), s.size());

    std::mt19937 rng(12345);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    size_t runs = seeds.size();
    while (std::chrono::steady_clock::now() < end) {
        std::vector<uint8_t> input = Mutate(seeds[rng() % seeds.size()], rng);
        LLVMFuzzerTestOneInput(input.data(), input.size());
        ++runs;
    }
    std::printf("fuzz: %zu inputs, no crash\n", runs);
    return 0;
}
