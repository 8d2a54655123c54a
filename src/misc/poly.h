#pragma once
#include "misc/float_matrix.h"
#include "misc/rect.h"
#include "misc/vector.h"

namespace qz::misc {

// Convex quadrilateral (or any N-point outline); points of a rectangle run top-left, top-right,
// bottom-right, bottom-left.
template <int N>
struct Poly {
    Vector<float> Points[N];

    // Out-of-range indices are clamped so a bad script index never leaves the array.
    Vector<float>& Point(int index) { return Points[Clamp(index)]; }
    const Vector<float>& Point(int index) const { return Points[Clamp(index)]; }

    Poly operator+(const Vector<float>& v) const
    {
        Poly r = *this;
        r += v;
        return r;
    }
    Poly& operator+=(const Vector<float>& v)
    {
        for (auto& p : Points) p += v;
        return *this;
    }
    Poly& operator+=(const Vector<int>& v) { return *this += Vector<float>(v); }
    Poly& operator-=(const Vector<float>& v)
    {
        for (auto& p : Points) p -= v;
        return *this;
    }
    Poly& operator-=(const Vector<int>& v) { return *this -= Vector<float>(v); }
    Poly operator*(const FloatMatrix& m) const
    {
        Poly r = *this;
        r *= m;
        return r;
    }
    Poly& operator*=(const FloatMatrix& m)
    {
        for (auto& p : Points) p *= m;
        return *this;
    }
    Poly& operator*=(float s)
    {
        for (auto& p : Points) p *= s;
        return *this;
    }
    bool operator==(const Poly& o) const
    {
        for (int i = 0; i < N; ++i)
            if (!(Points[i] == o.Points[i])) return false;
        return true;
    }

    Rect<float> GetBoundingRect() const
    {
        float minX = Points[0].x, maxX = Points[0].x, minY = Points[0].y, maxY = Points[0].y;
        for (const auto& p : Points) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        return Rect<float>(minX, minY, maxX - minX, maxY - minY);
    }

    // Point inside the convex outline; a point on an edge is outside.
    bool IsContains(float px, float py) const
    {
        static_assert(N == 4, "IsContains is defined for quadrilaterals");
        auto cross = [&](const Vector<float>& s, const Vector<float>& e) {
            return (px - s.x) * (e.y - s.y) - (py - s.y) * (e.x - s.x);
        };
        float reference = cross(Points[2], Points[3]);
        if (!(reference * cross(Points[3], Points[0]) >= 0.001f)) return false;
        if (!(reference * cross(Points[0], Points[1]) >= 0.001f)) return false;
        if (!(reference * cross(Points[1], Points[2]) >= 0.001f)) return false;
        return true;
    }
    bool IsContains(const Vector<float>& p) const { return IsContains(p.x, p.y); }

private:
    static int Clamp(int index) { return index < 0 ? 0 : (index >= N ? N - 1 : index); }
};

using Poly4 = Poly<4>;

// Point in a convex quadrilateral of either orientation; points on an edge are outside. The integer
// form tests the point's float value.
inline bool IsContains(const Poly<4>& poly, float x, float y)
{
    return poly.IsContains(x, y);
}
inline bool IsContains(const Poly<4>& poly, const Vector<float>& p)
{
    return poly.IsContains(p.x, p.y);
}
inline bool IsContains(const Poly<4>& poly, const Vector<int>& p)
{
    return poly.IsContains(static_cast<float>(p.x), static_cast<float>(p.y));
}

Poly<4> Poly4FromRect(const Rect<float>& r);
Vector<float> Poly4ConvertToLocalPos(const Poly<4>& poly, const Vector<float>& point);
Vector<float> Poly4ConvertToAbsPos(const Poly<4>& poly, const Vector<float>& uv);

} // namespace qz::misc
