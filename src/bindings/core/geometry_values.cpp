/*
 * Publishes the geometry value types to Lua under `qz.misc`: float and int vectors, three
 * rectangle types, a four-point polygon, a 3 by 3 float matrix and a location, plus free functions
 * that make and combine them. Conversions from numbers or floats to integer fields go through
 * Truncate. Calls with no defined result, such as division by zero, an out-of-range index or a
 * singular inverse, are refused through RefuseCall instead of returning a value.
 * DeclareGeometryValues adds the free functions and classes in a fixed order, and the vector
 * classes come before the ones whose constructors and operators take vectors.
 */
#include <climits>
#include <cmath>

#include "bindings/core/value_classes.h"
#include "misc/float_matrix.h"
#include "misc/geometry.h"
#include "misc/location.h"
#include "misc/poly.h"
#include "misc/poly_from_points.h"
#include "misc/rect.h"
#include "misc/vector.h"

namespace qz::lua {

namespace {

using misc::FloatMatrix;
using misc::Location;
using misc::Poly4;
using FloatVector = misc::Vector<float>;
using IntVector = misc::Vector<int>;
using ShortVector = misc::Vector<short>;
using misc::Rect;

// Numbers from scripts reach integers truncated toward zero and wrapped (never undefined).
template <class I>
I Truncate(double value)
{
    return luabind::detail::FromNumber<I>(value);
}

// Each coordinate is truncated toward zero: (2.9, -2.9) becomes (2, -2).
IntVector TruncateVector(float x, float y)
{
    return IntVector(Truncate<int>(x), Truncate<int>(y));
}

// FloatVector.
FloatVector* FloatFromInt(const IntVector& v)
{
    // The int coordinates are converted exactly for magnitudes up to 2^24; larger ones round to
    // the nearest float.
    return new FloatVector(float(v.x), float(v.y));
}

// The pointer argument is never read; it only chooses between the two DeclareVectorClass overloads
// by vector type.
luabind::Class<FloatVector> DeclareVectorClass(const char* name, FloatVector*)
{
    using V = FloatVector;
    // Mixed operators convert the int vector to float, and equality with an int vector compares in
    // double, so (1.5, 2) never equals any IntVector.
    return luabind::Class<V>(name)
        .Constructor<float, float>()
        .Constructor<const V&>()
        .Constructor(&FloatFromInt)
        .Operator(luabind::OpUnm, +[](const V& a) { return -a; })
        .Operator(luabind::OpAdd, +[](const V& a, const V& b) { return a + b; })
        .Operator(luabind::OpSub, +[](const V& a, const V& b) { return a - b; })
        .Operator(luabind::OpAdd, +[](const V& a, const IntVector& b) { return V(a.x + float(b.x), a.y + float(b.y)); })
        .Operator(luabind::OpSub, +[](const V& a, const IntVector& b) { return V(a.x - float(b.x), a.y - float(b.y)); })
        .Operator(luabind::OpEq, +[](const V& a, const V& b) { return a == b; })
        .Operator(luabind::OpEq, +[](const V& a, const IntVector& b) { return double(a.x) == b.x && double(a.y) == b.y; })
        .Operator(luabind::OpMul, +[](const V& a, const FloatMatrix& m) { return a * m; })
        .Operator(luabind::OpMul, +[](const V& a, float s) { return a * s; })
        .Operator(luabind::OpDiv, +[](const V& a, float s) { return V(a.x / s, a.y / s); })
        .Property("X", &V::x)
        .Property("Y", &V::y)
        .Method("ModSqr", +[](const V& a) { return a.ModSqr(); })
        .Method("Dot", +[](const V& a, const IntVector& b) { return a.x * float(b.x) + a.y * float(b.y); })
        .Method("Dot", +[](const V& a, const V& b) { return a.Dot(b); });
}

// IntVector.
IntVector* IntFromFloat(const FloatVector& v)
{
    // Example: (3.7, -0.2) becomes (3, 0).
    return new IntVector(TruncateVector(v.x, v.y));
}

// Division by 0, and of the lowest value by -1, has no integer result: refused.
IntVector Divide(const IntVector& a, double divisor)
{
    // The divisor is truncated first: 2.7 divides by 2, and 0.5 becomes 0 and is refused.
    int s = Truncate<int>(divisor);
    // INT_MIN divided by -1 would overflow int, so either coordinate at INT_MIN with divisor -1 is
    // refused.
    if (s == 0 || (s == -1 && (a.x == INT_MIN || a.y == INT_MIN)))
        luabind::RefuseCall("qz.misc.IntVector: can't divide (%d, %d) by %d.\n", a.x, a.y, s);
    return a / s;
}

luabind::Class<IntVector> DeclareVectorClass(const char* name, IntVector*)
{
    using V = IntVector;
    return luabind::Class<V>(name)
        .Constructor<int, int>()
        .Constructor(&IntFromFloat)
        .Constructor<const V&>()
        .Operator(luabind::OpUnm, +[](const V& a) { return -a; })
        .Operator(luabind::OpAdd, +[](const V& a, const FloatVector& b) { return TruncateVector(float(a.x) + b.x, float(a.y) + b.y); })
        .Operator(luabind::OpSub, +[](const V& a, const FloatVector& b) { return a - TruncateVector(b.x, b.y); })
        .Operator(luabind::OpAdd, +[](const V& a, const V& b) { return a + b; })
        .Operator(luabind::OpSub, +[](const V& a, const V& b) { return a - b; })
        .Operator(luabind::OpEq, +[](const V& a, const FloatVector& b) { return double(b.x) == a.x && double(b.y) == a.y; })
        .Operator(luabind::OpEq, +[](const V& a, const V& b) { return a == b; })
        .Operator(luabind::OpMul, +[](const V& a, const FloatMatrix& m) {
            // The point is transformed in float and only the result is truncated: (1, 1) scaled by
            // 1.5 gives (1, 1).
            FloatVector p = FloatVector(float(a.x), float(a.y)) * m;
            return TruncateVector(p.x, p.y);
        })
        .Operator(luabind::OpMul, +[](const V& a, double s) { return a * Truncate<int>(s); })
        .Operator(luabind::OpDiv, &Divide)
        .Property("X", &V::x)
        .Property("Y", &V::y)
        .Method("ModSqr", +[](const V& a) { return a.ModSqr(); })
        .Method("Dot", +[](const V& a, const V& b) { return a.Dot(b); })
        .Method("Dot", +[](const V& a, const FloatVector& b) { return Truncate<int>(float(a.x) * b.x + float(a.y) * b.y); });
}

// Rectangles.
template <class T>
Rect<T>* RectFromNumbers(T x, T y, T w, T h)
{
    // Fields are taken in the order x, y, width, height.
    return new Rect<T>(x, y, w, h);
}
template <class T, class U>
Rect<T>* RectFromRect(const Rect<U>& r)
{
    // Float targets take a plain cast; integer targets go through Truncate, so a float rect of
    // width 3.7 becomes a ShortRect of width 3.
    if constexpr (std::is_floating_point_v<T>) return new Rect<T>(T(r.x), T(r.y), T(r.width), T(r.height));
    else return new Rect<T>(Truncate<T>(r.x), Truncate<T>(r.y), Truncate<T>(r.width), Truncate<T>(r.height));
}

template <class T>
luabind::Class<Rect<T>> DeclareRectClass(const char* name)
{
    using R = Rect<T>;
    // Built step by step because each element type gets a different set of constructors.
    luabind::Class<R> c(name);
    c.Constructor(&RectFromNumbers<T>);
    if constexpr (std::is_same_v<T, float>) {
        // FloatRect: copy, from an IntRect, and from two float vectors.
        c.template Constructor<const R&>();
        c.Constructor(&RectFromRect<float, int>);
        c.template Constructor<const FloatVector&, const FloatVector&>();
    } else if constexpr (std::is_same_v<T, int>) {
        // IntRect: from a FloatRect, copy, and from two int vectors.
        c.Constructor(&RectFromRect<int, float>);
        c.template Constructor<const R&>();
        c.template Constructor<const IntVector&, const IntVector&>();
    } else {
        // ShortRect converts from float and int rects; no ShortRect copy constructor is declared
        // here.
        c.Constructor(&RectFromRect<short, float>);
        c.Constructor(&RectFromRect<short, int>);
        // There is no Lua class of short vectors: this one never matches.
        c.template Constructor<const ShortVector&, const ShortVector&>();
    }
    // Methods shared by all three; the point form of IsContains takes coordinates of the rect's
    // own element type.
    c.Method("IsIntersects", +[](const R& a, const R& b) { return a.IsIntersects(b); })
        .Method("GetIntersection", +[](const R& a, const R& b) { return a.GetIntersection(b); })
        .Method("GetUnion", +[](const R& a, const R& b) { return a.GetUnion(b); })
        .Method("IsContains", +[](const R& a, const R& b) { return a.IsContains(b); })
        .Method("IsContains", +[](const R& a, T x, T y) { return a.IsContains(x, y); })
        .Property("X", &R::x)
        .Property("Y", &R::y)
        .Property("Width", &R::width)
        .Property("Height", &R::height)
        .Operator(luabind::OpEq, +[](const R& a, const R& b) { return a == b; });
    return c;
}

// Poly4.
void CheckPointIndex(unsigned index)
{
    // Points are numbered 0 to 3: index 4 is refused before any element is read.
    if (index > 3) luabind::RefuseCall("qz.misc.Poly4: point index %u is outside 0 to 3.\n", index);
}

bool PolysIntersect(const Poly4& p, const Poly4& q)
{
    // True only when every point of `inner` lies inside `outer`.
    auto containsAll = [](const Poly4& outer, const Poly4& inner) {
        for (const FloatVector& v : inner.Points)
            if (!outer.IsContains(v)) return false;
        return true;
    };
    // One polygon wholly inside the other counts as intersecting even though no edges cross.
    if (containsAll(p, q) || containsAll(q, p)) return true;
    // All 16 edge pairs are tested; edge i runs from point i to point (i + 1) % 4, so point 3
    // closes back to point 0.
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            FloatVector at;
            if (misc::GetSegmentsIntersect(p.Points[i], p.Points[(i + 1) % 4], q.Points[j], q.Points[(j + 1) % 4], at))
                return true;
        }
    }
    return false;
}

