/*
 * Builds the Lua binding description of CScene and registers it in the qe namespace, together with
 * the helper types its methods trade in. SceneClass chains the base class, the constructor, the
 * flag constants and the methods onto one lb::Class value. DeclareScene then adds, in this order:
 * that class, two bool pair value classes, the object iterator classes inside a child namespace
 * named CScene, and the pointer class.
 */
#include <string>
#include <utility>

#include <boost/intrusive_ptr.hpp>

#include "bindings/qe/qe_groups.h"
#include "graphics/renderer.h"
#include "qe/area_point.h"
#include "qe/level.h"
#include "qe/scene.h"
#include "qe/scene_object.h"

namespace qe {

namespace lb = qz::luabind;

namespace {

using ObjectIterator = qz::misc::CGenericIterator<CScene::ObjectList>;
using ConstObjectIterator = qz::misc::CConstGenericIterator<CScene::ObjectList>;
using MutableObjects = ObjectIterator (CScene::*)();
using ConstObjects = ConstObjectIterator (CScene::*)() const;

lb::Class<CScene> SceneClass()
{
    // GetObjects, GetChilds and GetAreas each have a const and a non-const overload. The file's
    // member pointer aliases pick one of them by cast, because a bare &CScene::GetObjects would be
    // ambiguous and would not compile. Both overloads are then listed under the same script name.
    return lb::Class<CScene>("CScene")
        .Base<CTreeNode>()
        .Constructor<>()
        .Constant("FlagMainScene", CScene::FlagMainScene)
        .Constant("FlagSceneInNewWindow", CScene::FlagSceneInNewWindow)
        .Method("RunSceneScript", &CScene::RunSceneScript)
        // Not the script's: the copy lives until a pointer or a level takes it.
        .Method("Clone", &CScene::Clone)
        .Method("Draw", &CScene::Draw, lb::Required{1})
        .Method("DrawInEditor", &CScene::DrawInEditor, lb::Required{1})
        .Method("DrawGame", &CScene::DrawGame, lb::Required{1})
        .Method("Update", &CScene::Update)
        .Method("GetOffset", &CScene::GetOffset)
        .Method("GetId", &CScene::GetId)
        .Method("UpdateTotalChildList", &CScene::UpdateTotalChildList)
        .Method("InsertObject", &CScene::InsertObject, lb::Required{1})
        .Method("EnumObjects", &CScene::EnumObjects)
        .Method("GetObjects", static_cast<MutableObjects>(&CScene::GetObjects))
        .Method("GetObjects", static_cast<ConstObjects>(&CScene::GetObjects))
        .Method("RemoveObject", &CScene::RemoveObject)
        .Method("FindObjectById", &CScene::FindObjectById)
        .Method("EnumChilds", &CScene::EnumChilds)
        .Method("GetChilds", static_cast<MutableObjects>(&CScene::GetChilds))
        .Method("GetChilds", static_cast<ConstObjects>(&CScene::GetChilds))
        .Method("EnumAreas", &CScene::EnumAreas)
        .Method("GetAreas", static_cast<MutableObjects>(&CScene::GetAreas))
        .Method("GetAreas", static_cast<ConstObjects>(&CScene::GetAreas))
        .Method("InsertArea", &CScene::InsertArea, lb::Required{1})
        .Method("RemoveArea", &CScene::RemoveArea)
        .Method("SetId", &CScene::SetId)
        .Method("SetSize", &CScene::SetSize)
        .Method("GetSize", &CScene::GetSize)
        .Method("SetOffset", &CScene::SetOffset)
        .Method("RaiseFlag", &CScene::RaiseFlag)
        .Method("ClearFlag", &CScene::ClearFlag)
        .Method("ReadFlag", &CScene::ReadFlag)
        .Method("GetFlags", &CScene::GetFlags)
        .Method("SetFlags", &CScene::SetFlags)
        .Method("GetScript", &CScene::GetScript)
        .Method("SetScript", &CScene::SetScript)
        .Method("GetGroupId", &CScene::GetGroupId)
        .Method("SetGroupId", &CScene::SetGroupId)
        .Method("GetParentLevel", &CScene::GetParentLevel)
        .Method("SetParentLevel", &CScene::SetParentLevel)
        .Method("IsContentObject", &CScene::IsContentObject)
        .Method("IsContentArea", &CScene::IsContentArea);
}

// A value class with its two data members; the point of `second` is not the pair's.
template <class Second>
lb::Class<std::pair<bool, Second>> PairClass(const char* name)
{
    using P = std::pair<bool, Second>;
    // The template keyword is required because lb::Class<P> depends on Second, so Constructor has
    // to be marked as a member template. The two properties map straight onto std::pair's first
    // and second fields.
    return lb::Class<P>(name).template Constructor<>().Property("first", &P::first).Property("second", &P::second);
}

} // namespace

void DeclareScene(lb::Namespace& qe)
{
    qe.Add(SceneClass());
    // The same template yields one class per second type; here second is a raw CAreaPoint pointer
    // held in the pair.
    qe.Add(PairClass<CAreaPoint*>("BoolAreaPointPair"));
    qe.Add(PairClass<std::string>("BoolStringPair"));
    // The iterator classes go into a child namespace that is filled completely before it is moved
    // into qe below.
    lb::Namespace scene("CScene");
    scene.Add(lb::DeclareGenericIteratorClass<ObjectIterator>("ObjectIteratorT"));
    scene.Add(lb::DeclareGenericIteratorClass<ConstObjectIterator>("ConstObjectIteratorT"));
    qe.Add(std::move(scene));
    // The CScene pointer class is added last, after the class it wraps.
    qe.Add(lb::DeclarePtrClass<CScene>("CScenePtrT"));
}

} // namespace qe
