#pragma once
#include <cstdint>

#include "graphics/uv_rect.h"
#include "graphics/vertex.h"
#include "misc/vector.h"

namespace qz::graphics {

// A window-space vertex: depth 0, rhw 1 and no specular, as every 2D draw uses.
inline Vertex MakeVertex(float x, float y, float u, float v, uint32_t color)
{
    Vertex out;
    out.x = x;
    out.y = y;
    out.diffuse = color;
    out.u = u;
    out.v = v;
    return out;
}

// Writes the six vertices of a textured quad: the triangles top-left, top-right, bottom-left and
// bottom-left, top-right, bottom-right. `corners` are top-left, top-right, bottom-left,
// bottom-right, so a turned quad keeps each corner's texture coordinate.
inline void MakeQuad(Vertex* out, const misc::Vector<float> corners[4], const UVRect& uv, uint32_t color)
{
    out[0] = MakeVertex(corners[0].x, corners[0].y, uv.u1, uv.v1, color);
    out[1] = MakeVertex(corners[1].x, corners[1].y, uv.u2, uv.v1, color);
    out[2] = MakeVertex(corners[2].x, corners[2].y, uv.u1, uv.v2, color);
    out[3] = out[2];
    out[4] = out[1];
    out[5] = MakeVertex(corners[3].x, corners[3].y, uv.u2, uv.v2, color);
}

inline void MakeQuad(Vertex* out, float left, float top, float right, float bottom, const UVRect& uv, uint32_t color)
{
    const misc::Vector<float> corners[4] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
    MakeQuad(out, corners, uv, color);
}

} // namespace qz::graphics
