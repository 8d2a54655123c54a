/*
 * Holds a level's scenes and two scripts, and moves the focus as the mouse passes between objects.
 * Each change to the scene list bumps a counter that the level's generic iterators watch. Focus
 * changes leave the model only through the installed hooks and the Lua state "qe_level", which
 * also runs the scripts. Load and Save handle the id, the scripts on full saves only, and one
 * child element per scene.
 */
#include "qe/level.h"

#include "core/settings_group.h"
#include "diag/message.h"
#include "lua/lua.h"
#include "luabind/call_lua.h"
#include "misc/xml_writer.h"
#include "qe/child_list.h"
#include "qe/effects_list.h"
#include "qe/scene_group.h"

namespace qe {

namespace {
// Shared by every level; each hook stays null until a layer installs it.
CLevel::FocusHooks g_FocusHooks;
// Returned by reference for an index out of range, so it must outlive the call.
const std::string kEmpty;
} // namespace

void CLevel::SetFocusHooks(const FocusHooks& hooks)
{
    g_FocusHooks = hooks;
}

const CLevel::FocusHooks& CLevel::GetFocusHooks()
{
    return g_FocusHooks;
}

CLevel::~CLevel()
{
    g_EffectsList::Instance().Clear();
}

void CLevel::RemoveScene(const CScenePtr& scene)
{
    // The counter rises even when the scene was not in the list.
    RemoveEvery(m_Scenes, scene.get());
    ++m_SceneChanges;
}

void CLevel::InsertScene(const CScenePtr& scene, CScene* after)
{
    scene->SetParentLevel(this);
    InsertBehind(m_Scenes, scene, after);
    ++m_SceneChanges;
}

CScene* CLevel::GetSceneById(const ObjectId& id) const
{
    for (const auto& scene : m_Scenes)
        if (scene->GetId() == id) return scene.get();
    return nullptr;
}

void CLevel::UpdateLinks()
{
    for (auto& scene : m_Scenes) scene->SetParentLevel(this);
}

const std::string& CLevel::GetLuaScript(int index) const
{
    return index >= 0 && index < ScriptCount ? m_Scripts[index] : kEmpty;
}

void CLevel::SetLuaScript(const std::string& text, int index)
{
    if (index >= 0 && index < ScriptCount) m_Scripts[index] = text;
}

void CLevel::RunScript(int index, const char* name)
{
    const std::string& script = m_Scripts[index];
    if (script.empty()) return;
    qz::lua::CLua* lua = qz::lua::GetLua("qe_level");
    if (!lua) return;
    // Wraps the text as the body of a function with the given name, defines it, then calls it; the
    // level script thus defines and calls quest.runlevelscript().
    lua->Run(std::string("function ") + name + "()\n" + script + "\nend");
    qz::luabind::CallLuaProcedure(*lua, name);
}

void CLevel::RunLevelScript()
{
    RunScript(ScriptLevel, "quest.runlevelscript");
}

void CLevel::RunStartLevelScript()
{
    RunScript(ScriptStart, "quest.on_box_take");
}

CBaseSceneObject* CLevel::FindObjectById(const ObjectId& sceneId, const ObjectId& objectId, bool inGroups,
                                         bool includeRemoved) const
{
    if (CScene* scene = GetSceneById(sceneId)) return scene->FindObjectById(objectId, inGroups, includeRemoved);
    qz::diag::message::ShowFormat("Error", "Scene \"%s\" not found on level", sceneId.c_str());
    return nullptr;
}

void CLevel::RemoveObject(const ObjectId& objectId)
{
    CScene* foundScene = nullptr;
    CBaseSceneObjectPtr found;
    // Walks every scene without stopping, so with a repeated id the last match in scene order is
    // removed.
    for (const auto& scene : m_Scenes)
        for (const auto& object : scene->GetObjectList())
            if (object->GetId() == objectId) {
                foundScene = scene.get();
                found = object;
            }
    if (!found) return;
    // Focus is dropped when the removed object is the focused one or its group, so the level keeps
    // no reference to it.
    if (m_FocusedObject &&
        (m_FocusedObject == found || m_FocusedObject->GetParentGroup() == found.get())) {
        // Taken out of play: no leave script and no cursor call.
        m_FocusedObject.reset();
        SetCursorHint(nullptr);
    }
    foundScene->RemoveObject(*found);
    foundScene->UpdateTotalChildList();
}

void CLevel::UpdateFocusedObject(CBaseSceneObject* object)
{
    qz::lua::CLua* lua = qz::lua::GetLua("qe_level");
    // Refocusing the same object runs no hooks and no script calls.
    if (object == m_FocusedObject.get()) return;
    bool hadFocus = false;
    if (m_FocusedObject) {
        if (g_FocusHooks.runMouseLeave) g_FocusHooks.runMouseLeave(m_FocusedObject.get());
        hadFocus = true;
    }
    m_FocusedObject = object;
    if (object) {
        if (g_FocusHooks.runMouseEnter) g_FocusHooks.runMouseEnter(object);
        // An object inside a group is reported to the cursor script by its group's full id.
        CBaseSceneObject* named = object->GetParentGroup() ? object->GetParentGroup() : object;
        if (lua) qz::luabind::CallLuaProcedure(*lua, "cursor_lua_widget.SetGameCursor", named->GetFullId());
        // A new focus cancels the drop, so DropGameCursor runs only when focus goes from an object
        // to none.
        hadFocus = false;
    }
    if (hadFocus && !object && lua) qz::luabind::CallLuaProcedure(*lua, "cursor_lua_widget.DropGameCursor");
    SetCursorHint(object);
}

void CLevel::UpdateHint(CBaseSceneObject* object)
{
    if (object && object == m_FocusedObject.get()) SetCursorHint(object);
}

void CLevel::SetCursorHint(CBaseSceneObject* object)
{
    std::u16string hint;
    if (object) {
        hint = object->GetHint();
        // An object without its own hint shows its group's hint; with no object the hint becomes
        // empty.
        if (hint.empty() && object->GetParentGroup()) hint = object->GetParentGroup()->GetHint();
    }
    if (g_FocusHooks.setHintText) g_FocusHooks.setHintText(hint);
}

CLevel* CLevel::Clone() const
{
    // The copy's scene list is rebuilt from clones, each re-parented to the copy, and its counter
    // is raised past the original's.
    auto* copy = new CLevel(*this);
    copy->m_Scenes.clear();
    ++copy->m_SceneChanges;
    for (const auto& scene : m_Scenes) {
        CScenePtr cloned(scene->Clone());
        cloned->SetParentLevel(copy);
        copy->m_Scenes.push_back(cloned);
    }
    return copy;
}

void CLevel::Load(const qz::core::CSettingsGroup* node, bool stateOnly)
{
    if (!node) return;
    m_Id = ReadQuestId(*node, "id");
    if (!stateOnly) {
        m_Scripts[ScriptLevel] = ReadQuestScript(*node, "s1");
        m_Scripts[ScriptStart] = ReadQuestScript(*node, "s2");
    }
    // Scenes are appended to any already held, and each is parented to this level after loading.
    for (auto* child = node->GetChildRef("scene", true); child; child = child->GetNextSiblingRef()) {
        CScenePtr scene(new CScene);
        scene->Load(child, stateOnly);
        scene->SetParentLevel(this);
        m_Scenes.push_back(scene);
        ++m_SceneChanges;
    }
}

void CLevel::Save(qz::misc::CXmlElement& parent, bool stateOnly)
{
    qz::misc::CXmlElement level(parent, "level");
    WriteQuestId(level, "id", m_Id);
    if (!stateOnly) {
        WriteQuestScript(level, "s1", m_Scripts[ScriptLevel]);
        WriteQuestScript(level, "s2", m_Scripts[ScriptStart]);
    }
    for (const auto& scene : m_Scenes) {
        qz::misc::CXmlElement element(level, "scene");
        scene->Save(element, stateOnly);
    }
}

} // namespace qe
