/*
 * Hit-tests a point against the object's polygon from GetPoly.
 */
#include "qe/scene_object.h"

namespace qe {

bool CSceneObject::IsContains(const qz::misc::Vector<float>& point) const
{
    return qz::misc::IsContains(GetPoly(), point);
}

} // namespace qe