// Scripts compare polygons with a tolerance: coordinates within 0.001 are the same point.
bool PolysNear(const Poly4& a, const Poly4& b)
{
    // Points are matched by index, so the same four points listed in another order compare
    // unequal; a difference of 0.0005 on a coordinate is equal, 0.002 is not.
    for (int i = 0; i < 4; ++i)
        if (!(std::fabs(a.Points[i].x - b.Points[i].x) <= 0.001f && std::fabs(a.Points[i].y - b.Points[i].y) <= 0.001f))
            return false;
    return true;
}

void ScalePoints(Poly4& p, float kx, float ky)
{
    // Scaling is about the origin, not the polygon's centre: (2, 3) scaled by (2, 2) becomes (4,
    // 6).
    for (FloatVector& v : p.Points) {
        v.x *= kx;
        v.y *= ky;
    }
}

luabind::Class<Poly4> DeclarePoly4()
{
    // Point has const and non-const forms; the non-const one returns a reference into Points, so
    // changes made through it reach the polygon.
    return luabind::Class<Poly4>("Poly4")
        .Constructor<>()
        .Constructor<const Poly4&>()
        .Method("IsContains", +[](const Poly4& p, float x, float y) { return p.IsContains(x, y); })
        .Method("Point", +[](const Poly4& p, unsigned i) -> const FloatVector& {
            CheckPointIndex(i);
            return p.Points[i];
        })
        .Method("Point", +[](Poly4& p, unsigned i) -> FloatVector& {
            CheckPointIndex(i);
            return p.Points[i];
        })
        .Method("GetBoundingRect", +[](const Poly4& p) { return p.GetBoundingRect(); })
        .Method("IsIntersects", &PolysIntersect)
        .Method("Scale", &ScalePoints)
        .Operator(luabind::OpAdd, +[](const Poly4& p, const FloatVector& v) { return p + v; })
        .Operator(luabind::OpAdd, +[](const Poly4& p, const IntVector& v) { return p + FloatVector(float(v.x), float(v.y)); })
        .Operator(luabind::OpSub, +[](const Poly4& p, const FloatVector& v) { return p + -v; })
        .Operator(luabind::OpSub, +[](const Poly4& p, const IntVector& v) { return p + FloatVector(-float(v.x), -float(v.y)); })
        .Operator(luabind::OpMul, +[](const Poly4& p, const FloatMatrix& m) { return p * m; })
        .Operator(luabind::OpMul, +[](const Poly4& p, float s) {
            // The operand is copied and scaled with `*=`, leaving the script's polygon unchanged.
            Poly4 r = p;
            r *= s;
            return r;
        })
        .Operator(luabind::OpEq, &PolysNear);
}

