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
        : x(std::min(a.x, b.x)), y(std::min(a.y, b.y)), width(T(std::max(a.x, b.x) - std::min(a.x, b.x))),
          height(T(std::max(a.y, b.y) - std::min(a.y, b.y)))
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

    // Overlap of two rectangles; (0, 0, 0, 0) when they are apart, a zero-width or zero-height
    // rectangle when they only touch.
    Rect GetIntersection(const Rect& o) const
    {
        T left = std::max(x, o.x);
        T right = std::min(T(x + width), T(o.x + o.width));
        T top = std::max(y, o.y);
        T bottom = std::min(T(y + height), T(o.y + o.height));
        T w = T(right - left);
        T h = T(bottom - top);
        if (w < 0 || h < 0) return Rect();
        return Rect(left, top, w, h);
    }
};

using FloatRect = Rect<float>;
using IntRect = Rect<int>;
using ShortRect = Rect<short>;

} // namespace qz::misc
