#include <boost/intrusive_ptr.hpp>

#include "bindings/qe/qe_groups.h"
#include "qe/level.h"
#include "qe/quest.h"
#include "qe/scene.h"
#include "qe/scene_object.h"

namespace qe {

namespace lb = qz::luabind;

namespace {

lb::Class<CQuest> QuestClass()
{
    return lb::Class<CQuest>("CQuest")
        .Base<CTreeNode>()
        .Constructor<>()
        .Constructor<const CQuest&>()
        .Method("Load", +[](CQuest& q) { q.Load(); })
        .Method("EnumLevels", &CQuest::EnumLevels)
        .Method("GetLevelById", &CQuest::GetLevelById);
}

lb::Class<CLevel> LevelClass()
{
    return lb::Class<CLevel>("CLevel")
        .Base<CTreeNode>()
        .Constructor<>()
        .Constructor<const CLevel&>()
        .Constant("ScriptLevel", CLevel::ScriptLevel)
        .Constant("ScriptStart", CLevel::ScriptStart)
        .Constant("ScriptCount", CLevel::ScriptCount)
        .Method("GetSceneById", &CLevel::GetSceneById)
        .Method("Clone", &CLevel::Clone, lb::Adopt{-1})
        .Method("UpdateLinks", &CLevel::UpdateLinks)
        .Method("EnumScenes", &CLevel::EnumScenes)
        .Method("GetId", &CLevel::GetId)
        .Method("SetId", &CLevel::SetId)
        .Method("RemoveObject", &CLevel::RemoveObject)
        .Method("GetLuaScript", &CLevel::GetLuaScript)
        .Method("SetLuaScript", &CLevel::SetLuaScript)
        .Method("RunStartLevelScript", &CLevel::RunStartLevelScript)
        .Method("RunLevelScript", &CLevel::RunLevelScript)
        .Method("SetShowChildSceneAreas", &CLevel::SetShowChildSceneAreas)
        .Method("GetShowChildSceneAreas", &CLevel::GetShowChildSceneAreas)
        .Method("UpdateHint", &CLevel::UpdateHint)
        .Method("UpdateFocusedObject", &CLevel::UpdateFocusedObject)
        .Method("GetFocusedObject", &CLevel::GetFocusedObject)
        .Method("FindObjectById", &CLevel::FindObjectById)
        .Method("ClearObjectsList", &CLevel::ClearObjectsList);
}

} // namespace

void DeclareQuestAndLevel(lb::Namespace& qe)
{
    qe.Add(QuestClass());
    lb::Namespace quest("CQuest");
    quest.Add(lb::DeclareGenericIteratorClass<qz::misc::CGenericIterator<CQuest::LevelList>>("LevelIteratorT"));
    quest.Add(lb::DeclareGenericIteratorClass<qz::misc::CConstGenericIterator<CQuest::LevelList>>("ConstLevelIteratorT"));
    qe.Add(std::move(quest));
    qe.Add(LevelClass());
    qe.Add(lb::DeclarePtrClass<CLevel>("CLevelPtrT"));
    lb::Namespace level("CLevel");
    level.Add(lb::DeclareGenericIteratorClass<qz::misc::CGenericIterator<CLevel::SceneList>>("SceneIteratorT"));
    level.Add(lb::DeclareGenericIteratorClass<qz::misc::CConstGenericIterator<CLevel::SceneList>>("ConstSceneIteratorT"));
    qe.Add(std::move(level));
}

} // namespace qe
