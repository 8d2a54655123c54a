#pragma once
#include <cmath>
#include <type_traits>

namespace qz::misc {

struct FloatMatrix;

// Integer sums, differences and products wrap at the type's width (done in unsigned arithmetic,
// so no value a script passes is undefined); floats are plain.
template <class T>
constexpr T WrapAdd(T a, T b)
{
    if constexpr (std::is_integral_v<T>) return T(std::make_unsigned_t<T>(a) + std::make_unsigned_t<T>(b));
    else return a + b;
}
template <class T>
constexpr T WrapSub(T a, T b)
{
    if constexpr (std::is_integral_v<T>) return T(std::make_unsigned_t<T>(a) - std::make_unsigned_t<T>(b));
    else return a - b;
}
template <class T>
constexpr T WrapMul(T a, T b)
{
    if constexpr (std::is_integral_v<T>) return T(unsigned(std::make_unsigned_t<T>(a)) * unsigned(std::make_unsigned_t<T>(b)));
    else return a * b;
}

// 2D value vector. Converting from a floating type to an integer type truncates toward zero
// (plain static_cast), which is what the drawing and hit-test code expect.
template <class T>
struct Vector {
    T x{};
    T y{};

    constexpr Vector() = default;
    constexpr Vector(T ax, T ay) : x(ax), y(ay) {}
    template <class A, class B>
    constexpr Vector(A ax, B ay) : x(static_cast<T>(ax)), y(static_cast<T>(ay)) {}
    template <class U>
    constexpr explicit Vector(const Vector<U>& o) : x(static_cast<T>(o.x)), y(static_cast<T>(o.y)) {}

    void Clear() { x = T(); y = T(); }

    Vector operator+(const Vector& o) const { return Vector(WrapAdd(x, o.x), WrapAdd(y, o.y)); }
    Vector operator-(const Vector& o) const { return Vector(WrapSub(x, o.x), WrapSub(y, o.y)); }
    Vector& operator+=(const Vector& o) { return *this = *this + o; }
    Vector& operator-=(const Vector& o) { return *this = *this - o; }
    Vector operator-() const
    {
        if constexpr (std::is_integral_v<T>) return Vector(WrapSub(T(), x), WrapSub(T(), y));
        else return Vector(-x, -y);
    }
    bool operator==(const Vector& o) const { return x == o.x && y == o.y; }

    Vector operator*(T s) const { return Vector(WrapMul(x, s), WrapMul(y, s)); }
    Vector& operator*=(T s) { return *this = *this * s; }
    // Integer division by 0 (or of the lowest value by -1) is the caller's to rule out.
    Vector operator/(T s) const { return Vector(T(x / s), T(y / s)); }

    T ModSqr() const { return WrapAdd(WrapMul(x, x), WrapMul(y, y)); }
    T Dot(const Vector& o) const { return WrapAdd(WrapMul(x, o.x), WrapMul(y, o.y)); }
};

using FloatVector = Vector<float>;
using IntVector = Vector<int>;
using ShortVector = Vector<short>;

template <class T>
inline Vector<T> operator*(T s, const Vector<T>& v) { return v * s; }

// A float vector divided by an int count keeps float precision.
inline Vector<float> operator/(const Vector<float>& v, int n)
{
    return Vector<float>(v.x / static_cast<float>(n), v.y / static_cast<float>(n));
}

inline Vector<float> operator+(const Vector<float>& a, const Vector<int>& b)
{
    return Vector<float>(a.x + static_cast<float>(b.x), a.y + static_cast<float>(b.y));
}

// int - float: the float components are truncated first.
inline Vector<int> operator-(const Vector<int>& a, const Vector<float>& b)
{
    return Vector<int>(a.x - static_cast<int>(b.x), a.y - static_cast<int>(b.y));
}

// int + float: the float sum, truncated.
inline Vector<int> operator+(const Vector<int>& a, const Vector<float>& b)
{
    return Vector<int>(static_cast<float>(a.x) + b.x, static_cast<float>(a.y) + b.y);
}

inline Vector<short>& operator+=(Vector<short>& a, const Vector<float>& b)
{
    a.x = static_cast<short>(a.x + static_cast<short>(b.x));
    a.y = static_cast<short>(a.y + static_cast<short>(b.y));
    return a;
}

inline float CalculateFloatVectorModule(const Vector<float>& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

} // namespace qz::misc
