#pragma once
#include <cstdint>

#include "graphics/uv_rect.h"
#include "graphics/vertex.h"
#include "misc/vector.h"

namespace qz::graphics {

// Writes a window-space vertex: depth 0, rhw 1 and no specular, as every 2D draw uses. Field by
// field, so that it can go straight into the batcher's buffer without a copy.
inline void SetVertex(Vertex& out, const misc::Vector<float>& p, float u, float v, uint32_t color)
{
    out.x = p.x;
    out.y = p.y;
    out.z = 0;
    out.rhw = 1;
    out.diffuse = color;
    out.specular = 0;
    out.u = u;
    out.v = v;
}

inline Vertex MakeVertex(float x, float y, float u, float v, uint32_t color)
{
    Vertex out;
    SetVertex(out, {x, y}, u, v, color);
    return out;
}

// Writes the six vertices of a textured quad: the triangles top-left, top-right, bottom-left and
// bottom-left, top-right, bottom-right. `corners` are top-left, top-right, bottom-left,
// bottom-right, so a turned quad keeps each corner's texture coordinate.
inline void MakeQuad(Vertex* out, const misc::Vector<float> corners[4], const UVRect& uv, uint32_t color)
{
    SetVertex(out[0], corners[0], uv.u1, uv.v1, color);
    SetVertex(out[1], corners[1], uv.u2, uv.v1, color);
    SetVertex(out[2], corners[2], uv.u1, uv.v2, color);
    SetVertex(out[3], corners[2], uv.u1, uv.v2, color);
    SetVertex(out[4], corners[1], uv.u2, uv.v1, color);
    SetVertex(out[5], corners[3], uv.u2, uv.v2, color);
}

inline void MakeQuad(Vertex* out, float left, float top, float right, float bottom, const UVRect& uv, uint32_t color)
{
    const misc::Vector<float> corners[4] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
    MakeQuad(out, corners, uv, color);
}

} // namespace qz::graphics
