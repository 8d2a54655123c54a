#pragma once

namespace qz::graphics {

// A rectangle of texture coordinates: left, top, right, bottom as fractions of the surface.
struct UVRect {
    float u1 = 0, v1 = 0, u2 = 0, v2 = 0;
    UVRect() = default;
    UVRect(float left, float top, float right, float bottom) : u1(left), v1(top), u2(right), v2(bottom) {}
};

} // namespace qz::graphics
