/*
 * Keeps a chain of Bezier path points in a local unit square that m_Location maps to absolute
 * coordinates. There is one segment per pair of neighbours, plus a closing segment from last to
 * first when closed. Each segment caches sampled chord points and running chord lengths, which
 * GetPosAtK, the nearest-point queries, Normalize and Draw use instead of the exact curve.
 * Segments hold pointers into m_Points, so every edit rebuilds or re-links the affected segments,
 * then calls SumLength and Normalize, which refits the square to the curve and rebuilds every
 * segment.
 */
#include "misc/anim/path_curve.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "graphics/renderer.h"
#include "misc/geometry.h"

namespace qz::misc::anim {

namespace {

float Distance(const Vector<float>& a, const Vector<float>& b)
{
    return CalculateFloatVectorModule(b - a);
}

// The position of an element of the list by its address, or -1.
template <class List>
int IndexOf(const List& list, const typename List::value_type* item)
{
    int i = 0;
    for (const auto& element : list) {
        if (&element == item) return i;
        ++i;
    }
    return -1;
}

// The element at a position of the list, or null.
template <class List>
auto ElementAt(List& list, int index) -> decltype(&*list.begin())
{
    // Returns null for negative or past-the-end positions; the walk is linear.
    if (index < 0 || index >= int(list.size())) return nullptr;
    return &*std::next(list.begin(), index);
}

} // namespace

CPathCurve::CPathCurve()
{
    // A unit rectangle at the origin with no rotation.
    m_Location.Set(Vector<float>(0, 0), Poly4FromRect(Rect<float>(0, 0, 1, 1)), 0);
}

CPathCurve::CPathCurve(const CPathCurve& other)
{
    *this = other;
}

CPathCurve& CPathCurve::operator=(const CPathCurve& other)
{
    if (this == &other) return *this;
    // Segments point into their own curve's points: the copy builds its own.
    m_Points.clear();
    m_Segments.clear();
    m_Closed = other.m_Closed;
    m_Length = other.m_Length;
    m_Location = other.m_Location;
    // m_Closed is already copied, so each AppendPoint also rebuilds the closing segment, and all
    // segments point at this curve's own points.
    for (const PathPoint& p : other.m_Points) AddPoint(p);
    return *this;
}

Vector<float> CPathCurve::BezierAbs(const PathSegment& seg, float u) const
{
    const Vector<float> a0 = ToAbs(seg.start->a), a1 = ToAbs(seg.end->a);
    // Uses the start point's p1 and the end point's p2 as the handles between the two anchors.
    return GetBezierPos(a0, a1, ToAbs(seg.start->p1), ToAbs(seg.end->p2), u);
}

void CPathCurve::BuildSegment(PathSegment& seg) const
{
    Vector<float> prev = ToAbs(seg.start->a);
    float length = 0;
    // Samples u = i/kChords for the interior points only. s holds them in local coordinates, and
    // c[i-1] holds the chord length from the start anchor to sample i.
    for (int i = 1; i < PathSegment::kChords; ++i) {
        const Vector<float> abs = BezierAbs(seg, float(i) / PathSegment::kChords);
        seg.s[i - 1] = ToLocal(abs);
        length += Distance(prev, abs);
        seg.c[i - 1] = length;
        prev = abs;
    }
    // The last chord, from the final sample to the end anchor, completes the segment length.
    seg.length = length + Distance(prev, ToAbs(seg.end->a));
}

PathSegment CPathCurve::MakeSegment(PathPoint* start, PathPoint* end) const
{
    PathSegment seg;
    seg.start = start;
    seg.end = end;
    BuildSegment(seg);
    return seg;
}

void CPathCurve::ChordPoints(const PathSegment& seg, Vector<float> (&out)[PathSegment::kChords + 1]) const
{
    out[0] = ToAbs(seg.start->a);
    // Both ends come from the anchors themselves, so the result has kChords chords.
    for (int i = 1; i < PathSegment::kChords; ++i) out[i] = ToAbs(seg.s[i - 1]);
    out[PathSegment::kChords] = ToAbs(seg.end->a);
}

void CPathCurve::SumLength()
{
    m_Length = 0;
    for (const PathSegment& seg : m_Segments) m_Length += seg.length;
}

Vector<float> CPathCurve::GetPosAtK(float k) const
{
    // (-1, -1) marks a curve without segments.
    if (m_Segments.empty()) return Vector<float>(-1, -1);
    const float d = std::clamp(k, 0.0f, 1.0f) * m_Length;
    float acc = 0;
    for (const PathSegment& seg : m_Segments) {
        // The last segment takes any remaining distance, so rounding past the total still lands on
        // the curve.
        if (d <= acc + seg.length || &seg == &m_Segments.back()) {
            const float e = d - acc;
            for (int i = 0; i < PathSegment::kChords; ++i) {
                const float ci = i == 0 ? 0 : seg.c[i - 1];
                const float cn = i == PathSegment::kChords - 1 ? seg.length : seg.c[i];
                if (e <= cn + 0.001f || i == PathSegment::kChords - 1) {
                    // Distance within chord i is interpolated linearly into a curve parameter: for
                    // chord 1 spanning 2.5 to 5 with e = 3.75, part is 0.5 and u = 1.5/kChords.
                    const float part = cn > ci ? (e - ci) / (cn - ci) : 0.0f;
                    const float u = std::clamp((part + float(i)) / PathSegment::kChords, 0.0f, 1.0f);
                    return BezierAbs(seg, u);
                }
            }
        }
        acc += seg.length;
    }
    return Vector<float>(-1, -1);
}

float CPathCurve::GetNearestK(const Vector<float>& point, Vector<float>& offset) const
{
    if (m_Segments.empty()) return 0;
    const Vector<float> start = ToAbs(m_Segments.front().start->a);
    // Starts from the first anchor at k = 0. The offset here points from the query to the curve,
    // the opposite of GetNearestPoint's.
    offset = start - point;
    float best = offset.ModSqr();
    float result = 0;
    float acc = 0;
    Vector<float> chord[PathSegment::kChords + 1];
    for (const PathSegment& seg : m_Segments) {
        ChordPoints(seg, chord);
        for (int i = 0; i < PathSegment::kChords; ++i) {
            const Vector<float> n = GetNearestPointOnSegment(chord[i], chord[i + 1], point);
            const float dist = (n - point).ModSqr();
            if (dist < best) {
                best = dist;
                offset = n - point;
                const float ci = i == 0 ? 0 : seg.c[i - 1];
                // k is the distance along the chords to the nearest point, divided by the total
                // length.
                result = m_Length > 0 ? (acc + ci + Distance(chord[i], n)) / m_Length : 0;
            }
        }
        acc += seg.length;
    }
    return result;
}

const PathSegment* CPathCurve::GetSegmentAtK(float k) const
{
    // k is not clamped: null comes back when k times the length exceeds the total, or when there
    // are no segments.
    const float d = k * m_Length;
    float acc = 0;
    for (const PathSegment& seg : m_Segments) {
        acc += seg.length;
        if (acc >= d) return &seg;
    }
    return nullptr;
}

const PathPoint* CPathCurve::GetNearestPoint(const Vector<float>& point, Vector<float>& offset) const
{
    if (m_Segments.empty()) {
        if (m_Points.empty()) return nullptr;
        offset = point - ToAbs(m_Points.front().a);
        return &m_Points.front();
    }
    const PathSegment* nearest = nullptr;
    float best = 0;
    Vector<float> chord[PathSegment::kChords + 1];
    for (const PathSegment& seg : m_Segments) {
        ChordPoints(seg, chord);
        for (int i = 0; i < PathSegment::kChords; ++i) {
            const float dist = (GetNearestPointOnSegment(chord[i], chord[i + 1], point) - point).ModSqr();
            if (!nearest || dist < best) {
                best = dist;
                nearest = &seg;
            }
        }
    }
    const Vector<float> a = ToAbs(nearest->start->a), b = ToAbs(nearest->end->a);
    // The nearest segment is found through its chords, then the closer of its two anchors is
    // returned.
    const PathPoint* pick = (point - a).ModSqr() < (point - b).ModSqr() ? nearest->start : nearest->end;
    offset = point - ToAbs(pick->a);
    return pick;
}

void CPathCurve::SetClosed(bool closed)
{
    // When opening, a closing segment is removed only if it ends at the first point.
    const bool hasClosing = m_Closed && m_Points.size() > 1 && !m_Segments.empty() &&
                            m_Segments.back().end == &m_Points.front();
    if (m_Closed && !closed && !m_Segments.empty()) {
        if (hasClosing) m_Segments.pop_back();
        m_Closed = closed;
        Normalize();
    } else if (!m_Closed && closed && m_Points.size() > 1) {
        m_Segments.push_back(MakeSegment(&m_Points.back(), &m_Points.front()));
        m_Closed = closed;
        Normalize();
    }
    // The flag is set even when no segment changes, such as closing a one-point curve, so the next
    // AppendPoint adds the closing segment.
    m_Closed = closed;
}

bool CPathCurve::AddPoint(const PathPoint& point)
{
    // Only the anchor is checked: it must lie in the unit square, and NaN coordinates fail every
    // comparison. Handles may lie anywhere.
    if (!(point.a.x >= 0 && point.a.x <= 1 && point.a.y >= 0 && point.a.y <= 1)) return false;
    AppendPoint(point);
    return true;
}

void CPathCurve::AppendPoint(const PathPoint& point)
{
    m_Points.push_back(point);
    if (m_Points.size() < 2) return;
    // On a closed chain the old closing segment goes first: closed A, B (AB, BA) plus C gives AB,
    // BC, CA.
    if (m_Closed && !m_Segments.empty() && m_Segments.back().end == &m_Points.front()) m_Segments.pop_back();
    m_Segments.push_back(MakeSegment(&*std::prev(m_Points.end(), 2), &m_Points.back()));
    if (m_Closed) m_Segments.push_back(MakeSegment(&m_Points.back(), &m_Points.front()));
    SumLength();
}

PathPoint* CPathCurve::AddPointAbs(const Vector<float>& anchor, const Vector<float>& p1, const Vector<float>& p2)
{
    // An edited point may lie outside the square: Normalize then widens the square around it.
    AppendPoint(PathPoint{ToLocal(p1), ToLocal(p2), ToLocal(anchor)});
    // Normalize rewrites point values in place, so this pointer stays valid.
    PathPoint* added = &m_Points.back();
    Normalize();
    return added;
}

PathPoint* CPathCurve::InsertPointAt(float k)
{
    if (m_Segments.empty()) return m_Points.empty() ? nullptr : &m_Points.front();
    const float d = k * m_Length;
    float acc = 0;
    auto it = m_Segments.begin();
    for (; it != m_Segments.end(); ++it) {
        // Same walk as GetPosAtK: the last segment takes any distance beyond the others.
        if (d <= acc + it->length || std::next(it) == m_Segments.end()) break;
        acc += it->length;
    }
    PathSegment& seg = *it;
    const float f = seg.length > 0 ? std::clamp((d - acc) / seg.length, 0.0f, 1.0f) : 0.0f;
    // The position is read before the handles shrink, so the new point lies on the old curve.
    const Vector<float> at = GetPosAtK(k);
    PathPoint* A = seg.start;
    PathPoint* B = seg.end;
    const Vector<float> aa = ToAbs(A->a), ba = ToAbs(B->a);
    // A's outgoing handle scales by f and B's incoming handle by 1 - f: at f = 0.25, A's handle
    // keeps a quarter of its length and B's keeps three quarters.
    A->p1 = ToLocal(aa + (ToAbs(A->p1) - aa) * f);
    B->p2 = ToLocal(ba + (ToAbs(B->p2) - ba) * (1 - f));
    const Vector<float> local = ToLocal(at);
    // The closing segment ends at the first point: its new point goes to the end of the chain.
    const bool closing = B == &m_Points.front();
    auto pos = m_Points.end();
    if (!closing)
        for (auto p = m_Points.begin(); p != m_Points.end(); ++p)
            if (&*p == B) pos = p;
    // The new point starts with both handles on its anchor; in list order it goes just before B.
    PathPoint* added = &*m_Points.insert(pos, PathPoint{local, local, local});
    const PathSegment first = MakeSegment(A, added), second = MakeSegment(added, B);
    // The split segment is replaced by first, then second, in chain order.
    auto next = m_Segments.erase(it);
    next = m_Segments.insert(next, second);
    m_Segments.insert(next, first);
    SumLength();
    Normalize();
    return added;
}

void CPathCurve::RemovePoint(PathPoint* point)
{
    auto it = std::find_if(m_Points.begin(), m_Points.end(), [point](const PathPoint& p) { return &p == point; });
    // Pointers not in this curve are ignored.
    if (it == m_Points.end()) return;
    m_Points.erase(it);
    // Neighbours join; on a closed path this also rebuilds the segment from the last point back
    // to the first, which referred to the removed point when it was an end of the chain.
    m_Segments.clear();
    for (auto p = m_Points.begin(); p != m_Points.end() && std::next(p) != m_Points.end(); ++p)
        m_Segments.push_back(MakeSegment(&*p, &*std::next(p)));
    if (m_Closed && m_Points.size() > 1) m_Segments.push_back(MakeSegment(&m_Points.back(), &m_Points.front()));
    SumLength();
    Normalize();
}

void CPathCurve::SetPoint(PathPoint* point, const PathPoint& value)
{
    // A point not in this curve leaves the curve unchanged.
    if (GetPointIndex(point) < 0) return;
    *point = value;
    for (PathSegment& seg : m_Segments)
        if (seg.start == point || seg.end == point) BuildSegment(seg);
    SumLength();
    Normalize();
}

void CPathCurve::Clear()
{
    // m_Closed and m_Location stay as they were.
    m_Segments.clear();
    m_Points.clear();
    m_Length = 0;
}

int CPathCurve::GetPointIndex(const PathPoint* point) const { return IndexOf(m_Points, point); }

PathPoint* CPathCurve::GetPointAt(int index) { return ElementAt(m_Points, index); }

int CPathCurve::GetSegmentIndex(const PathSegment* segment) const { return IndexOf(m_Segments, segment); }

const PathSegment* CPathCurve::GetSegmentAt(int index) const { return ElementAt(m_Segments, index); }

void CPathCurve::Normalize()
{
    if (m_Points.empty()) return;
    // The box covers the first anchor and every chord sample but not the handles, so handles can
    // end up outside 0..1.
    Vector<float> lo = ToAbs(m_Points.front().a), hi = lo;
    auto take = [&](const Vector<float>& p) {
        lo = Vector<float>(std::min(lo.x, p.x), std::min(lo.y, p.y));
        hi = Vector<float>(std::max(hi.x, p.x), std::max(hi.y, p.y));
    };
    Vector<float> chord[PathSegment::kChords + 1];
    for (const PathSegment& seg : m_Segments) {
        ChordPoints(seg, chord);
        for (const Vector<float>& p : chord) take(p);
    }
    const Vector<float> size = hi - lo;
    // A box thinner than 0.001 on either axis, such as a straight horizontal path, leaves the
    // points and location unchanged.
    if (size.x < 0.001f || size.y < 0.001f) return;
    auto rebase = [&](const Vector<float>& local) {
        // Each local value goes to absolute coordinates through the old location, then becomes a
        // fraction of the new box.
        const Vector<float> abs = ToAbs(local) - lo;
        return Vector<float>(abs.x / size.x, abs.y / size.y);
    };
    for (PathPoint& p : m_Points) {
        p.a = rebase(p.a);
        p.p1 = rebase(p.p1);
        p.p2 = rebase(p.p2);
    }
    const Vector<float> centre = lo + size * 0.5f;
    // The new location is centred on the box, with its contour relative to that centre and angle
    // 0.
    m_Location.Set(centre, Poly4FromRect(Rect<float>(lo.x, lo.y, size.x, size.y)) + -centre, 0);
    // Cached samples are local, so they are rebuilt against the new square.
    for (PathSegment& seg : m_Segments) BuildSegment(seg);
    SumLength();
}

void CPathCurve::Draw(graphics::CRenderer& renderer, const graphics::Color& color) const
{
    Vector<float> chord[PathSegment::kChords + 1];
    for (const PathSegment& seg : m_Segments) {
        ChordPoints(seg, chord);
        for (int i = 0; i < PathSegment::kChords; ++i) renderer.RenderLine(chord[i], chord[i + 1], color);
    }
    for (const PathPoint& p : m_Points) {
        const Vector<float> a = ToAbs(p.a);
        // Anchors are marked by 4×4 squares centred on them.
        renderer.RenderRect(Rect<float>(a.x - 2, a.y - 2, 4, 4), color);
    }
}

} // namespace qz::misc::anim
