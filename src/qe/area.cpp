/*
 * Geometry of a polygonal click region built from shared corner objects, read in list order, with
 * the last edge joining back to the first. The containment test draws a long horizontal line
 * through the point and counts edge crossings on each side of it. The border and intersection
 * queries walk the same edges and keep the candidate with the smallest distance. Editing goes
 * through the child-list helpers. Saving and loading write and rebuild the corner list after the
 * common scene-object attributes.
 */
#include "qe/area.h"

#include <cmath>

#include "core/settings_group.h"
#include "graphics/renderer.h"
#include "misc/geometry.h"
#include "misc/xml_writer.h"
#include "qe/child_list.h"

namespace qe {

using qz::misc::CalculateFloatVectorModule;
using qz::misc::Vector;

namespace {
// Radius within which a corner or an edge counts as picked; PointIsNearToContour and
// GetNearestPoint both use it.
constexpr float kPickDistance = 6.0f;

// Whether the foot of a perpendicular lies on the edge from a to b; GetNearestPointOnBorder
// rejects feet beyond either end.
bool StrictlyInside(const Vector<float>& f, const Vector<float>& a, const Vector<float>& b)
{
    return qz::misc::IsPointOnSegment(f, a, b);
}
} // namespace

Vector<float> CArea::GetPos() const
{
    if (m_Points.empty()) return {};
    Vector<float> sum;
    for (const auto& p : m_Points) sum += p->GetPos();
    // The summed corners divided by their count: corners at (0,0), (4,0) and (2,6) give (2,2).
    return sum / int(m_Points.size());
}

void CArea::Draw(qz::graphics::CRenderer* renderer) const
{
    if (m_Points.empty()) return;
    renderer->PushState();
    qz::graphics::Color yellow(255, 255, 255, 0), white(255, 255, 255, 255);
    for (size_t i = 0; i < m_Points.size(); ++i) {
        Vector<float> c = m_Points[i]->GetPos(), n = m_Points[(i + 1) % m_Points.size()]->GetPos();
        renderer->RenderLine(c, n, yellow);
        // A 6 by 6 square, starting 3 units up and left of the corner, marks each corner as a
        // handle.
        renderer->RenderFilledPoly4(qz::misc::Poly4FromRect(qz::misc::Rect<float>(c.x - 3, c.y - 3, 6.0f, 6.0f)), white);
    }
    renderer->PopState();
}

bool CArea::IsContains(const Vector<float>& pos) const
{
    size_t count = m_Points.size();
    // Fewer than three corners enclose nothing.
    if (count < 3) return false;
    // The test line runs 10000 units to the left and right of the point, at its height; crossings
    // beyond that reach are not seen.
    Vector<float> start(pos.x - 10000, pos.y), end(pos.x + 10000, pos.y);
    int left = 0, right = 0;
    for (size_t i = 0; i < count; ++i) {
        Vector<float> c = m_Points[i]->GetPos();
        Vector<float> n = m_Points[(i + 1) % count]->GetPos();
        Vector<float> p = m_Points[(i + count - 1) % count]->GetPos();
        // Edges that lie along the test line add no crossing.
        if (c.y == pos.y && n.y == pos.y) continue;
        Vector<float> crossing;
        bool hit = qz::misc::GetSegmentsIntersect(start, end, c, n, crossing);
        bool counted;
        // Example: with the point's y at 10, a corner at y 10 between neighbours at 5 and 15 gives
        // (-5)(5) < 0 and counts once; neighbours at 5 and 8 give a positive product, a touch, and
        // count nothing.
        if (c.y == pos.y) {
            // A corner on the line is judged once, as the start of its edge.
            counted = (p.y - pos.y) * (n.y - pos.y) < 0;
        } else if (n.y == pos.y) {
            // A corner on the line that ends an edge is skipped here, because the next edge judges
            // it as its start.
            counted = false;
        } else {
            counted = hit;
        }
        if (!counted) continue;
        // A crossing at exactly the point's x puts the point on the border, which counts as
        // inside.
        if (crossing.x == pos.x) return true;
        if (crossing.x < pos.x) ++left;
        else ++right;
    }
    // Inside only when both sides have an odd count: a point in a square has one crossing to its
    // left and one to its right.
    return (left % 2 == 1) && (right % 2 == 1);
}

bool CArea::PointIsNearToContour(const Vector<float>& pos) const
{
    // Only the corners are tested, not the edges between them.
    for (const auto& p : m_Points)
        if (CalculateFloatVectorModule(pos - p->GetPos()) < kPickDistance) return true;
    return false;
}

bool CArea::GetNearestPointOnBorder(const Vector<float>& pos, Vector<float>& out) const
{
    // -1 marks that no distance has been kept yet.
    float best = -1.0f;
    bool found = false;
    size_t count = m_Points.size();
    for (size_t i = 0; i < count; ++i) {
        Vector<float> c = m_Points[i]->GetPos(), n = m_Points[(i + 1) % count]->GetPos();
        // Each corner competes first, so a point beyond the ends of every edge still gets its
        // nearest corner.
        float d = CalculateFloatVectorModule(pos - c);
        if (best < 0 || d < best) {
            best = d;
            out = c;
            found = true;
        }
        Vector<float> f = qz::misc::GetOrthogonalPos(c, n, pos);
        float e = CalculateFloatVectorModule(pos - f);
        if (!StrictlyInside(f, c, n) || !(best < 0 || e < best)) continue;
        // The truncated foot must test as inside. If it does not, the eight points 3 units around
        // it are tried, di outer and dj inner from -1, and the first inside one is kept with the
        // edge's distance. If none is inside, the earlier best stays.
        Vector<float> s(std::trunc(f.x), std::trunc(f.y));
        if (IsContains(s)) {
            out = s;
            best = e;
            found = true;
            continue;
        }
        bool placed = false;
        for (int di = -1; di <= 1 && !placed; ++di)
            for (int dj = -1; dj <= 1 && !placed; ++dj) {
                if (di == 0 && dj == 0) continue;
                Vector<float> t = s + Vector<float>(3.0f * di, 3.0f * dj);
                if (IsContains(t)) {
                    out = t;
                    best = e;
                    found = placed = true;
                }
            }
    }
    // False only when the area has no corners, since the first corner always sets a result.
    return found;
}

bool CArea::GetNearestIntersect(const Vector<float>& from, const Vector<float>& to, const Vector<float>& ref,
                                Vector<float>& out) const
{
    // Among all edges that the segment from-to crosses, keeps the crossing nearest to ref; false
    // when no edge is crossed.
    float best = -1.0f;
    bool found = false;
    size_t count = m_Points.size();
    for (size_t i = 0; i < count; ++i) {
        Vector<float> c = m_Points[i]->GetPos(), n = m_Points[(i + 1) % count]->GetPos();
        Vector<float> crossing;
        if (!qz::misc::GetSegmentsIntersect(from, to, c, n, crossing)) continue;
        float d = CalculateFloatVectorModule(crossing - ref);
        if (best < 0 || d < best) {
            out = crossing;
            best = d;
            found = true;
        }
    }
    return found;
}

std::pair<bool, CAreaPoint*> CArea::GetNearestPoint(const Vector<float>& pos) const
{
    CAreaPoint* candidate = nullptr;
    size_t count = m_Points.size();
    // A corner within reach returns at once, with false. Otherwise the first edge whose foot is
    // close enough becomes the candidate. The next pass returns that candidate with true, unless
    // the corner it reaches is itself within reach.
    for (size_t i = 0; i < count; ++i) {
        Vector<float> c = m_Points[i]->GetPos(), n = m_Points[(i + 1) % count]->GetPos();
        if (CalculateFloatVectorModule(pos - c) < kPickDistance) return {false, m_Points[i].get()};
        if (candidate) return {true, candidate};
        Vector<float> f = qz::misc::GetOrthogonalPos(c, n, pos);
        float length = CalculateFloatVectorModule(n - c);
        // The foot lies between the ends when it is closer than the edge length to both: on an
        // edge of length 10, a foot 12 from one end fails.
        if (CalculateFloatVectorModule(n - f) < length && CalculateFloatVectorModule(c - f) < length &&
            CalculateFloatVectorModule(pos - f) < kPickDistance)
            candidate = m_Points[i].get();
    }
    return {candidate != nullptr, candidate};
}

void CArea::InsertPoint(const CAreaPointPtr& point, CAreaPoint* after)
{
    InsertBehind(m_Points, point, after);
}

void CArea::RemovePoint(CAreaPoint* point)
{
    RemoveEvery(m_Points, point);
}

void CArea::Save(qz::misc::CXmlElement& element, bool stateOnly)
{
    // A state-only save stops after the common attributes; a full save adds one "point" element
    // with the offset of each corner.
    qz::misc::CXmlElement own(element, "area");
    CSceneObject::Save(own, stateOnly);
    if (stateOnly) return;
    for (const auto& p : m_Points) {
        qz::misc::CXmlElement point(own, "point");
        point.Attr("offset", p->GetPos());
    }
}

void CArea::Load(const qz::core::CSettingsGroup* node, bool stateOnly)
{
    if (!node) return;
    CSceneObject::Load(node, stateOnly);
    if (stateOnly) return;
    // The list is rebuilt from scratch, so loading twice does not double the corners.
    m_Points.clear();
    for (auto* child = node->GetChildRef("point", true); child; child = child->GetNextSiblingRef()) {
        // The walk starts at the first "point" child but continues over every sibling, so other
        // children are filtered out here.
        if (!(child->GetId() == "point")) continue;
        m_Points.push_back(new CAreaPoint(child->GetValue<Vector<float>>("offset")));
    }
    UpdatePosition();
}

CBaseSceneObject* CArea::Clone()
{
    auto* copy = new CArea(*this);
    // The copied list still points at the original corners; each one is replaced by a fresh copy,
    // so moving a corner of the clone leaves the original alone.
    for (auto& p : copy->m_Points) p = new CAreaPoint(*p);
    return copy;
}

} // namespace qe