// FloatMatrix.
// A matrix made from nothing starts as the identity, never as garbage.
FloatMatrix* NewIdentity()
{
    // Used as the zero-argument constructor, so `FloatMatrix()` in a script yields the identity.
    return new FloatMatrix(misc::MatrixIdentity());
}
FloatMatrix* NewMatrix(float a1, float a2, float a3, float a4, float a5, float a6, float a7, float a8, float a9)
{
    return new FloatMatrix(a1, a2, a3, a4, a5, a6, a7, a8, a9);
}
// Elements are read row-major: (1, 2) maps to index 1 * 3 + 2 = 5, which is m12.
float Element(const FloatMatrix& m, unsigned row, unsigned col)
{
    // Both indices must be 0 to 2; (3, 0) is refused before the table is built.
    if (row > 2 || col > 2)
        luabind::RefuseCall("qz.misc.FloatMatrix: element (%u, %u) is outside the 3 by 3 matrix.\n", row, col);
    const float* e[9] = {&m.m00, &m.m01, &m.m02, &m.m10, &m.m11, &m.m12, &m.m20, &m.m21, &m.m22};
    return *e[row * 3 + col];
}

luabind::Class<FloatMatrix> DeclareFloatMatrix()
{
    using M = FloatMatrix;
    // Three constructors: identity, nine elements in row-major order, and copy.
    return luabind::Class<M>("FloatMatrix")
        .Constructor(&NewIdentity)
        .Constructor(&NewMatrix)
        .Constructor<const M&>()
        .Method("Elem", &Element)
        .Operator(luabind::OpUnm, +[](const M& a) { return -a; })
        .Operator(luabind::OpAdd, +[](const M& a, const M& b) { return a + b; })
        .Operator(luabind::OpSub, +[](const M& a, const M& b) { return a - b; })
        .Operator(luabind::OpMul, +[](const M& a, const M& b) { return a * b; })
        .Operator(luabind::OpMul, +[](const M& a, float s) {
            // Scalar multiply and divide both work on a copy, so the operand stays unchanged.
            M r = a;
            r *= s;
            return r;
        })
        .Operator(luabind::OpDiv, +[](const M& a, float s) {
            M r = a;
            r /= s;
            return r;
        });
}

