#pragma once
#include <algorithm>

#include "misc/vector.h"

namespace qz::misc {

// Axis-aligned rectangle: x, y of the top-left corner, then width and height.
template <class T>
struct Rect {
    T x{};
    T y{};
    T width{};
    T height{};

    constexpr Rect() = default;
    constexpr Rect(T ax, T ay, T w, T h) : x(ax), y(ay), width(w), height(h) {}
    template <class A, class B, class C, class D>
    constexpr Rect(A ax, B ay, C w, D h)
        : x(static_cast<T>(ax)), y(static_cast<T>(ay)), width(static_cast<T>(w)), height(static_cast<T>(h))
    {
    }
    // Conversions truncate toward zero (float -> int) or keep the low 16 bits (int -> short).
    template <class U>
    constexpr explicit Rect(const Rect<U>& o)
        : x(static_cast<T>(o.x)), y(static_cast<T>(o.y)), width(static_cast<T>(o.width)),
          height(static_cast<T>(o.height))
    {
    }
    // Spanned by two corners given in any order.
    Rect(const Vector<T>& a, const Vector<T>& b)
        : x(std::min(a.x, b.x)), y(std::min(a.y, b.y)), width(WrapSub(std::max(a.x, b.x), std::min(a.x, b.x))),
          height(WrapSub(std::max(a.y, b.y), std::min(a.y, b.y)))
    {
    }

    template <class A, class B, class C, class D>
    void Set(A ax, B ay, C w, D h)
    {
        x = static_cast<T>(ax);
        y = static_cast<T>(ay);
        width = static_cast<T>(w);
        height = static_cast<T>(h);
    }

    bool operator==(const Rect& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }

    // Right and bottom edges in the type's own width (16-bit edges wrap at 16 bits).
    T Right() const { return WrapAdd(x, width); }
    T Bottom() const { return WrapAdd(y, height); }

    // Edges that only touch do not intersect. Edges are compared in at least 32 bits.
    bool IsIntersects(const Rect& r) const
    {
        return x < Edge(r.x, r.width) && y < Edge(r.y, r.height) && r.x < Edge(x, width) && r.y < Edge(y, height);
    }
    // Edges included: a rectangle contains itself.
    bool IsContains(const Rect& r) const
    {
        return r.x >= x && r.y >= y && Edge(r.x, r.width) <= Edge(x, width) && Edge(r.y, r.height) <= Edge(y, height);
    }
    // Left and top edges included, right and bottom excluded.
    bool IsContains(T px, T py) const { return x <= px && px < Edge(x, width) && y <= py && py < Edge(y, height); }

    // Overlap of two rectangles; (0, 0, 0, 0) when they are apart, a zero-width or zero-height
    // rectangle when they only touch.
    Rect GetIntersection(const Rect& o) const
    {
        T left = std::max(x, o.x);
        T top = std::max(y, o.y);
        T right = std::min(Right(), o.Right());
        T bottom = std::min(Bottom(), o.Bottom());
        if (right < left || bottom < top) return Rect();
        return Rect(left, top, WrapSub(right, left), WrapSub(bottom, top));
    }
    // The smallest rectangle holding both; a zero rectangle counts as the point (0, 0).
    Rect GetUnion(const Rect& o) const
    {
        T left = std::min(x, o.x);
        T top = std::min(y, o.y);
        T right = std::max(Right(), o.Right());
        T bottom = std::max(Bottom(), o.Bottom());
        return Rect(left, top, WrapSub(right, left), WrapSub(bottom, top));
    }

private:
    // An edge for comparisons: 16-bit values are widened, 32-bit ones wrap.
    static auto Edge(T pos, T size)
    {
        if constexpr (sizeof(T) < sizeof(int) && std::is_integral_v<T>) return int(pos) + int(size);
        else return WrapAdd(pos, size);
    }
};

using FloatRect = Rect<float>;
using IntRect = Rect<int>;
using ShortRect = Rect<short>;

} // namespace qz::misc
