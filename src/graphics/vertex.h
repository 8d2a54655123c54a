#pragma once
#include <cstdint>

namespace qz::graphics {

// The one vertex of all drawing: pre-transformed window position, diffuse ARGB, specular, one
// texture coordinate set (device vertex format 0x1C4). Laid out exactly as the device reads it.
struct Vertex {
    float x = 0, y = 0, z = 0, rhw = 1;
    uint32_t diffuse = 0;
    uint32_t specular = 0;
    float u = 0, v = 0;
};
static_assert(sizeof(Vertex) == 32, "the device reads 32-byte vertices");

} // namespace qz::graphics
