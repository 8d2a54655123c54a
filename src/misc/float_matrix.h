#pragma once
#include "misc/vector.h"

namespace qz::misc {

// 3x3 row-major matrix for row vectors: p' = p x M, so in A x B the transformation A applies first.
struct FloatMatrix {
    float m00 = 0, m01 = 0, m02 = 0;
    float m10 = 0, m11 = 0, m12 = 0;
    float m20 = 0, m21 = 0, m22 = 0;

    constexpr FloatMatrix() = default;
    constexpr FloatMatrix(float a00, float a01, float a02, float a10, float a11, float a12, float a20,
                          float a21, float a22)
        : m00(a00), m01(a01), m02(a02), m10(a10), m11(a11), m12(a12), m20(a20), m21(a21), m22(a22)
    {
    }

    FloatMatrix operator*(const FloatMatrix& b) const;
    FloatMatrix& operator*=(const FloatMatrix& b) { return *this = *this * b; }
    FloatMatrix operator+(const FloatMatrix& b) const;
    FloatMatrix operator-(const FloatMatrix& b) const;
    FloatMatrix& operator+=(const FloatMatrix& b) { return *this = *this + b; }
    FloatMatrix& operator-=(const FloatMatrix& b) { return *this = *this - b; }
    FloatMatrix operator-() const;
    FloatMatrix& operator*=(float s);
    FloatMatrix& operator/=(float s);
    bool operator==(const FloatMatrix& b) const = default;
};

FloatMatrix MatrixIdentity();
FloatMatrix MatrixTranslation(float x, float y);
FloatMatrix MatrixScale(float sx, float sy);
FloatMatrix MatrixRotation(float angle);
FloatMatrix MatrixRotation(float angle, float cx, float cy);
// The inverse of m (its adjugate divided by its determinant) into `inverse`. False, and `inverse`
// left as it was, when m has none: a zero determinant (a transformation that flattens the plane),
// or elements that do not fit in floats.
bool MatrixInvert(const FloatMatrix& m, FloatMatrix& inverse);

inline Vector<float> operator*(const Vector<float>& p, const FloatMatrix& m)
{
    return Vector<float>(p.x * m.m00 + p.y * m.m10 + m.m20, p.x * m.m01 + p.y * m.m11 + m.m21);
}

inline Vector<float>& operator*=(Vector<float>& p, const FloatMatrix& m)
{
    return p = p * m;
}

inline Vector<int> operator*(const Vector<int>& p, const FloatMatrix& m)
{
    return Vector<int>(Vector<float>(p) * m);
}

} // namespace qz::misc
