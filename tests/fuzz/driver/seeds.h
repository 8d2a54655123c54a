#pragma once
// A fuzz target gives its starting inputs by defining qz::fuzz::MakeSeeds (made by code, so no
// binary fixtures are checked in). Under libFuzzer the seeds are unused; give them a corpus folder.
#include <cstdint>
#include <vector>

namespace qz::fuzz {
std::vector<std::vector<uint8_t>> MakeSeeds();
}