// Location.
Location* LocationFromPoly(const Poly4& poly)
{
    // The location is default-built and then set up by InitFromPoly.
    auto* l = new Location();
    l->InitFromPoly(poly);
    return l;
}

luabind::Class<Location> DeclareLocation()
{
    // Scale on a location scales only its Contour about the origin; Pos and Angle are left as they
    // are. GetAbsPos takes its two coordinates from one vector.
    return luabind::Class<Location>("Location")
        .Constructor<>()
        .Constructor<const FloatVector&, const Poly4&, float>()
        .Constructor<const Location&>()
        .Constructor(&LocationFromPoly)
        .Method("IsContains", +[](const Location& l, const FloatVector& p) { return l.IsContains(p); })
        .Method("Scale", +[](Location& l, float kx, float ky) { ScalePoints(l.Contour, kx, ky); })
        .Method("GetPolyPos", +[](const Location& l, const FloatVector& p) { return l.GetPolyPos(p); })
        .Method("GetAbsPos", +[](const Location& l, const FloatVector& uv) { return l.GetAbsPos(uv.x, uv.y); })
        .Method("GetPoly", +[](const Location& l) { return l.GetPoly(); })
        .Property("Pos", &Location::Pos)
        .Property("Contour", &Location::Contour)
        .Property("Angle", &Location::Angle);
}

