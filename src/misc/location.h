#pragma once
#include "misc/poly.h"

namespace qz::misc {

// An object's outline in its own space, placed by rotating it about the origin by Angle and
// moving it by Pos.
struct Location {
    Vector<float> Pos;
    Poly<4> Contour;
    float Angle = 0;

    Location() = default;
    Location(const Vector<float>& pos, const Poly<4>& contour, float angle) : Pos(pos), Contour(contour), Angle(angle) {}
    void Set(const Vector<float>& pos, const Poly<4>& contour, float angle)
    {
        Pos = pos;
        Contour = contour;
        Angle = angle;
    }

    // Placement of an absolute quadrilateral: Pos at the crossing of its diagonals ((0, 0) when
    // they are parallel), the contour relative to Pos, no angle.
    void InitFromPoly(const Poly<4>& poly);

    Poly<4> GetPoly() const;
    bool IsContains(const Vector<float>& point) const { return GetPoly().IsContains(point); }
    Vector<float> GetPolyPos(const Vector<float>& point) const;
    Vector<float> GetAbsPos(float u, float v) const;
};

} // namespace qz::misc
