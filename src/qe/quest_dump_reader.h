#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace qe {

class CLevel;

namespace dump {

// Where a damaged image first goes wrong: the offset of the field that failed and what was wrong.
struct DumpError {
    size_t offset = 0;
    std::string what;
};

// Walks the whole image as the level builder would: every byte count, count and length against
// its record and the image's end, string terminators, id lengths and object kinds. False at the
// first fault, described in error. An image that passes can be built from without a bounds fault.
bool ValidateImage(const uint8_t* data, size_t size, DumpError& error);

// A new level tree (reference count zero) from the level record whose id is `id`; null when the
// image has none. Levels list their scenes in the reverse of their order in the image.
CLevel* BuildLevel(const uint8_t* data, size_t size, const char* id);

} // namespace dump
} // namespace qe
