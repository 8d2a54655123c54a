/*
 * Implements 3x3 matrix arithmetic and builders for 2D affine transforms on row vectors, with the
 * translation held in the third row. Products compose transforms left to right, so MatrixRotation
 * about a centre is built as translate, rotate, translate back. MatrixInvert produces the reverse
 * transform and refuses matrices whose inverse cannot be held in floats.
 */
#include "misc/float_matrix.h"

#include <cmath>
#include <initializer_list>

namespace qz::misc {

FloatMatrix FloatMatrix::operator*(const FloatMatrix& b) const
{
    // Row of this times column of b. For example, MatrixTranslation(2,3) * MatrixScale(2,2) gives
    // rows [2,0,0], [0,2,0], [4,6,1]. The point (1,1) maps to (6,8): first moved to (3,4), then
    // scaled.
    return FloatMatrix(m00 * b.m00 + m01 * b.m10 + m02 * b.m20, m00 * b.m01 + m01 * b.m11 + m02 * b.m21,
                       m00 * b.m02 + m01 * b.m12 + m02 * b.m22, m10 * b.m00 + m11 * b.m10 + m12 * b.m20,
                       m10 * b.m01 + m11 * b.m11 + m12 * b.m21, m10 * b.m02 + m11 * b.m12 + m12 * b.m22,
                       m20 * b.m00 + m21 * b.m10 + m22 * b.m20, m20 * b.m01 + m21 * b.m11 + m22 * b.m21,
                       m20 * b.m02 + m21 * b.m12 + m22 * b.m22);
}

FloatMatrix FloatMatrix::operator+(const FloatMatrix& b) const
{
    return FloatMatrix(m00 + b.m00, m01 + b.m01, m02 + b.m02, m10 + b.m10, m11 + b.m11, m12 + b.m12,
                       m20 + b.m20, m21 + b.m21, m22 + b.m22);
}

FloatMatrix FloatMatrix::operator-(const FloatMatrix& b) const
{
    return FloatMatrix(m00 - b.m00, m01 - b.m01, m02 - b.m02, m10 - b.m10, m11 - b.m11, m12 - b.m12,
                       m20 - b.m20, m21 - b.m21, m22 - b.m22);
}

FloatMatrix FloatMatrix::operator-() const
{
    return FloatMatrix(-m00, -m01, -m02, -m10, -m11, -m12, -m20, -m21, -m22);
}

FloatMatrix& FloatMatrix::operator*=(float s)
{
    // Walks pointers to the nine elements so that each is scaled in place.
    for (float* f : {&m00, &m01, &m02, &m10, &m11, &m12, &m20, &m21, &m22}) *f *= s;
    return *this;
}

FloatMatrix& FloatMatrix::operator/=(float s)
{
    // Division by zero is not checked. Elements become infinities or NaN, following float rules.
    for (float* f : {&m00, &m01, &m02, &m10, &m11, &m12, &m20, &m21, &m22}) *f /= s;
    return *this;
}

FloatMatrix MatrixIdentity()
{
    return FloatMatrix(1, 0, 0, 0, 1, 0, 0, 0, 1);
}

FloatMatrix MatrixTranslation(float x, float y)
{
    // The offset sits in the third row because row vectors are multiplied as [x y 1].
    return FloatMatrix(1, 0, 0, 0, 1, 0, x, y, 1);
}

FloatMatrix MatrixScale(float sx, float sy)
{
    return FloatMatrix(sx, 0, 0, 0, sy, 0, 0, 0, 1);
}

FloatMatrix MatrixRotation(float angle)
{
    float c = std::cos(angle);
    float s = std::sin(angle);
    // Maps (1,0) to (cos angle, sin angle). For an angle of pi/2 it gives (0,1).
    return FloatMatrix(c, s, 0, -s, c, 0, 0, 0, 1);
}

FloatMatrix MatrixRotation(float angle, float cx, float cy)
{
    // The leftmost factor applies first: move the centre to the origin, rotate, move back. An
    // angle of pi/2 about (1,1) takes (2,1) to (1,0), then to (0,1), then to (1,2).
    return MatrixTranslation(-cx, -cy) * MatrixRotation(angle) * MatrixTranslation(cx, cy);
}

bool MatrixInvert(const FloatMatrix& m, FloatMatrix& inverse)
{
    // Cofactor expansion along the first row.
    float det = m.m00 * (m.m11 * m.m22 - m.m12 * m.m21) - m.m01 * (m.m22 * m.m10 - m.m12 * m.m20) +
                m.m02 * (m.m21 * m.m10 - m.m11 * m.m20);
    // A NaN or infinite determinant is refused along with zero.
    if (det == 0.0f || !std::isfinite(det)) return false;
    FloatMatrix r(m.m11 * m.m22 - m.m12 * m.m21, -(m.m01 * m.m22 - m.m21 * m.m02), m.m01 * m.m12 - m.m02 * m.m11,
                  -(m.m10 * m.m22 - m.m12 * m.m20), m.m00 * m.m22 - m.m20 * m.m02, -(m.m00 * m.m12 - m.m10 * m.m02),
                  m.m10 * m.m21 - m.m11 * m.m20, -(m.m00 * m.m21 - m.m01 * m.m20), m.m00 * m.m11 - m.m10 * m.m01);
    // For MatrixScale(2,4) the determinant is 8 and the adjugate diagonal is (4,2,8). Dividing
    // gives diag(0.5, 0.25, 1).
    r /= det;
    // A determinant that is finite but tiny can still overflow the elements after division. They
    // are checked before anything is written to inverse.
    for (float e : {r.m00, r.m01, r.m02, r.m10, r.m11, r.m12, r.m20, r.m21, r.m22})
        if (!std::isfinite(e)) return false;
    inverse = r;
    return true;
}

} // namespace qz::misc