// Scaling about a point: moved to the origin, scaled, moved back.
FloatMatrix ScaleAbout(float sx, float sy, float cx, float cy)
{
    // Vectors are multiplied on the left (`v * m`), so the leftmost factor applies first: with
    // scale 2 about (10, 10), (12, 10) moves to (2, 0), scales to (4, 0) and returns to (14, 10).
    return misc::MatrixTranslation(-cx, -cy) * misc::MatrixScale(sx, sy) * misc::MatrixTranslation(cx, cy);
}

// A matrix without an inverse gives the script no value and a report, rather than a matrix of
// infinities that every later use would spread.
FloatMatrix InvertMatrix(const FloatMatrix& m)
{
    // Filled only when MatrixInvert succeeds; on failure the call is refused before this value is
    // returned.
    FloatMatrix inverse;
    if (!misc::MatrixInvert(m, inverse))
        luabind::RefuseCall("qz.misc.MatrixInvert: the matrix has no inverse (its determinant is 0).\n");
    return inverse;
}

} // namespace

// Free functions and classes are added in a fixed order, with the vector classes ahead of the
// rect, polygon, matrix and location classes that use them.
void DeclareGeometryValues(luabind::Namespace& list)
{
    list.Function("Poly4ConvertToLocalPos", &misc::Poly4ConvertToLocalPos)
        .Function("Poly4ConvertToAbsPos", &misc::Poly4ConvertToAbsPos);
    list.Add(DeclareVectorClass("FloatVector", static_cast<FloatVector*>(nullptr)));
    list.Add(DeclareVectorClass("IntVector", static_cast<IntVector*>(nullptr)));
    list.Add(DeclareRectClass<float>("FloatRect"));
    list.Add(DeclareRectClass<int>("IntRect"));
    list.Add(DeclareRectClass<short>("ShortRect"));
    list.Function("CalculateFloatVectorModule", &misc::CalculateFloatVectorModule);
    list.Add(DeclarePoly4());
    list.Function("Poly4FromRect", &misc::Poly4FromRect).Function("Poly4FromPoints", &misc::Poly4FromPoints);
    list.Add(DeclareFloatMatrix());
    list.Function("MatrixIdentity", &misc::MatrixIdentity)
        .Function("MatrixRotation", static_cast<FloatMatrix (*)(float)>(&misc::MatrixRotation))
        .Function("MatrixRotation", static_cast<FloatMatrix (*)(float, float, float)>(&misc::MatrixRotation))
        .Function("MatrixTranslation", &misc::MatrixTranslation)
        .Function("MatrixScale", &misc::MatrixScale)
        .Function("MatrixScale", &ScaleAbout)
        .Function("MatrixInvert", &InvertMatrix);
    list.Add(DeclareLocation());
}

} // namespace qz::lua
