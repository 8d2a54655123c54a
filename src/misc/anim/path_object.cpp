/*
 * Wraps a CPathCurve as a clip object: it draws the curve when visible, hit-tests against it and
 * fills it from a loaded path description.
 */
#include "misc/anim/path_object.h"

namespace qz::misc::anim {

void CPathObject::Draw(graphics::CRenderer& renderer)
{
    if (IsVisible()) m_Curve.Draw(renderer, graphics::Color(0xFFFFFF00u));
}

bool CPathObject::IsContains(const Vector<float>& point) const
{
    Vector<float> offset;
    if (m_Curve.GetSegmentCount() == 0) return false;
    m_Curve.GetNearestK(point, offset);
    // A hit is any point whose offset from GetNearestK is at most 3 units long, since 9 is the
    // squared length.
    return offset.ModSqr() <= 9.0f;
}

void CPathObject::Load(const ClipObjectBase* d, LoadPathHelper* paths)
{
    CClipObject::Load(d, paths);
    if (!d || d->type != CClipsLoader::TypePath) return;
    const auto* part = d->Part<ClipObjectBase::PathPart>();
    m_Curve.Clear();
    m_Curve.SetClosed(part->closed);
    for (int i = 0; i < part->count; ++i) m_Curve.AddPoint(part->Points()[i]); // outside the square: dropped
}

} // namespace qz::misc::anim
