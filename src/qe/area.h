/*
 * Declares the click region as an ordered list of reference-counted corners. It has the
 * scene-object overrides for drawing, hit testing, saving, loading and cloning, plus the editor
 * queries that pick corners, edges and border points.
 */
#pragma once
#include <utility>
#include <vector>

#include "misc/generic_iterator.h"
#include "qe/area_point.h"
#include "qe/scene_object.h"

namespace qe {

// An invisible polygonal click region; the contour is closed from the last corner to the first.
class CArea : public CSceneObject {
public:
    using Points = std::vector<CAreaPointPtr>;

    CArea() = default;
    // The defaulted copy shares the corner pointers; Clone then replaces them with copies.
    CArea(const CArea&) = default;
    ~CArea() override = default;

    // The centroid of the corners; (0, 0) without corners.
    qz::misc::Vector<float> GetPos() const override;
    void Draw(qz::graphics::CRenderer* renderer) const override;
    bool IsContains(const qz::misc::Vector<float>& pos) const override;
    void Save(qz::misc::CXmlElement& element, bool stateOnly) override;
    void Load(const qz::core::CSettingsGroup* node, bool stateOnly) override;
    CBaseSceneObject* Clone() override;

    void InsertPoint(const CAreaPointPtr& point, CAreaPoint* after);
    void RemovePoint(CAreaPoint* point);
    // Does nothing; Load calls it after rebuilding the corners.
    void UpdatePosition() {}
    unsigned EnumPoints() const { return unsigned(m_Points.size()); }
    qz::misc::CGenericIterator<Points> GetPoints() { return qz::misc::CGenericIterator<Points>(m_Points); }
    qz::misc::CConstGenericIterator<Points> GetPoints() const
    {
        return qz::misc::CConstGenericIterator<Points>(m_Points);
    }
    const Points& GetPointList() const { return m_Points; }
    bool PointIsNearToContour(const qz::misc::Vector<float>& pos) const;
    bool GetNearestPointOnBorder(const qz::misc::Vector<float>& pos, qz::misc::Vector<float>& out) const;
    bool GetNearestIntersect(const qz::misc::Vector<float>& from, const qz::misc::Vector<float>& to,
                             const qz::misc::Vector<float>& ref, qz::misc::Vector<float>& out) const;
    // The flag is true for an edge hit and false for a corner hit or no hit; the pointer is null
    // only when nothing is hit.
    std::pair<bool, CAreaPoint*> GetNearestPoint(const qz::misc::Vector<float>& pos) const;

private:
    // Corners in outline order; every edge walk depends on this order, and the last corner joins
    // back to the first.
    Points m_Points;
};

} // namespace qe
