/*
 * Tests CRenderState through a fixture whose state has an 800x600 target. It covers the push and
 * pop stacks for colour, blend mode, shader, matrix and clip region, the limits on those stacks,
 * and clipping of triangle and line lists against one or more convex regions. The helpers build
 * rectangles, a diamond and a textured two-triangle quad. TriangleArea lets a clip result be
 * judged by the area it covers rather than by vertex order. ClipConvex is also tested directly on
 * ClipPolygon values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "device_test_helpers.h"
#include "graphics/render_state.h"

using qz::graphics::BlendAdditive;
using qz::graphics::BlendNormal;
using qz::graphics::Color;
using qz::graphics::CPixelShader;
using qz::graphics::CRenderState;
using qz::graphics::Vertex;
using qz::misc::FloatMatrix;
using qz::misc::Poly;
using qz::misc::Vector;

namespace {

// Takes two opposite corners, not a width and height. The points run top-left, top-right,
// bottom-right, bottom-left in y-down coordinates.
Poly<4> RectPoly(float x0, float y0, float x1, float y1)
{
    Poly<4> p;
    p.Points[0] = {x0, y0};
    p.Points[1] = {x1, y0};
    p.Points[2] = {x1, y1};
    p.Points[3] = {x0, y1};
    return p;
}

// A diamond of radius 100 around (200, 200).
Poly<4> DiamondPoly()
{
    Poly<4> p;
    p.Points[0] = {200, 100};
    p.Points[1] = {300, 200};
    p.Points[2] = {200, 300};
    p.Points[3] = {100, 200};
    return p;
}

// Two triangles of a quad with texture coordinates 0..1.
std::vector<Vertex> QuadVertices(float x0, float y0, float x1, float y1)
{
    // Every vertex gets the same diffuse colour, so a test can check that clipping copies it
    // unchanged onto new vertices.
    auto V = [](float x, float y, float u, float v) {
        Vertex r;
        r.x = x;
        r.y = y;
        r.u = u;
        r.v = v;
        r.diffuse = 0xFF112233u;
        return r;
    };
    // Two triangles share the (x0,y1)-(x1,y0) diagonal. Since u and v run 0..1 across the quad, a
    // clipped vertex's texture coordinates should equal its position divided by the quad's size.
    std::vector<Vertex> q = {V(x0, y0, 0, 0), V(x1, y0, 1, 0), V(x0, y1, 0, 1),
                             V(x0, y1, 0, 1), V(x1, y0, 1, 0), V(x1, y1, 1, 1)};
    // The extra zeroed slots give Clip room to write more vertices than it was given; count, not
    // the vector's size, says how many are in use.
    q.resize(CRenderState::ClipOutputVertices);
    return q;
}

// Applies the cross-product area formula to each consecutive triple, halved and made positive. One
// or two trailing vertices are ignored, so a line list or an empty result gives 0.
float TriangleArea(const std::vector<Vertex>& v, uint32_t count)
{
    float area = 0;
    for (uint32_t i = 0; i + 2 < count; i += 3)
        area += std::fabs((v[i + 1].x - v[i].x) * (v[i + 2].y - v[i].y) - (v[i + 2].x - v[i].x) * (v[i + 1].y - v[i].y)) / 2;
    return area;
}

struct RenderStateTest : ::testing::Test {
    RenderStateTest() { state.SetTargetSize(800, 600); }
    CRenderState state;
};

TEST_F(RenderStateTest, StacksPushPopAndApply)
{
    EXPECT_EQ(state.GetColor().ToARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(state.GetBlendMode(), BlendNormal);
    EXPECT_EQ(state.GetShader(), nullptr);
    EXPECT_EQ(state.GetClipRegion(), nullptr);

    // Stands only as a non-null pointer value to compare with what GetShader returns.
    auto* shader = reinterpret_cast<CPixelShader*>(0x1000);
    state.PushState();
    state.SetColor(Color(0x80102030u));
    state.SetBlendMode(BlendAdditive);
    state.SetShader(shader);
    state.ApplyMatrix(qz::misc::MatrixTranslation(10, 0));
    state.ApplyMatrix(qz::misc::MatrixScale(2, 2)); // acts before the translation
    state.SetClipPoly(RectPoly(0, 0, 100, 100));
    EXPECT_EQ(state.GetShader(), shader);

    std::vector<Vertex> v(2);
    v[0].x = 1;
    v[1].x = 3;
    uint32_t count = 2;
    // The matrix maps x = 1 to 1*2+10 = 12 and x = 3 to 3*2+10 = 16. The expectations then take
    // 0.5 off each result.
    state.TransformAndClip(v.data(), count, true, true);
    EXPECT_FLOAT_EQ(v[0].x, 12 - 0.5f);
    EXPECT_FLOAT_EQ(v[1].x, 16 - 0.5f);

    // One PopState undoes everything set since the matching PushState, the matrix and clip region
    // included.
    state.PopState();
    EXPECT_EQ(state.GetColor().ToARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(state.GetBlendMode(), BlendNormal);
    EXPECT_EQ(state.GetShader(), nullptr);
    EXPECT_EQ(state.GetMatrix(), qz::misc::MatrixIdentity());
    EXPECT_EQ(state.GetClipRegion(), nullptr);

    // PushColor and PopColor save and restore the colour alone.
    state.PushColor();
    state.SetColor(Color(1, 2, 3));
    state.PopColor();
    EXPECT_EQ(state.GetColor().ToARGB(), 0xFFFFFFFFu);
    state.SetColor(Color(1, 2, 3));
    // Reset returns the colour to opaque white without any matching pop.
    state.Reset();
    EXPECT_EQ(state.GetColor().ToARGB(), 0xFFFFFFFFu);
}

TEST_F(RenderStateTest, StackBoundsAreGuardedAndPopsStayBalanced)
{
    qz::testing::LogCapture log;
    // The pushes for i = 0..30 are kept and those for i = 31..39 are refused. SetColor still
    // writes to the top entry, so the colour ends at 39.
    for (int i = 0; i < 40; ++i) {
        state.PushState();
        state.SetColor(Color(uint32_t(0xFF000000u + i)));
    }
    EXPECT_TRUE(log.Contains("[renderer][3]: state stack push refused"));
    EXPECT_EQ(state.GetColor().ToARGB(), 0xFF000000u + 39);
    // Each pop that matches a refused push is counted off without removing an entry, so the colour
    // stays 39 until the tenth pop.
    for (int i = 0; i < 9; ++i)
        state.PopState(); // the refused pushes
    EXPECT_EQ(state.GetColor().ToARGB(), 0xFF000000u + 39);
    // This pop removes the entry pushed at i = 30, uncovering the one pushed at i = 29.
    state.PopState();
    EXPECT_EQ(state.GetColor().ToARGB(), 0xFF000000u + 29);
    // Thirty real entries remain above the base and the other ten pops are refused. The refusal is
    // logged by the matrix stack, so PopState pops that stack too.
    for (int i = 0; i < 40; ++i)
        state.PopState();
    EXPECT_TRUE(log.Contains("[renderer][3]: matrix stack pop refused"));
    EXPECT_EQ(state.GetColor().ToARGB(), 0xFFFFFFFFu); // the base entry is kept, and still readable
    // PushMatrix on its own is bounded as well, and 33 pushes from the base go past its limit.
    for (int i = 0; i < 33; ++i)
        state.PushMatrix();
    EXPECT_TRUE(log.Contains("[renderer][3]: matrix stack push refused"));
}

// Region 100..300 x 100..200 against the quad 0..200 x 0..150 leaves 100..200 x 100..150, an area
// of 100*50 = 5000. New vertices get u and v in proportion to their position and keep the diffuse
// colour.
TEST_F(RenderStateTest, RectangleRegionCutsAQuadAndItsTextureCoordinates)
{
    state.SetClipPoly(RectPoly(100, 100, 300, 200));
    auto v = QuadVertices(0, 0, 200, 150);
    uint32_t count = 6;
    state.Clip(v.data(), count);
    ASSERT_GT(count, 0u);
    EXPECT_NEAR(TriangleArea(v, count), 100 * 50, 0.5f);
    for (uint32_t i = 0; i < count; ++i) {
        EXPECT_GE(v[i].x, 100 - 0.01f);
        EXPECT_LE(v[i].x, 200 + 0.01f);
        EXPECT_GE(v[i].y, 100 - 0.01f);
        EXPECT_LE(v[i].y, 150 + 0.01f);
        EXPECT_NEAR(v[i].u, v[i].x / 200, 0.001f);
        EXPECT_NEAR(v[i].v, v[i].y / 150, 0.001f);
        EXPECT_EQ(v[i].diffuse, 0xFF112233u);
    }
}

TEST_F(RenderStateTest, RegionCasesTable)
{
    struct Case {
        const char* name;
        std::vector<Poly<4>> regions;
        float x0, y0, x1, y1;
        float area; // of what stays, -1: unchanged vertices
    } cases[] = {
        {"no region", {}, -50, -50, 900, 700, -1},
        {"inside", {RectPoly(100, 100, 300, 200)}, 120, 120, 140, 140, -1},
        {"left of it", {RectPoly(100, 100, 300, 200)}, 0, 120, 90, 140, 0},
        {"disjoint regions", {RectPoly(0, 0, 50, 50), RectPoly(100, 100, 200, 200)}, 0, 0, 300, 300, 0},
        {"same rectangle twice", {RectPoly(100, 100, 300, 200), RectPoly(100.2f, 100.2f, 300.2f, 200.2f)},
         0, 0, 400, 400, 200 * 100},
        {"nested", {RectPoly(0, 0, 200, 200), RectPoly(100, 50, 300, 150)}, 0, 0, 400, 400, 100 * 100},
        {"flat region", {RectPoly(100, 100, 300, 100.2f)}, 0, 0, 400, 400, 0},
    };
    // Each SetClipPoly narrows the region already set. So "nested" leaves 100..200 x 50..150 =
    // 10000 and disjoint regions leave nothing. A second rectangle 0.2 off the first must keep the
    // full 200x100, and a region only 0.2 high must clip everything away.
    for (const auto& c : cases) {
        state.Reset();
        for (const auto& r : c.regions)
            state.SetClipPoly(r);
        auto v = QuadVertices(c.x0, c.y0, c.x1, c.y1);
        auto before = v;
        uint32_t count = 6;
        state.Clip(v.data(), count);
        // An area of -1 means the quad must come back as the same 6 vertices, which holds even
        // with no region while the quad reaches past the 800x600 target.
        if (c.area < 0) {
            EXPECT_EQ(count, 6u) << c.name;
            for (uint32_t i = 0; i < count; ++i)
                EXPECT_EQ(v[i].x, before[i].x) << c.name;
        } else {
            EXPECT_NEAR(TriangleArea(v, count), c.area, 1.0f) << c.name;
        }
    }
}

TEST_F(RenderStateTest, RotatedRegionCutsATriangleIntoAFan)
{
    // A triangle over the diamond's middle is cut at its corners.
    state.SetClipPoly(DiamondPoly());
    std::vector<Vertex> v(CRenderState::ClipOutputVertices);
    v[0].x = 120; v[0].y = 120;
    v[1].x = 290; v[1].y = 150;
    v[2].x = 180; v[2].y = 290;
    uint32_t count = 3;
    state.Clip(v.data(), count);
    // The triangle's three corners all lie outside the diamond, so the result is a fan made only
    // of whole triangles, at least three of them.
    EXPECT_EQ(count % 3, 0u);
    EXPECT_GE(count, 9u);
    EXPECT_LE(count, 15u); // at most 7 corners: 5 triangles
    // Each output point must lie inside the diamond, |dx| + |dy| <= 100 around (200,200), allowing
    // 0.5 of slack.
    for (uint32_t i = 0; i < count; ++i)
        EXPECT_LE(std::fabs(v[i].x - 200) + std::fabs(v[i].y - 200), 100.5f);
}

// A horizontal line through the diamond's centre keeps only x = 100..300, where y = 200 meets the
// diamond's left and right corners.
TEST_F(RenderStateTest, LineAcrossARegionIsShortened)
{
    state.SetClipPoly(DiamondPoly());
    std::vector<Vertex> v(CRenderState::ClipOutputVertices);
    v[0].x = 0; v[0].y = 200;
    v[1].x = 400; v[1].y = 200;
    uint32_t count = 2;
    state.Clip(v.data(), count);
    ASSERT_GE(count, 2u);
    float minX = 1e9f, maxX = -1e9f;
    for (uint32_t i = 0; i < count; ++i) {
        minX = std::min(minX, v[i].x);
        maxX = std::max(maxX, v[i].x);
        EXPECT_NEAR(v[i].y, 200, 0.01f);
    }
    EXPECT_NEAR(minX, 100, 0.1f);
    EXPECT_NEAR(maxX, 300, 0.1f);
}

TEST_F(RenderStateTest, ManyCornersClipInParts)
{
    qz::testing::LogCapture log;
    // Nested rotated squares leave a region of many corners.
    state.SetClipPoly(RectPoly(100, 100, 300, 300));
    // Each square is set under a pushed rotation about the centre, so the region is cut through
    // the current matrix. Popping afterwards leaves the matrix as it was while the narrowed region
    // stays.
    for (float a : {0.3f, 0.6f, 0.9f, 1.2f}) {
        FloatMatrix m = qz::misc::MatrixRotation(a, 200, 200);
        state.PushMatrix();
        state.ApplyMatrix(m);
        state.SetClipPoly(RectPoly(100, 100, 300, 300));
        state.PopMatrix();
    }
    ASSERT_NE(state.GetClipRegion(), nullptr);
    EXPECT_LE(state.GetClipRegion()->Count(), 12);
    EXPECT_GE(state.GetClipRegion()->Count(), 8);

    // A fan of 12 thin triangles around the centre: each is cut into several.
    std::vector<Vertex> fan(CRenderState::ClipOutputVertices);
    uint32_t count = 0;
    for (int i = 0; i < 12; ++i) {
        // 0.5236 is about pi/6, so the 12 triangles go once around the centre. A radius of 400
        // reaches past every corner of the region.
        float a0 = float(i) * 0.5236f, a1 = float(i + 1) * 0.5236f;
        fan[count].x = 200; fan[count++].y = 200;
        fan[count].x = 200 + 400 * std::cos(a0); fan[count++].y = 200 + 400 * std::sin(a0);
        fan[count].x = 200 + 400 * std::cos(a1); fan[count++].y = 200 + 400 * std::sin(a1);
    }
    auto input = fan;
    uint32_t total = 0;
    float area = 0;
    std::vector<Vertex> all;
    uint32_t n = count;
    // The callback receives each full part as Clip fills the given capacity, always whole
    // triangles. What is left at the end stays in fan with n as its count, so both are gathered
    // for the total.
    state.Clip(fan.data(), n, CRenderState::ClipOutputVertices, [&](const Vertex* part, uint32_t k) {
        EXPECT_EQ(k % 3, 0u);
        all.insert(all.end(), part, part + k);
        total += k;
    });
    all.insert(all.end(), fan.begin(), fan.begin() + n);
    total += n;
    EXPECT_GT(total, CRenderState::ClipOutputVertices); // more than one array's worth, none lost
    area = TriangleArea(all, total);
    // The region lies inside the 200x200 square, which bounds the area from above; 0.75 of it is a
    // loose lower bound after the rotated cuts.
    EXPECT_GT(area, 200 * 200 * 0.75f);
    EXPECT_LT(area, 200 * 200 * 1.0f + 1);

    // Without a place for the parts the surplus is dropped, and said so.
    n = count;
    // Clips from input, the untouched copy, since the first Clip wrote over fan.
    state.Clip(input.data(), n);
    EXPECT_LE(n, CRenderState::ClipOutputVertices);
    EXPECT_TRUE(log.Contains("clipped primitives above 64 vertices dropped"));
}

TEST(ClipConvex, PolygonTable)
{
    using P = CRenderState::ClipPolygon;
    auto make = [](std::vector<Vector<float>> points) {
        P p;
        for (auto& q : points)
            p.Add(q);
        return p;
    };
    // Applies the cross-product formula around the closed outline; taking the absolute value makes
    // either winding positive.
    auto area = [](const P& p) {
        float a = 0;
        for (int i = 0; i < p.Count(); ++i) {
            const auto& u = p.Points[i];
            const auto& w = p.Points[(i + 1) % p.Count()];
            a += u.x * w.y - w.x * u.y;
        }
        return std::fabs(a) / 2;
    };
    P square = make({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    P squareReversed = make({{0, 10}, {10, 10}, {10, 0}, {0, 0}});
    struct Case {
        const char* name;
        P region, subject;
        float area;
    } cases[] = {
        {"inside", square, make({{2, 2}, {8, 2}, {5, 8}}), 18},
        {"outside", square, make({{20, 20}, {30, 20}, {25, 30}}), 0},
        {"overlapping", square, make({{5, 5}, {15, 5}, {15, 15}, {5, 15}}), 25},
        {"other winding", squareReversed, make({{5, 5}, {15, 5}, {15, 15}, {5, 15}}), 25},
        {"concave subject", square, make({{-5, -5}, {15, -5}, {2, 2}, {-5, 15}}), 80.0f / 7},
        {"touching an edge", square, make({{10, 0}, {20, 0}, {20, 10}, {10, 10}}), 0},
        {"degenerate subject", square, make({{2, 2}, {8, 8}, {5, 5}}), 0},
        {"collinear region start", make({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}),
         make({{5, 5}, {15, 5}, {15, 15}, {5, 15}}), -1},
    };
    for (const auto& c : cases) {
        P out;
        CRenderState::ClipConvex(c.region, c.subject, out);
        // The output must stay within the polygon's fixed point capacity, whatever the case.
        EXPECT_LE(out.Count(), P::Capacity) << c.name;
        if (c.area >= 0) {
            // Fewer than three points count as area 0, so an empty or degenerate result passes the
            // zero cases.
            EXPECT_NEAR(out.Count() >= 3 ? area(out) : 0, c.area, 0.01f) << c.name;
        }
        for (int i = 0; i < out.Count(); ++i) // never outside the region's box
            EXPECT_TRUE(out.Points[i].x >= -0.2f && out.Points[i].x <= 10.2f && out.Points[i].y >= -0.2f &&
                        out.Points[i].y <= 10.2f)
                << c.name;
    }
}

} // namespace
