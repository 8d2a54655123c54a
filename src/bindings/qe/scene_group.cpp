/*
 * Exposes CSceneGroup to Lua with its child list, flag accessors and current-state controls.
 * DeclareSceneGroup adds the class, then its iterator classes in a child namespace, then its
 * pointer class.
 */
#include <boost/intrusive_ptr.hpp>

#include "bindings/qe/qe_groups.h"
#include "core/group_timer.h"
#include "qe/scene_group.h"

namespace qe {

namespace lb = qz::luabind;

namespace {

using GroupChildIterator = qz::misc::CGenericIterator<CSceneGroup::Children>;
using ConstGroupChildIterator = qz::misc::CConstGenericIterator<CSceneGroup::Children>;

lb::Class<CSceneGroup> SceneGroupClass()
{
    // The flag methods are bound through CBaseSceneObject member pointers, and GetChilds picks its
    // const or non-const overload by an explicit cast. SetCurrent goes through a captureless
    // lambda, which the unary plus turns into a plain function pointer. Scripts therefore pass
    // exactly the id, hold flag, fade time and timer, and any result of SetCurrent is dropped.
    return lb::Class<CSceneGroup>("CSceneGroup")
        .Base<CBaseSceneObject>()
        .Constructor<>()
        .Method("RemoveChild", &CSceneGroup::RemoveChild)
        .Method("InsertChild", &CSceneGroup::InsertChild, lb::Required{1})
        .Method("EnumChilds", &CSceneGroup::EnumChilds)
        .Method("GetChilds", static_cast<GroupChildIterator (CSceneGroup::*)()>(&CSceneGroup::GetChilds))
        .Method("GetChilds", static_cast<ConstGroupChildIterator (CSceneGroup::*)() const>(&CSceneGroup::GetChilds))
        .Method("RaiseFlag", &CBaseSceneObject::RaiseFlag)
        .Method("ClearFlag", &CBaseSceneObject::ClearFlag)
        .Method("ReadFlag", &CBaseSceneObject::ReadFlag)
        .Method("GetFlags", &CBaseSceneObject::GetFlags)
        .Method("SetFlags", &CBaseSceneObject::SetFlags)
        .Method("IsCurrent", &CSceneGroup::IsCurrent)
        .Method("SetCurrent", +[](CSceneGroup& g, const ObjectId& id, bool hold, float fadeTime,
                                  qz::core::CGroupTimer* timer) { g.SetCurrent(id, hold, fadeTime, timer); })
        .Method("SetCurrentByNumber", &CSceneGroup::SetCurrentByNumber)
        .Method("GetFirstVisibleState", &CSceneGroup::GetFirstVisibleState)
        .Method("FindState", &CSceneGroup::FindState)
        .Method("GetStateById", &CSceneGroup::GetStateById);
}

} // namespace

void DeclareSceneGroup(lb::Namespace& qe)
{
    qe.Add(SceneGroupClass());
    // Named after the class and complete before it is moved into qe on the next lines.
    lb::Namespace group("CSceneGroup");
    group.Add(lb::DeclareGenericIteratorClass<GroupChildIterator>("GroupChildIteratorT"));
    group.Add(lb::DeclareGenericIteratorClass<ConstGroupChildIterator>("ConstGroupChildIteratorT"));
    qe.Add(std::move(group));
    qe.Add(lb::DeclarePtrClass<CSceneGroup>("CSceneGroupPtrT"));
}

} // namespace qe
