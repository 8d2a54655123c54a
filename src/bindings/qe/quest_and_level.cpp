/*
 * Declares `CQuest` and `CLevel`, both tree nodes, with their pointer and iterator classes. A
 * quest holds a list of levels and a level holds a list of scenes. Scripts insert into these lists
 * through counted pointers. Removal takes a plain reference and looks up the list's own pointer
 * with `FindHeld` first. `DeclareQuestAndLevel` adds each class followed by a nested namespace of
 * the same name holding the mutable and const iterators over its list; only `CLevel` also gets a
 * pointer class.
 */
#include <string>

#include <boost/intrusive_ptr.hpp>

#include "bindings/qe/qe_groups.h"
#include "core/settings.h"
#include "misc/xml_writer.h"
#include "qe/level.h"
#include "qe/quest.h"
#include "qe/scene.h"
#include "qe/scene_object.h"

namespace qe {

namespace lb = qz::luabind;

namespace {

// The list's own counted reference to `item`, empty when the list lacks it: removal goes through
// it, so a level or scene that Lua owns (count 0) is never wrapped in a temporary pointer that
// would free it.
template <class List, class T>
typename List::value_type FindHeld(const List& list, const T& item)
{
    // The search is linear and compares addresses only. The first entry holding this object is
    // returned as a copy, so it keeps its own count while the caller uses it.
    for (const auto& held : list)
        if (held.get() == &item) return held;
    // The empty value tests false in the callers' if, so an item that is not in the list is never
    // passed on for removal.
    return {};
}

lb::Class<CQuest> QuestClass()
{
    // Load and Save are wrapped so that scripts get no result from them; Save takes its path as
    // UTF-16 text. InsertLevel takes the level as a CLevelPtr and the level to insert after as a
    // raw pointer.
    return lb::Class<CQuest>("CQuest")
        .Base<CTreeNode>()
        .Constructor<>()
        .Constructor<const CQuest&>()
        .Method("Load", +[](CQuest& q) { q.Load(); })
        .Method("Save", +[](const CQuest& q, const std::u16string& path) { q.Save(path); })
        .Method("EnumLevels", &CQuest::EnumLevels)
        .Method("InsertLevel", +[](CQuest& q, CLevelPtr level, CLevel* after) { q.InsertLevel(level, after); },
                lb::Required{1})
        .Method("RemoveLevel", +[](CQuest& q, CLevel& level) {
            // A level from another quest, or one already removed, makes the call do nothing. The
            // found pointer lives until the end of the if statement, so it still holds the level
            // while RemoveLevel runs.
            if (const CLevelPtr held = FindHeld(q.GetLevelList(), level)) q.RemoveLevel(held);
        })
        .Method("GetLevelById", &CQuest::GetLevelById)
        .Method("GetLevels", +[](CQuest& q) { return q.GetLevels(); })
        .Method("GetLevels", +[](const CQuest& q) { return q.GetLevels(); });
}

lb::Class<CLevel> LevelClass()
{
    return lb::Class<CLevel>("CLevel")
        .Base<CTreeNode>()
        .Constructor<>()
        .Constructor<const CLevel&>()
        .Method("GetSceneById", &CLevel::GetSceneById)
        .Method("Clone", &CLevel::Clone, lb::Adopt{-1})
        .Method("UpdateLinks", &CLevel::UpdateLinks)
        .Method("EnumScenes", &CLevel::EnumScenes)
        .Method("GetId", &CLevel::GetId)
        .Method("SetId", &CLevel::SetId)
        .Method("InsertScene", +[](CLevel& l, CScenePtr scene, CScene* after) { l.InsertScene(scene, after); },
                lb::Required{1})
        .Method("RemoveScene", +[](CLevel& l, CScene& scene) {
            // The same pattern as the quest's RemoveLevel: a scene not in this level's list is
            // ignored, and the held pointer keeps the scene alive during RemoveScene.
            if (const CScenePtr held = FindHeld(l.GetSceneList(), scene)) l.RemoveScene(held);
        })
        .Method("GetScenes", +[](CLevel& l) { return l.GetScenes(); })
        .Method("GetScenes", +[](const CLevel& l) { return l.GetScenes(); })
        .Method("RemoveObject", &CLevel::RemoveObject)
        .Constant("ScriptLevel", CLevel::ScriptLevel)
        .Constant("ScriptStart", CLevel::ScriptStart)
        .Constant("ScriptCount", CLevel::ScriptCount)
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
        .Method("Load", &CLevel::Load)
        .Method("Save", &CLevel::Save)
        .Method("ClearObjectsList", &CLevel::ClearObjectsList);
}

} // namespace

void DeclareQuestAndLevel(lb::Namespace& qe)
{
    qe.Add(QuestClass());
    lb::Namespace quest("CQuest");
    // Both iterator classes go into a namespace named after the quest, the mutable one over
    // LevelList first and then the const one.
    quest.Add(lb::DeclareGenericIteratorClass<qz::misc::CGenericIterator<CQuest::LevelList>>("LevelIteratorT"));
    quest.Add(lb::DeclareGenericIteratorClass<qz::misc::CConstGenericIterator<CQuest::LevelList>>("ConstLevelIteratorT"));
    qe.Add(std::move(quest));
    qe.Add(LevelClass());
    // CLevel's pointer class comes between the class and its iterator namespace. No pointer class
    // for CQuest is declared here.
    qe.Add(lb::DeclarePtrClass<CLevel>("CLevelPtrT"));
    lb::Namespace level("CLevel");
    level.Add(lb::DeclareGenericIteratorClass<qz::misc::CGenericIterator<CLevel::SceneList>>("SceneIteratorT"));
    level.Add(lb::DeclareGenericIteratorClass<qz::misc::CConstGenericIterator<CLevel::SceneList>>("ConstSceneIteratorT"));
    qe.Add(std::move(level));
}

} // namespace qe
