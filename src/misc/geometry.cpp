/*
 * Planar geometry helpers on float vectors: perpendicular feet, nearest points, line and segment
 * intersections, Bezier points and signed angles. Poly4ConvertToLocalPos and Poly4ConvertToAbsPos
 * map between absolute points and (u,v) coordinates inside a four-corner polygon. The first solves
 * the quadrilateral's bilinear mapping through LocalCoord; the second intersects the two lines
 * through a given (u,v). Location builds on them, using a contour about a centre that is rotated
 * by Angle and moved to Pos.
 */
#include "misc/geometry.h"

#include <algorithm>
#include <cmath>

#include "misc/float_matrix.h"
#include "misc/location.h"
#include "misc/poly.h"

namespace qz::misc {

namespace {

constexpr float kEpsilon = 0.001f;

float Cross(const Vector<float>& a, const Vector<float>& b)
{
    return a.x * b.y - a.y * b.x;
}

float Distance(const Vector<float>& a, const Vector<float>& b)
{
    return CalculateFloatVectorModule(a - b);
}

// The parameter s for which p lies on the segment from a + s(b - a) to c + s(d - c).
float LocalCoord(Vector<float> a, Vector<float> b, Vector<float> c, Vector<float> d, Vector<float> p)
{
    // Points within 0.1 of a corner snap to that corner's parameter. This spares the solver the
    // degenerate cases near the corners.
    if ((a - p).ModSqr() < 0.01f || (c - p).ModSqr() < 0.01f) return 0.0f;
    if ((b - p).ModSqr() < 0.01f || (d - p).ModSqr() < 0.01f) return 1.0f;

    Vector<float> unused;
    // When the lines a–c and b–d are parallel, s is measured along the perpendicular from a to the
    // line b–d. For example, with a=(0,0), b=(4,0), c=(0,10), d=(4,10) and p=(1,5): f=(4,0),
    // q=(1,0), so s=0.25.
    if (!GetLinesIntersect(a, c, b, d, unused)) {
        Vector<float> f = GetOrthogonalPos(b, d, a);
        Vector<float> q = GetOrthogonalPos(a, f, p);
        float s = Distance(a, q) / Distance(a, f);
        float fq = (f - q).ModSqr();
        // q lies beyond a, away from f, so s is negative there.
        if (fq > (a - f).ModSqr() && fq > (a - q).ModSqr()) s = -s;
        return s;
    }

    // Otherwise s is the root of f·s² + g·s + h = 0, which comes from requiring p to lie on the
    // line from a+s(b−a) to c+s(d−c).
    float f = 0, g = 0, h = 0;
    bool solvable = false;
    const FloatMatrix rotation = MatrixRotation(0.17452778f);
    // While the leading coefficient is under 0.001, up to ten attempts are made, each rotating all
    // five points further by the same fixed angle. If f stays below the threshold, 0.5 is
    // returned.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (attempt > 0) {
            a *= rotation;
            b *= rotation;
            c *= rotation;
            d *= rotation;
            p *= rotation;
        }
        Vector<float> e = a - b - c + d;
        Vector<float> k = b - a;
        Vector<float> gv = c - a;
        Vector<float> r = p - a;
        f = Cross(e, k);
        g = Cross(gv, k) - Cross(e, r);
        h = Cross(r, gv);
        if (std::fabs(f) >= 0.001f) {
            solvable = true;
            break;
        }
    }
    if (!solvable) return 0.5f;

    float root = std::sqrt(g * g - 4 * f * h);
    float s1 = (root - g) / (2 * f);
    float s2 = (-g - root) / (2 * f);
    auto distanceFor = [&](float s) {
        Vector<float> from = a + (b - a) * s;
        Vector<float> to = c + (d - c) * s;
        return Distance(p, GetNearestPointOnSegment(from, to, p));
    };
    // Of the two roots, the one whose segment passes closer to p is kept.
    return distanceFor(s2) > distanceFor(s1) ? s1 : s2;
}

} // namespace

Vector<float> GetOrthogonalPos(const Vector<float>& a, const Vector<float>& b, const Vector<float>& p)
{
    // Near-vertical and near-horizontal lines are handled first: the slope would blow up or be
    // zero, and 1/k is used below.
    if (std::fabs(b.x - a.x) < kEpsilon) return Vector<float>(a.x, p.y);
    if (std::fabs(b.y - a.y) < kEpsilon) return Vector<float>(p.x, a.y);
    float k = (b.y - a.y) / (b.x - a.x);
    float c = a.y - a.x * k;
    // Solves k·x + c = −x/k + p.x/k + p.y, where the line meets the perpendicular through p. With
    // a=(0,0), b=(1,1) and p=(2,0), this gives (1,1).
    float x = ((p.x / k + p.y) - c) / (k + 1 / k);
    float y = c + k * x;
    return Vector<float>(x, y);
}

Vector<float> GetNearestPointOnSegment(const Vector<float>& a, const Vector<float>& b, const Vector<float>& p)
{
    Vector<float> f = GetOrthogonalPos(a, b, p);
    float length = Distance(b, a);
    float da = Distance(a, f);
    float db = Distance(b, f);
    // The foot lies on the segment when it is nearer than the segment's length to both ends.
    // Otherwise the nearer end is returned: a=(0,0), b=(4,0), p=(6,1) gives f=(6,0), da=6, so the
    // result is b.
    if (da < length && length > db) return f;
    return da < db ? a : b;
}

