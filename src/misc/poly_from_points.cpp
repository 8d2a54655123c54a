/*
 * Builds a four-point outline whose points are exactly a, b, c and d, in that order.
 */
#include "misc/poly_from_points.h"

namespace qz::misc {

Poly<4> Poly4FromPoints(const Vector<float>& a, const Vector<float>& b, const Vector<float>& c, const Vector<float>& d)
{
    Poly<4> p;
    p.Points[0] = a;
    p.Points[1] = b;
    p.Points[2] = c;
    p.Points[3] = d;
    return p;
}

} // namespace qz::misc
