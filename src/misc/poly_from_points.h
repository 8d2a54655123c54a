#pragma once
#include "misc/poly.h"

namespace qz::misc {

// The four-point outline with the points in the given order (a triangle repeats one point).
Poly<4> Poly4FromPoints(const Vector<float>& a, const Vector<float>& b, const Vector<float>& c, const Vector<float>& d);

} // namespace qz::misc
