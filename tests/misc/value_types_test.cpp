/*
 * Exercises the small geometry value types and helpers: int, short and float vectors and
 * rectangles, four-point polygons, 3×3 float matrices, line, segment and angle helpers, Location,
 * Clamp and the generic container iterator. Conversions to integer forms truncate toward zero, and
 * in mixed arithmetic the right operand takes the left operand's type before the operation. A
 * vector multiplies a matrix from the left, so in a product of matrices the left factor acts
 * first. Poly4 containment leaves out the edges, and a Location's outline is its contour rotated
 * by Angle and then moved to Pos.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <list>
#include <vector>

#include "misc/float_matrix.h"
#include "misc/generic_iterator.h"
#include "misc/geometry.h"
#include "misc/location.h"
#include "misc/math.h"
#include "misc/poly.h"
#include "misc/rect.h"
#include "misc/value_text.h"
#include "misc/vector.h"

using namespace qz::misc;

namespace {

void ExpectNear(const Vector<float>& v, float x, float y, float tolerance = 1e-3f)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
}

TEST(Vector, MixedIntAndFloatTruncateTowardZero)
{
    IntVector i(1, 1);
    FloatVector f(0.5f, -1.5f);
    // f becomes (0, -1) before the sum, so i + f = (1, 0) and i - f = (1, 2); adding first would
    // give (1.5, -0.5) and (0.5, 2.5), and i - f would truncate to (0, 2).
    EXPECT_EQ(i + f, IntVector(1, 0));
    EXPECT_EQ(i - f, IntVector(1, 2));
    // With the float vector on the left the result stays float: (1.5, -0.5).
    EXPECT_EQ(f + i, FloatVector(1.5f, -0.5f));
    EXPECT_EQ(IntVector(FloatVector(-2.9f, 2.9f)), IntVector(-2, 2));
    ShortVector s(FloatVector(3.7f, -3.7f));
    EXPECT_EQ(s, ShortVector(3, -3));
    // s is (3, -3) here; adding (1.9, -1.9) lands on (4, -4).
    s += FloatVector(1.9f, -1.9f);
    EXPECT_EQ(s, ShortVector(4, -4));
    EXPECT_EQ(FloatVector(3, 4).ModSqr(), 25.0f);
    EXPECT_EQ(CalculateFloatVectorModule(FloatVector(3, 4)), 5.0f);
    EXPECT_EQ(FloatVector(1, 2).Dot(FloatVector(3, 4)), 11.0f);
    EXPECT_EQ(FloatVector(1, 3) / 2, FloatVector(0.5f, 1.5f));
    EXPECT_EQ(2.0f * FloatVector(1, 3), FloatVector(2, 6));
}

TEST(Rect, IntersectionAndCorners)
{
    // Rectangles are (x, y, width, height): [0,10) meets [10,15) only at x = 10, which gives a
    // width of 0 and the shared height of 5.
    EXPECT_EQ(IntRect(0, 0, 10, 10).GetIntersection(IntRect(10, 0, 5, 5)), IntRect(10, 0, 0, 5));
    // Disjoint rectangles give an all-zero rectangle, not one placed at the gap.
    EXPECT_EQ(IntRect(0, 0, 10, 10).GetIntersection(IntRect(11, 0, 5, 5)), IntRect(0, 0, 0, 0));
    // x spans 5..15 against 0..10 and y spans -5..5 against 0..10, leaving (5, 0, 5, 5).
    EXPECT_EQ(IntRect(0, 0, 10, 10).GetIntersection(IntRect(5, -5, 10, 10)), IntRect(5, 0, 5, 5));
    // Two corners in any order give the rectangle from their minimum (1, 1) to their maximum, so
    // width 4 and height 6.
    EXPECT_EQ(FloatRect(FloatVector(5, 1), FloatVector(1, 7)), FloatRect(1, 1, 4, 6));
    EXPECT_EQ(IntRect(FloatRect(1.9f, -1.9f, 2.5f, 3.5f)), IntRect(1, -1, 2, 3));
    // The test expects the short form to keep only the low 16 bits of x: 0x10005 becomes 5.
    EXPECT_EQ(ShortRect(IntRect(0x10005, 0, 1, 1)), ShortRect(5, 0, 1, 1));
}

TEST(Poly, ContainsExcludesEdges)
{
    Poly4 square = Poly4FromRect(FloatRect(0, 0, 10, 10));
    EXPECT_TRUE(square.IsContains(5, 5));
    // Points on an edge, such as x = 0 or x = 10, count as outside.
    EXPECT_FALSE(square.IsContains(0, 5));
    EXPECT_FALSE(square.IsContains(10, 5));
    EXPECT_FALSE(square.IsContains(11, 5));
    EXPECT_EQ(square.GetBoundingRect(), FloatRect(0, 0, 10, 10));
    // A bad index never leaves the four points.
    EXPECT_EQ(&square.Point(7), &square.Point(3));
}

TEST(Poly, LocalAndAbsolutePositions)
{
    Poly4 square = Poly4FromRect(FloatRect(0, 0, 10, 10));
    // Local positions map corner 0 to (0, 0) and corner 2 to (1, 1), so the centre (5, 5) reads as
    // (0.5, 0.5).
    ExpectNear(Poly4ConvertToLocalPos(square, square.Points[0]), 0, 0);
    ExpectNear(Poly4ConvertToLocalPos(square, square.Points[2]), 1, 1);
    ExpectNear(Poly4ConvertToLocalPos(square, FloatVector(5, 5)), 0.5f, 0.5f);

    // An irregular quad checks that AbsPos maps the unit square onto the corners and that LocalPos
    // inverts it, with a looser tolerance for the round trip.
    Poly4 quad;
    quad.Points[0] = FloatVector(0, 0);
    quad.Points[1] = FloatVector(12, 1);
    quad.Points[2] = FloatVector(10, 9);
    quad.Points[3] = FloatVector(-1, 8);
    ExpectNear(Poly4ConvertToAbsPos(quad, FloatVector(0, 0)), 0, 0);
    ExpectNear(Poly4ConvertToAbsPos(quad, FloatVector(1, 1)), 10, 9);
    FloatVector inside = Poly4ConvertToAbsPos(quad, FloatVector(0.3f, 0.6f));
    ExpectNear(Poly4ConvertToLocalPos(quad, inside), 0.3f, 0.6f, 1e-2f);
}

TEST(Matrix, RotationAboutPointAndInverse)
{
    // A rotation about (3, 4) leaves that point fixed whatever the angle.
    FloatMatrix r = MatrixRotation(0.7f, 3, 4);
    ExpectNear(FloatVector(3, 4) * r, 3, 4);
    ExpectNear(FloatVector(1, 0) * MatrixRotation(float(M_PI / 2)), 0, 1);
    // The scale acts first: (1, 1) becomes (2, 3), then the translation gives (7, 9); the other
    // order would give (12, 21).
    FloatMatrix m = MatrixScale(2, 3) * MatrixTranslation(5, 6);
    ExpectNear(FloatVector(1, 1) * m, 7, 9);
    FloatMatrix inverse;
    ASSERT_TRUE(MatrixInvert(m, inverse));
    ExpectNear((FloatVector(1, 1) * m) * inverse, 1, 1);
    // The product (1.5, -1.5) truncates toward zero to (1, -1).
    EXPECT_EQ(IntVector(1, 1) * MatrixScale(1.5f, -1.5f), IntVector(1, -1));
}

// A matrix without an inverse is reported, and the result is left as it was, never filled with
// infinities or NaN.
TEST(Matrix, InvertReportsAMatrixWithoutInverse)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Every case below has no usable inverse, whether its determinant is zero, underflows, is not
    // a number, or its inverse would overflow.
    const FloatMatrix cases[] = {
        FloatMatrix(),                                 // all zero
        MatrixScale(0, 1),                             // flattened onto a line
        MatrixScale(1, 1) * MatrixScale(2, 0),         // a product that flattens
        FloatMatrix(1, 2, 0, 2, 4, 0, 5, 6, 1),        // rows that depend on each other
        MatrixScale(1e-30f, 1e-30f),                   // a determinant below the smallest float
        FloatMatrix(inf, 0, 0, 0, 1, 0, 0, 0, 1),      // not a number in the result
        FloatMatrix(1e-39f, 0, 0, 0, 1, 0, 0, 0, 1),   // an inverse beyond the float range
    };
    for (const FloatMatrix& m : cases) {
        // The output starts as a translation so the loop can see that a failed inversion left it
        // untouched.
        FloatMatrix inverse = MatrixTranslation(7, 8);
        EXPECT_FALSE(MatrixInvert(m, inverse)) << m.m00 << " " << m.m11;
        EXPECT_EQ(inverse, MatrixTranslation(7, 8));
    }
    FloatMatrix inverse;
    // Entries far apart in size still invert when the determinant is 1: the inverse scales by
    // (1000, 0.001).
    EXPECT_TRUE(MatrixInvert(MatrixScale(1e-3f, 1e3f), inverse));
    ExpectNear(FloatVector(1, 1) * inverse, 1000, 0.001f);
}

TEST(Geometry, LinesSegmentsAndAngles)
{
    // The third point is projected onto the line through the first two: on the line x = 2, (7, 3)
    // drops to (2, 3).
    ExpectNear(GetOrthogonalPos(FloatVector(2, 0), FloatVector(2, 10), FloatVector(7, 3)), 2, 3);
    ExpectNear(GetOrthogonalPos(FloatVector(0, 0), FloatVector(10, 10), FloatVector(10, 0)), 5, 5);
    // The projection (15, 0) lies past the segment's end, so the result is clamped to the endpoint
    // (10, 0).
    ExpectNear(GetNearestPointOnSegment(FloatVector(0, 0), FloatVector(10, 0), FloatVector(15, 3)), 10, 0);

    FloatVector out(42, 42);
    // Parallel lines give false and leave the output as it was.
    EXPECT_FALSE(GetLinesIntersect(FloatVector(0, 0), FloatVector(1, 0), FloatVector(0, 1), FloatVector(1, 1), out));
    EXPECT_EQ(out, FloatVector(42, 42));
    EXPECT_TRUE(GetLinesIntersect(FloatVector(0, 0), FloatVector(1, 1), FloatVector(0, 2), FloatVector(2, 0), out));
    ExpectNear(out, 1, 1);
    // The segments do not meet, because the first ends at x = 1, yet the output still receives the
    // crossing of their lines, (5, 0).
    EXPECT_FALSE(GetSegmentsIntersect(FloatVector(0, 0), FloatVector(1, 0), FloatVector(5, -1), FloatVector(5, 1), out));
    ExpectNear(out, 5, 0);

    // The angle is taken at the first point; here one arm has zero length, so no angle is reported
    // and the value is 0.
    auto none = GetAngle(FloatVector(1, 1), FloatVector(1, 1), FloatVector(3, 3));
    EXPECT_FALSE(none.first);
    EXPECT_EQ(none.second, 0.0f);
    auto quarter = GetAngle(FloatVector(0, 0), FloatVector(1, 0), FloatVector(0, 1));
    EXPECT_TRUE(quarter.first);
    // Only the size is checked, because the sign of the angle depends on direction.
    EXPECT_NEAR(std::fabs(quarter.second), float(M_PI / 2), 1e-4f);
    // The expected value matches a cubic curve with the first two points as its ends: at t = 0.5
    // the weights are 1/8, 3/8, 3/8, 1/8, so y = 3/8·10 + 3/8·10 = 7.5 and x = 5.
    ExpectNear(GetBezierPos(FloatVector(0, 0), FloatVector(10, 0), FloatVector(0, 10), FloatVector(10, 10), 0.5f), 5,
               7.5f);
}

TEST(Location, AbsoluteOutlineRotatesThenMoves)
{
    // Corner 1, (10, 0), rotates by a quarter turn to (0, 10) and moves by Pos to (100, 60); local
    // (1, 1) is corner (10, 20), which rotates to (-20, 10) and lands at (80, 60).
    Location loc(FloatVector(100, 50), Poly4FromRect(FloatRect(0, 0, 10, 20)), float(M_PI / 2));
    Poly4 poly = loc.GetPoly();
    ExpectNear(poly.Points[1], 100, 60);
    EXPECT_TRUE(loc.IsContains(FloatVector(95, 55)));
    EXPECT_FALSE(loc.IsContains(FloatVector(105, 55)));
    ExpectNear(loc.GetAbsPos(1, 1), 80, 60);
}

TEST(Poly, IsContainsFloatAndIntegerFormsBothOrientations)
{
    const Poly4 clockwise = Poly4FromRect(FloatRect(0, 0, 10, 10));
    // The same square with its corners in the opposite order must give the same answers.
    const Poly4 counter{{{0, 0}, {0, 10}, {10, 10}, {10, 0}}};
    const struct {
        float x, y;
        bool inside;
    } cases[] = {{5, 5, true}, {0, 5, false}, {5, 10, false}, {5, 0.000001f, false}, {9, 1, true}, {-1, 5, false}};
    for (const auto& c : cases)
        for (const Poly4* p : {&clockwise, &counter}) {
            EXPECT_EQ(IsContains(*p, c.x, c.y), c.inside) << c.x << "," << c.y;
            EXPECT_EQ(IsContains(*p, FloatVector(c.x, c.y)), c.inside);
            // The integer overload must agree with the float form at the truncated coordinates.
            const IntVector whole(int(c.x), int(c.y));
            EXPECT_EQ(IsContains(*p, whole), IsContains(*p, float(whole.x), float(whole.y)));
        }
}

TEST(Location, InitFromPolyCentresOnTheDiagonals)
{
    // InitFromPoly puts Pos where the diagonals cross, (2, 1), and stores the corners relative to
    // it, so corner 0 becomes (-2, -1) and GetPoly rebuilds the input.
    const Poly4 kite{{{0, 0}, {4, 0}, {4, 2}, {0, 2}}};
    Location loc;
    loc.InitFromPoly(kite);
    ExpectNear(loc.Pos, 2, 1);
    EXPECT_EQ(loc.Angle, 0.f);
    ExpectNear(loc.Contour.Points[0], -2, -1);
    EXPECT_EQ(loc.GetPoly(), kite);
    // Diagonals that do not cross leave the position at the origin; the contour keeps the corners.
    const Poly4 flat{{{0, 0}, {2, 0}, {4, 0}, {6, 0}}};
    loc.InitFromPoly(flat);
    ExpectNear(loc.Pos, 0, 0);
    EXPECT_EQ(loc.GetPoly(), flat);
}

TEST(Math, ClampTakesBoundsInEitherOrderAndDecimalsFollowTheFraction)
{
    // Clamp takes its bounds in either order: 5 stays between 10 and 0, and -5 rises to 0.
    EXPECT_EQ(Clamp(5, 10, 0), 5);
    EXPECT_EQ(Clamp(-5, 10, 0), 0);
    EXPECT_EQ(Clamp(15, 0, 10), 10);
    EXPECT_FLOAT_EQ(Clamp(0.f, 0.1f, 100.f), 0.1f);
    EXPECT_FLOAT_EQ(Clamp(200.f, 100.f, 0.1f), 100.f);
    EXPECT_FLOAT_EQ(Sqrt(16.f), 4.f);
    EXPECT_FLOAT_EQ(Acos(1.f), 0.f);
    // A whole number has no decimals; any fraction gives 3, matching the three places
    // FloatToString writes.
    for (auto [v, d] : {std::pair{2.f, 0}, {2.5f, 3}, {-0.25f, 3}, {-3.f, 0}, {0.f, 0}})
        EXPECT_EQ(SignificantDecimals(v), d) << v;
}

TEST(GenericIterator, StepsListsAndVectors)
{
    std::list<int> list{1, 2, 3};
    int sum = 0;
    // Get returns a reference: the sum adds the old values 1 + 2 + 3, and every element is raised
    // by one.
    for (CGenericIterator<std::list<int>> it(list); !it.IsEnd(); it.Next())
        sum += it.Get()++;
    EXPECT_EQ(sum, 6);
    EXPECT_EQ(list.front(), 2);
    const std::vector<int> empty;
    CConstGenericIterator<std::vector<int>> it(empty);
    EXPECT_TRUE(it.IsEnd());
    it.Next(); // stepping past the end stays there
    EXPECT_TRUE(it.IsEnd());
}

TEST(GenericIterator, BelongingToNoContainerIsAtItsEndAndNeverValid)
{
    // A default-made iterator belongs to no container.
    CConstGenericIterator<std::list<int>> none;
    EXPECT_TRUE(none.IsEnd());
    EXPECT_FALSE(none.IsValid());
    none.Next();
    EXPECT_TRUE(none.IsEnd());
}

// With an owner's change count the iterator keeps its list position; once the count moves it
// reads by index again, so a removed node is never read through.
TEST(GenericIterator, CountedOwnerKeepsThePositionOnlyWhileTheCountStands)
{
    std::list<int> list{1, 2, 3, 4};
    uint32_t changes = 0;
    // The iterator watches this count; while it holds, the iterator keeps its list node.
    CGenericIterator<std::list<int>> it(list, &changes);
    it.Next();
    EXPECT_EQ(it.Get(), 2);
    it.Next();
    EXPECT_EQ(it.Get(), 3);

    // Same length, another node at the position: the kept node is gone.
    list.erase(std::next(list.begin(), 2));
    list.push_back(5);
    // Moving the count invalidates the kept node, so the next read goes by index.
    ++changes;
    EXPECT_FALSE(it.IsValid());
    EXPECT_EQ(it.Get(), 4) << "read by index after the change";
    it.Next();
    EXPECT_EQ(it.Get(), 5);
    it.Next();
    EXPECT_TRUE(it.IsEnd());
}

} // namespace
