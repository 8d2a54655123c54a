// Path curves: arc-length lookups, nearest points, closing and editing.
#include <gtest/gtest.h>

#include <cmath>

#include "clip_test_support.h"
#include "misc/anim/path_object.h"

namespace {

using namespace cliptest;
using qz::misc::Location;
using qz::misc::Rect;
using qz::misc::Vector;

// Anchor and both handles sit on the same point, so the segments between such points are straight
// lines.
PathPoint On(float x, float y)
{
    return PathPoint{{x, y}, {x, y}, {x, y}};
}

// A curve over the 100 x 100 square at the origin.
CPathCurve Curve(bool closed, std::initializer_list<PathPoint> points)
{
    // Point coordinates are fractions of the location's 100 x 100 contour, so On(1, 1) ends up at
    // (100, 100).
    CPathCurve curve;
    curve.SetLocation(Location({0, 0}, qz::misc::Poly4FromRect(Rect<float>(0, 0, 100, 100)), 0));
    curve.SetClosed(closed);
    for (const PathPoint& p : points) EXPECT_TRUE(curve.AddPoint(p));
    return curve;
}

void ExpectNear(const Vector<float>& got, const Vector<float>& want, float tolerance, const char* what)
{
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
}

TEST(PathCurve, PositionsAlongStraightAndCurvedPaths)
{
    const CPathCurve straight = Curve(false, {On(0, 0), On(1, 1)});
    EXPECT_EQ(straight.GetSegmentCount(), 1);
    // The diagonal of the square: sqrt(2) * 100 = 141.42.
    EXPECT_NEAR(straight.GetLength(), 141.42f, 0.01f);
    // A cubic from (0,0) up to (0,100) and (100,100) down to (100,0): symmetric about x = 50.
    const CPathCurve curved = Curve(false, {PathPoint{{0, 1}, {0, 0}, {0, 0}}, PathPoint{{1, 0}, {1, 1}, {1, 0}}});
    struct Case {
        const char* what;
        const CPathCurve* curve;
        float k;
        Vector<float> expected;
    };
    // For the cubic (0,0), (0,100), (100,100), (100,0), the parameter midpoint is 0.375 * (0,100)
    // + 0.375 * (100,100) + 0.125 * (100,0) = (50, 75). Because the curve is symmetric, this is
    // also the arc-length midpoint.
    const Case cases[] = {
        {"straight start", &straight, 0, {0, 0}},
        {"straight middle", &straight, 0.5f, {50, 50}},
        {"straight quarter", &straight, 0.25f, {25, 25}},
        {"straight end", &straight, 1, {100, 100}},
        {"past the end clamps", &straight, 1.7f, {100, 100}},
        {"before the start clamps", &straight, -0.3f, {0, 0}},
        {"curve middle", &curved, 0.5f, {50, 75}},
        {"curve end", &curved, 1, {100, 0}},
    };
    // Arc length comes from 16 chords per segment: positions agree to a tenth of a unit.
    for (const Case& c : cases) ExpectNear(c.curve->GetPosAtK(c.k), c.expected, 0.1f, c.what);

    Vector<float> offset;
    // The nearest point to (100, 0) on the diagonal is (50, 50), halfway along. The offset runs
    // from the query point to that point: (50,50) - (100,0) = (-50, 50).
    EXPECT_NEAR(straight.GetNearestK({100, 0}, offset), 0.5f, 0.001f);
    ExpectNear(offset, {-50, 50}, 0.01f, "offset to the nearest point");
}

TEST(PathCurve, FewerThanTwoPointsHaveNoSegment)
{
    const CPathCurve one = Curve(true, {On(0.5f, 0.5f)});
    EXPECT_EQ(one.GetSegmentCount(), 0);
    // With no segment, positions come back as (-1, -1) and the nearest k as 0.
    EXPECT_EQ(one.GetPosAtK(0.5f), Vector<float>(-1, -1));
    Vector<float> offset;
    EXPECT_EQ(one.GetNearestK({3, 3}, offset), 0.0f);
    CPathCurve outside;
    // This curve has no location set. A point at x 1.5 lies outside the 0..1 range, so it is
    // refused and never stored.
    EXPECT_FALSE(outside.AddPoint(On(1.5f, 0)));
    EXPECT_EQ(outside.GetPointCount(), 0);
}

TEST(PathCurve, ClosedPathRunsThereAndBack)
{
    const CPathCurve open = Curve(false, {On(0, 0), On(1, 1)});
    // Closing two points adds a return segment, so the length doubles. At k 0.75 the path is
    // halfway back, at (50, 50).
    const CPathCurve closed = Curve(true, {On(0, 0), On(1, 1)});
    EXPECT_EQ(closed.GetSegmentCount(), 2);
    EXPECT_NEAR(closed.GetLength(), 2 * open.GetLength(), 0.01f);
    ExpectNear(closed.GetPosAtK(0.75f), {50, 50}, 0.05f, "on the way back");
}

TEST(PathCurve, ReclosingNormalisesTheLocation)
{
    CPathCurve curve = Curve(true, {On(0, 0), On(1, 0), On(1, 1)});
    ASSERT_EQ(curve.GetSegmentCount(), 3);
    // The turn and the absolute position of the second point are recorded so they can be compared
    // after closing again.
    curve.GetLocationRef().Angle = 0.3f;
    const Vector<float> second = curve.ToAbs(curve.GetPointAt(1)->a);
    curve.SetClosed(false);
    EXPECT_EQ(curve.GetSegmentCount(), 2);
    curve.SetClosed(true);
    EXPECT_EQ(curve.GetSegmentCount(), 3);
    EXPECT_FLOAT_EQ(curve.GetLocation().Angle, 0);
    // The box of the turned triangle, centred on the position.
    const qz::misc::Poly<4>& poly = curve.GetLocation().Contour;
    ExpectNear(poly.Points[0] + poly.Points[2], {0, 0}, 0.01f, "polygon around the position");
    // The points themselves stay where they were drawn.
    ExpectNear(curve.ToAbs(curve.GetPointAt(1)->a), second, 0.05f, "second point");
}

TEST(PathCurve, RemovingAPointOfAClosedPathRebuildsTheClosingSegment)
{
    // Each of the three points is removed in turn. Two points must remain, joined there and back,
    // with segment 1 running from point 1 to point 0.
    for (int removed : {0, 1, 2}) {
        CPathCurve curve = Curve(true, {On(0, 0), On(1, 0), On(1, 1)});
        curve.RemovePoint(curve.GetPointAt(removed));
        ASSERT_EQ(curve.GetPointCount(), 2) << removed;
        ASSERT_EQ(curve.GetSegmentCount(), 2) << removed;
        // Every segment joins points that still exist, the last one closing the loop.
        for (const PathSegment& s : curve.Segments()) {
            EXPECT_GE(curve.GetPointIndex(s.start), 0) << removed;
            EXPECT_GE(curve.GetPointIndex(s.end), 0) << removed;
        }
        EXPECT_EQ(curve.GetSegmentAt(1)->start, curve.GetPointAt(1));
        EXPECT_EQ(curve.GetSegmentAt(1)->end, curve.GetPointAt(0));
        EXPECT_GT(curve.GetLength(), 0);
    }
    CPathCurve open = Curve(false, {On(0, 0), On(1, 0), On(1, 1)});
    // Removing the last point of an open three-point path leaves a single segment.
    open.RemovePoint(open.GetPointAt(2));
    EXPECT_EQ(open.GetSegmentCount(), 1);
    open.Clear();
    EXPECT_EQ(open.GetPointCount(), 0);
}

TEST(PathCurve, InsertingAPointKeepsTheShape)
{
    CPathCurve curve = Curve(false, {On(0, 0), On(1, 1)});
    // Splitting at k 0.5 puts the new anchor at (50, 50) as index 1. The length stays 141.42 and k
    // 0.25 still lands on (25, 25).
    PathPoint* added = curve.InsertPointAt(0.5f);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(curve.GetPointIndex(added), 1);
    EXPECT_EQ(curve.GetSegmentCount(), 2);
    ExpectNear(curve.ToAbs(added->a), {50, 50}, 0.05f, "new anchor");
    EXPECT_NEAR(curve.GetLength(), 141.42f, 0.05f);
    ExpectNear(curve.GetPosAtK(0.25f), {25, 25}, 0.05f, "first half");
}

TEST(PathObject, ContainsPointsWithinThreeUnits)
{
    CPathObject path;
    path.GetCurve().SetLocation(Location({0, 0}, qz::misc::Poly4FromRect(Rect<float>(0, 0, 100, 100)), 0));
    path.SetClosed(false);
    path.GetCurve().AddPoint(On(0, 0));
    path.GetCurve().AddPoint(On(1, 0));
    // The line runs along y = 0. A distance of exactly 3 counts as contained; 3.01 does not.
    EXPECT_TRUE(path.IsContains({50, 3}));
    EXPECT_FALSE(path.IsContains({50, 3.01f}));
    std::unique_ptr<CClipObject> copy(path.Clone());
    auto* clone = static_cast<CPathObject*>(copy.get());
    EXPECT_EQ(clone->GetCurve().GetSegmentCount(), 1);
    // The clone's segment starts at a different point object, so its points are copies and not
    // shared with the original.
    EXPECT_NE(clone->GetCurve().GetSegmentAt(0)->start, path.GetCurve().GetSegmentAt(0)->start);
    EXPECT_TRUE(clone->IsContains({50, 3}));
    EXPECT_STREQ(clone->GetType(), "path");
}

} // namespace
