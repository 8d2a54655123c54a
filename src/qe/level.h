#pragma once
#include <cstdint>
#include <list>
#include <string>

#include "misc/generic_iterator.h"
#include "qe/base_scene_object.h"
#include "qe/scene.h"

namespace qe {

// A level of the quest: its scenes, two scripts run in the Lua state "qe_level", and the object
// under the mouse (the focused object).
class CLevel : public CTreeNode {
public:
    using SceneList = std::list<CScenePtr>;
    enum { ScriptLevel = 0, ScriptStart = 1, ScriptCount = 2 };

    // What the focus change reaches above the model: the scene widget's enter and leave scripts
    // and the game cursor's hint. Installed by the layers that own them; unset parts are skipped.
    struct FocusHooks {
        void (*runMouseEnter)(CBaseSceneObject* object) = nullptr;
        void (*runMouseLeave)(CBaseSceneObject* object) = nullptr;
        void (*setHintText)(const std::u16string& hint) = nullptr;
    };
    static void SetFocusHooks(const FocusHooks& hooks);
    static const FocusHooks& GetFocusHooks();

    CLevel() = default;
    CLevel(const CLevel&) = default;
    // Clears the global effects list first, so that no fade outlives the level's objects.
    ~CLevel() override;

    virtual void RemoveScene(const CScenePtr& scene);
    virtual void InsertScene(const CScenePtr& scene, CScene* after);

    const ObjectId& GetId() const { return m_Id; }
    void SetId(const ObjectId& id) { m_Id = id; }
    qz::misc::CGenericIterator<SceneList> GetScenes()
    {
        return qz::misc::CGenericIterator<SceneList>(m_Scenes, &m_SceneChanges);
    }
    qz::misc::CConstGenericIterator<SceneList> GetScenes() const
    {
        return qz::misc::CConstGenericIterator<SceneList>(m_Scenes, &m_SceneChanges);
    }
    unsigned EnumScenes() const { return unsigned(m_Scenes.size()); }
    const SceneList& GetSceneList() const { return m_Scenes; }
    CScene* GetSceneById(const ObjectId& id) const;
    void ClearObjectsList()
    {
        m_Scenes.clear();
        ++m_SceneChanges;
    }
    void UpdateLinks();
    const std::string& GetLuaScript(int index) const;
    void SetLuaScript(const std::string& text, int index);
    void RunLevelScript();
    void RunStartLevelScript();
    CBaseSceneObject* FindObjectById(const ObjectId& sceneId, const ObjectId& objectId, bool inGroups,
                                     bool includeRemoved) const;
    void RemoveObject(const ObjectId& objectId);
    CBaseSceneObject* GetFocusedObject() const { return m_FocusedObject.get(); }
    void UpdateFocusedObject(CBaseSceneObject* object);
    void UpdateHint(CBaseSceneObject* object);
    void SetCursorHint(CBaseSceneObject* object);
    bool GetShowChildSceneAreas() const { return m_ShowChildSceneAreas; }
    void SetShowChildSceneAreas(bool show) { m_ShowChildSceneAreas = show; }
    CLevel* Clone() const;
    void Load(const qz::core::CSettingsGroup* node, bool stateOnly);
    void Save(qz::misc::CXmlElement& parent, bool stateOnly);

private:
    void RunScript(int index, const char* name);

    SceneList m_Scenes;
    // Raised on every change of the list, so that script iterators may keep their place.
    uint32_t m_SceneChanges = 0;
    ObjectId m_Id;
    std::string m_Scripts[ScriptCount];
    // Counted, so that an object taken out of its scene by other means never dangles here.
    CBaseSceneObjectPtr m_FocusedObject;
    bool m_ShowChildSceneAreas = true;
};

using CLevelPtr = boost::intrusive_ptr<CLevel>;

} // namespace qe