bool GetLinesIntersect(const Vector<float>& a1, const Vector<float>& a2, const Vector<float>& b1,
                       const Vector<float>& b2, Vector<float>& out)
{
    // d is the cross product of the two directions. The epsilon is absolute, so very short lines
    // can be reported as parallel.
    float d = (b2.y - b1.y) * (a2.x - a1.x) - (b2.x - b1.x) * (a2.y - a1.y);
    if (std::fabs(d) < kEpsilon) return false;
    // t is the parameter along a1→a2. With a along (0,0)→(2,0) and b along (1,−1)→(1,1): d=4,
    // t=0.5, out=(1,0).
    float t = ((b2.x - b1.x) * (a1.y - b1.y) - (b2.y - b1.y) * (a1.x - b1.x)) / d;
    out = a1 + (a2 - a1) * t;
    return true;
}

bool GetSegmentsIntersect(const Vector<float>& a1, const Vector<float>& a2, const Vector<float>& b1,
                          const Vector<float>& b2, Vector<float>& out)
{
    if (!GetLinesIntersect(a1, a2, b1, b2, out)) return false;
    return IsPointOnSegment(out, a1, a2) && IsPointOnSegment(out, b1, b2);
}

bool IsPointOnSegment(const Vector<float>& p, const Vector<float>& s1, const Vector<float>& s2)
{
    float lengthSqr = (s2 - s1).ModSqr();
    // Assumes p is already on the line. It must be strictly closer than the segment's length to
    // both ends, so the end points themselves are not counted as on the segment.
    if (!((s1 - p).ModSqr() < lengthSqr)) return false;
    return (s2 - p).ModSqr() < lengthSqr;
}

Vector<float> GetBezierPos(const Vector<float>& p0, const Vector<float>& p3, const Vector<float>& p1,
                           const Vector<float>& p2, float t)
{
    float u = 1 - t;
    // Bernstein weights: t=0 yields p0 and t=1 yields p3.
    return p0 * (u * u * u) + p1 * (3 * t * u * u) + p2 * (3 * t * t * u) + p3 * (t * t * t);
}

std::pair<bool, float> GetAngle(const Vector<float>& c, const Vector<float>& a, const Vector<float>& b)
{
    Vector<float> u = a - c;
    Vector<float> v = b - c;
    Vector<float> w = b - a;
    float lu = CalculateFloatVectorModule(u);
    float lv = CalculateFloatVectorModule(v);
    if (lu < kEpsilon || lv < kEpsilon) return {false, 0.0f};
    // Law of cosines for the angle's size. The clamp keeps rounding from pushing acos out of its
    // domain.
    float cosine = (u.ModSqr() + v.ModSqr() - w.ModSqr()) / (2 * lu * lv);
    cosine = std::clamp(cosine, -1.0f, 1.0f);
    float angle = std::acos(cosine);
    Vector<float> plus = u * MatrixRotation(angle);
    Vector<float> minus = u * MatrixRotation(-angle);
    // The sign is chosen by trying both rotations of u. With c=(0,0), a=(1,0), b=(0,1), rotating
    // by +pi/2 lands on v, so −pi/2 is returned.
    if ((plus - v).ModSqr() < (minus - v).ModSqr()) return {true, -angle};
    return {true, angle};
}

Poly<4> Poly4FromRect(const Rect<float>& r)
{
    Poly<4> p;
    p.Points[0] = Vector<float>(r.x, r.y);
    p.Points[1] = Vector<float>(r.x + r.width, r.y);
    p.Points[2] = Vector<float>(r.x + r.width, r.y + r.height);
    // Corners go (x,y), (x+w,y), (x+w,y+h), (x,y+h). The other Poly4 functions rely on this order:
    // q[0]→q[1] is u, and q[0]→q[3] is v.
    p.Points[3] = Vector<float>(r.x, r.y + r.height);
    return p;
}

Vector<float> Poly4ConvertToLocalPos(const Poly<4>& poly, const Vector<float>& point)
{
    const auto& q = poly.Points;
    float u = LocalCoord(q[0], q[1], q[3], q[2], point);
    // u comes from the edges q0→q1 and q3→q2, v from q0→q3 and q1→q2. In a 10×10 square from the
    // origin, (2.5,5) gives (0.25,0.5).
    float v = LocalCoord(q[0], q[3], q[1], q[2], point);
    return Vector<float>(u, v);
}

Vector<float> Poly4ConvertToAbsPos(const Poly<4>& poly, const Vector<float>& uv)
{
    const auto& q = poly.Points;
    Vector<float> top = q[0] + (q[1] - q[0]) * uv.x;
    Vector<float> bottom = q[3] + (q[2] - q[3]) * uv.x;
    Vector<float> left = q[0] + (q[3] - q[0]) * uv.y;
    Vector<float> right = q[1] + (q[2] - q[1]) * uv.y;
    Vector<float> result = top;
    // Intersects the line at u with the line at v. In the 10×10 square, (0.25,0.5) meets at
    // (2.5,5). If the lines are parallel, the point on the top edge is returned.
    GetLinesIntersect(top, bottom, left, right, result);
    return result;
}

void Location::InitFromPoly(const Poly<4>& poly)
{
    Pos = Vector<float>();
    Angle = 0;
    const auto& q = poly.Points;
    // The centre is where the diagonals cross. If they are parallel, Pos stays at the origin.
    GetLinesIntersect(q[0], q[2], q[1], q[3], Pos);
    for (int i = 0; i < 4; ++i) Contour.Points[i] = q[i] - Pos;
}

Poly<4> Location::GetPoly() const
{
    // The contour is rotated first, then moved to Pos, since the left factor applies first.
    return Contour * (MatrixRotation(Angle) * MatrixTranslation(Pos.x, Pos.y));
}

Vector<float> Location::GetPolyPos(const Vector<float>& point) const
{
    return Poly4ConvertToLocalPos(GetPoly(), point);
}

Vector<float> Location::GetAbsPos(float u, float v) const
{
    return Poly4ConvertToAbsPos(GetPoly(), Vector<float>(u, v));
}

} // namespace qz::misc
