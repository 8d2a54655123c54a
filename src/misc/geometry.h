#pragma once
#include <utility>

#include "misc/vector.h"

namespace qz::misc {

// Foot of the perpendicular from p to the line through a and b.
Vector<float> GetOrthogonalPos(const Vector<float>& a, const Vector<float>& b, const Vector<float>& p);
Vector<float> GetNearestPointOnSegment(const Vector<float>& a, const Vector<float>& b, const Vector<float>& p);
// False (out untouched) when the lines are parallel.
bool GetLinesIntersect(const Vector<float>& a1, const Vector<float>& a2, const Vector<float>& b1,
                       const Vector<float>& b2, Vector<float>& out);
// out is written whenever the lines meet, even if the point is off the segments.
bool GetSegmentsIntersect(const Vector<float>& a1, const Vector<float>& a2, const Vector<float>& b1,
                          const Vector<float>& b2, Vector<float>& out);
bool IsPointOnSegment(const Vector<float>& p, const Vector<float>& s1, const Vector<float>& s2);
// Cubic Bezier: the end point comes second, the two control points last.
Vector<float> GetBezierPos(const Vector<float>& start, const Vector<float>& end, const Vector<float>& control1,
                           const Vector<float>& control2, float t);
// (valid, signed angle at the centre from a to b).
std::pair<bool, float> GetAngle(const Vector<float>& centre, const Vector<float>& a, const Vector<float>& b);

} // namespace qz::misc
