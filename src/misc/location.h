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

    // Placed at the crossing of the diagonals (the corners' mean when they do not cross), contour
    // relative to it, no angle.
    static Location InitFromPoly(const Poly<4>& poly);

    Poly<4> GetPoly() const;
    bool IsContains(const Vector<float>& point) const { return GetPoly().IsContains(point); }
    Vector<float> GetPolyPos(const Vector<float>& point) const;
    Vector<float> GetAbsPos(float u, float v) const;
};

} // namespace qz::misc
