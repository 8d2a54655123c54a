/*
 * Declares the area classes of `qe`. `CAreaPoint` is built from a float position and can read and
 * set it. `CArea` is a scene object with queries for the nearest point, border point, intersection
 * and contour proximity, plus point insertion, removal and traversal. `DeclareAreaPoint` and
 * `DeclareArea` are called separately, and the second also adds the iterator classes that
 * `GetPoints` returns.
 */
#include <boost/intrusive_ptr.hpp>

#include "bindings/qe/qe_groups.h"
#include "qe/area.h"
#include "qe/area_point.h"

namespace qe {

namespace lb = qz::luabind;
using qz::misc::Vector;

namespace {

using PointIterator = qz::misc::CGenericIterator<CArea::Points>;
using ConstPointIterator = qz::misc::CConstGenericIterator<CArea::Points>;

lb::Class<CAreaPoint> AreaPointClass()
{
    return lb::Class<CAreaPoint>("CAreaPoint")
        .Constructor<const Vector<float>&>()
        .Method("GetPos", &CAreaPoint::GetPos)
        .Method("SetPos", &CAreaPoint::SetPos);
}

lb::Class<CArea> AreaClass()
{
    // `GetPoints` is bound in two forms, on a mutable and on a const area. The static_casts pick
    // each overload by its iterator type.
    return lb::Class<CArea>("CArea")
        .Base<CSceneObject>()
        .Constructor<>()
        .Method("PointIsNearToContour", &CArea::PointIsNearToContour)
        .Method("GetNearestPoint", &CArea::GetNearestPoint)
        .Method("GetNearestPointOnBorder", &CArea::GetNearestPointOnBorder)
        .Method("GetNearestIntersect", &CArea::GetNearestIntersect)
        .Method("UpdatePosition", &CArea::UpdatePosition)
        .Method("InsertPoint", &CArea::InsertPoint, lb::Required{1})
        .Method("RemovePoint", &CArea::RemovePoint)
        .Method("EnumPoints", &CArea::EnumPoints)
        .Method("GetPoints", static_cast<PointIterator (CArea::*)()>(&CArea::GetPoints))
        .Method("GetPoints", static_cast<ConstPointIterator (CArea::*)() const>(&CArea::GetPoints));
}

} // namespace

void DeclareAreaPoint(lb::Namespace& qe)
{
    qe.Add(AreaPointClass());
    qe.Add(lb::DeclarePtrClass<CAreaPoint>("CAreaPointPtrT"));
}

void DeclareArea(lb::Namespace& qe)
{
    qe.Add(AreaClass());
    // The nested namespace shares the class's name and holds one iterator class for each form of
    // GetPoints, the mutable one first and then the const one.
    lb::Namespace area("CArea");
    area.Add(lb::DeclareGenericIteratorClass<PointIterator>("PointIteratorT"));
    area.Add(lb::DeclareGenericIteratorClass<ConstPointIterator>("ConstPointIteratorT"));
    qe.Add(std::move(area));
}

} // namespace qe
