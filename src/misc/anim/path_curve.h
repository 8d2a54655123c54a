#pragma once
#include <list>

#include "misc/color.h"
#include "misc/anim/clips_loader.h"
#include "misc/location.h"

namespace qz::graphics {
class CRenderer;
}

namespace qz::misc::anim {

using PathPoint = CClipsLoader::PathPoint;

// One cubic Bezier piece between two anchors, sampled in 16 chords for arc-length lookups.
struct PathSegment {
    static constexpr int kChords = 16;
    PathPoint* start = nullptr;
    PathPoint* end = nullptr;
    Vector<float> s[kChords - 1]; // inner samples s1..s15, local coordinates
    float c[kChords - 1] = {};    // cumulative lengths c1..c15, absolute units
    float length = 0;             // c16
};

// A chain of Bezier segments through anchor points, optionally closed, defined in a unit square
// that the location maps onto its polygon.
class CPathCurve {
public:
    using PointList = std::list<PathPoint>;
    using SegmentList = std::list<PathSegment>;

    CPathCurve();
    CPathCurve(const CPathCurve& other);
    CPathCurve& operator=(const CPathCurve& other);

    Vector<float> GetPosAtK(float k) const;
    float GetNearestK(const Vector<float>& point, Vector<float>& offset) const;
    const PathSegment* GetSegmentAtK(float k) const;
    const PathPoint* GetNearestPoint(const Vector<float>& point, Vector<float>& offset) const;
    void SetClosed(bool closed);
    bool IsClosed() const { return m_Closed; }
    float GetLength() const { return m_Length; }
    // Appends a point given in the unit square; false when its anchor lies outside it.
    bool AddPoint(const PathPoint& point);
    PathPoint* AddPointAbs(const Vector<float>& anchor, const Vector<float>& p1, const Vector<float>& p2);
    PathPoint* InsertPointAt(float k);
    void RemovePoint(PathPoint* point);
    void SetPoint(PathPoint* point, const PathPoint& value);
    void Clear();
    int GetPointCount() const { return int(m_Points.size()); }
    int GetPointIndex(const PathPoint* point) const;
    PathPoint* GetPointAt(int index);
    int GetSegmentCount() const { return int(m_Segments.size()); }
    int GetSegmentIndex(const PathSegment* segment) const;
    const PathSegment* GetSegmentAt(int index) const;
    const PointList& Points() const { return m_Points; }
    const SegmentList& Segments() const { return m_Segments; }
    const Location& GetLocation() const { return m_Location; }
    void SetLocation(const Location& location) { m_Location = location; }
    Location& GetLocationRef() { return m_Location; }
    void Draw(graphics::CRenderer& renderer, const graphics::Color& color) const;

    Vector<float> ToAbs(const Vector<float>& local) const { return m_Location.GetAbsPos(local.x, local.y); }
    Vector<float> ToLocal(const Vector<float>& abs) const { return m_Location.GetPolyPos(abs); }

private:
    void AppendPoint(const PathPoint& point);
    void BuildSegment(PathSegment& segment) const;
    // A built segment from start to end.
    PathSegment MakeSegment(PathPoint* start, PathPoint* end) const;
    void SumLength();
    void Normalize();
    // The 17 chord ends of a segment in absolute coordinates.
    void ChordPoints(const PathSegment& segment, Vector<float> (&out)[PathSegment::kChords + 1]) const;
    Vector<float> BezierAbs(const PathSegment& segment, float u) const;

    PointList m_Points;
    SegmentList m_Segments;
    bool m_Closed = true;
    float m_Length = 0;
    Location m_Location;
};

} // namespace qz::misc::anim
