/*
 * Checks CArea, a polygon of CAreaPoint corners. The tests cover point containment by crossing
 * count, with the corner and horizontal-edge rules in the cases below, and the nearest corner or
 * edge to a point. They also cover projecting a point onto the border, intersecting a segment with
 * the border, the centroid, inserting and removing corners, and clones that share no corner. The
 * Area helper builds each polygon by inserting corners in the order given.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "qe/area.h"

namespace {

using namespace qe;
using qz::misc::Vector;

boost::intrusive_ptr<CArea> Area(std::initializer_list<Vector<float>> corners)
{
    boost::intrusive_ptr<CArea> area(new CArea);
    CAreaPoint* after = nullptr;
    for (const auto& c : corners) {
        CAreaPointPtr p(new CAreaPoint(c));
        // The first corner goes in with no anchor, and each later one goes in after the one before
        // it, so the list keeps the order given.
        area->InsertPoint(p, after);
        after = p.get();
    }
    return area;
}

TEST(Area, ContainsFollowsTheCrossingCountAndItsCornerRules)
{
    struct Case {
        boost::intrusive_ptr<CArea> area;
        Vector<float> point;
        bool inside;
        const char* what;
    };
    auto square = Area({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // A spike: the corner (5, 5) points up to the test line through y = 5 from below.
    auto spike = Area({{0, 0}, {10, 0}, {10, 10}, {7, 10}, {5, 5}, {3, 10}, {0, 10}});
    // Points on vertical edges count as inside; points on horizontal edges, and corners joining a
    // horizontal edge, count as outside.
    const Case cases[] = {
        {Area({}), {0, 0}, false, "no corners"},
        {Area({{0, 0}}), {0, 0}, false, "one corner"},
        {Area({{0, 0}, {10, 10}}), {5, 5}, false, "two corners"},
        {Area({{0, 0}, {10, 0}, {0, 10}}), {2, 2}, true, "inside a triangle"},
        {Area({{0, 0}, {10, 0}, {0, 10}}), {8, 8}, false, "outside a triangle"},
        {square, {5, 5}, true, "inside a square"},
        {square, {10, 5}, true, "on a vertical edge"},
        {square, {5, 0}, false, "on a horizontal edge"},
        {square, {0, 0}, false, "on a corner joining a horizontal edge"},
        {spike, {5, 5}, true, "at the spike's tip: on the border"},
        {spike, {2, 5}, true, "left of the spike's tip, the spike counts no crossing"},
        {spike, {8, 5}, true, "right of the spike's tip"},
        {Area({{0, 0}, {10, 5}, {0, 10}}), {5, 5}, true, "corner (10, 5) on the line, neighbours on both sides"},
        {Area({{0, 0}, {10, 5}, {0, 10}}), {12, 5}, false, "right of the corner on the line"},
        {Area({{-20000, 0}, {20000, 0}, {20000, 10}, {-20000, 10}}), {0, 5}, false, "crossings beyond 10000 units are not counted"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.area->IsContains(c.point), c.inside) << c.what;
}

TEST(Area, NearestPointPrefersCornersThenTheFirstEdge)
{
    auto square = Area({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    const auto& pts = square->GetPointList();
    // (4, 3) is exactly 5 from the corner (0, 0), since 4² + 3² = 25. first is false for a corner
    // and true for an edge.
    auto near = square->GetNearestPoint(Vector<float>(4, 3));
    EXPECT_FALSE(near.first);
    EXPECT_EQ(near.second, pts[0].get()) << "a corner 5 away wins over the edges it joins";
    // (5, 50) is 5 from the edge x = 0, which joins the last corner (0, 100) back to the first.
    near = square->GetNearestPoint(Vector<float>(5, 50));
    EXPECT_TRUE(near.first);
    EXPECT_EQ(near.second, pts[3].get()) << "the closing edge starts at the last corner";
    // The centre is 50 from every edge and farther from every corner, so nothing is returned.
    near = square->GetNearestPoint(Vector<float>(50, 50));
    EXPECT_EQ(near, (std::pair<bool, CAreaPoint*>(false, nullptr)));
    // Only corners count here: (50, 1) is 1 from an edge yet not near, while (99, 99) is near the
    // corner (100, 100).
    EXPECT_FALSE(square->PointIsNearToContour(Vector<float>(50, 1))) << "edges do not count";
    EXPECT_TRUE(square->PointIsNearToContour(Vector<float>(99, 99)));
}

TEST(Area, NearestBorderPointAndIntersection)
{
    auto square = Area({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    Vector<float> out(-1, -1);
    // On an empty area the call fails and leaves out unchanged.
    EXPECT_FALSE(Area({})->GetNearestPointOnBorder(Vector<float>(5, 5), out));
    EXPECT_EQ(out, Vector<float>(-1, -1));
    ASSERT_TRUE(square->GetNearestPointOnBorder(Vector<float>(-3, -3), out));
    EXPECT_EQ(out, Vector<float>(0, 0)) << "the corner itself";
    ASSERT_TRUE(square->GetNearestPointOnBorder(Vector<float>(50.7f, -4), out));
    // The foot (50.7, 0) truncates to (50, 0), which lies on the edge (outside); (47, 3) is the first
    // neighbour inside.
    EXPECT_EQ(out, Vector<float>(47, 3));
    ASSERT_TRUE(square->GetNearestPointOnBorder(Vector<float>(104, 50.5f), out));
    EXPECT_EQ(out, Vector<float>(100, 50)) << "on a vertical edge the truncated foot is inside";

    // The segment crosses the border at (0, 50) and (100, 50); the crossing closer to (90, 50) is
    // returned.
    ASSERT_TRUE(square->GetNearestIntersect(Vector<float>(-50, 50), Vector<float>(150, 50), Vector<float>(90, 50), out));
    EXPECT_EQ(out, Vector<float>(100, 50));
    // The segment lies wholly inside the square and crosses no edge.
    EXPECT_FALSE(square->GetNearestIntersect(Vector<float>(10, 10), Vector<float>(20, 20), Vector<float>(0, 0), out));
}

TEST(Area, CentroidInsertRemoveAndIndependentClones)
{
    auto square = Area({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // The square's centroid is (5, 5); an area without corners gives (0, 0).
    EXPECT_EQ(square->GetPos(), Vector<float>(5, 5));
    EXPECT_EQ(Area({})->GetPos(), Vector<float>(0, 0));

    auto other = Area({{1, 1}});
    CAreaPointPtr extra(new CAreaPoint(Vector<float>(7, 7)));
    square->InsertPoint(extra, other->GetPointList()[0].get());
    EXPECT_EQ(square->GetPointList().front(), extra) << "a foreign anchor puts the corner first";
    square->RemovePoint(extra.get());
    // Removing a corner that is not in the list changes nothing, so four corners remain.
    square->RemovePoint(other->GetPointList()[0].get());
    EXPECT_EQ(square->EnumPoints(), 4u);

    boost::intrusive_ptr<CBaseSceneObject> clone(square->Clone());
    auto& copy = static_cast<CArea&>(*clone);
    ASSERT_EQ(copy.EnumPoints(), 4u);
    // The clone holds new corner objects, so moving one of them leaves the original square as it
    // was.
    EXPECT_NE(copy.GetPointList()[0], square->GetPointList()[0]);
    copy.GetPointList()[0]->SetPos(Vector<float>(-10, -10));
    EXPECT_EQ(square->GetPointList()[0]->GetPos(), Vector<float>(0, 0));
}

} // namespace
