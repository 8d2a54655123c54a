#include <boost/intrusive_ptr.hpp>

#include "bindings/qe/qe_groups.h"
#include "qe/level.h"
#include "qe/scene.h"
#include "qe/scene_object.h"

namespace qe {

namespace lb = qz::luabind;

namespace {

lb::Class<CScene> SceneClass()
{
    return lb::Class<CScene>("CScene")
        .Base<CTreeNode>()
        .Constructor<>()
        .Constant("FlagMainScene", CScene::FlagMainScene)
        .Constant("FlagSceneInNewWindow", CScene::FlagSceneInNewWindow)
        .Method("RunSceneScript", &CScene::RunSceneScript)
        .Method("GetOffset", &CScene::GetOffset)
        .Method("GetId", &CScene::GetId)
        .Method("EnumObjects", &CScene::EnumObjects)
        .Method("FindObjectById", &CScene::FindObjectById)
        .Method("EnumChilds", &CScene::EnumChilds)
        .Method("EnumAreas", &CScene::EnumAreas)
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
        .Method("IsContentObject", &CScene::IsContentObject)
        .Method("IsContentArea", &CScene::IsContentArea);
}

} // namespace

void DeclareScene(lb::Namespace& qe)
{
    qe.Add(SceneClass());
    qe.Add(lb::DeclarePtrClass<CScene>("CScenePtrT"));
}

} // namespace qe
