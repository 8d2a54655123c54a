/*
 * Declares CScene, a tree node holding a scene's objects and groups, its areas, and a flattened
 * list rebuilt from the objects. It also declares the factories that turn "objects" elements into
 * objects. Script-facing iterators get the lists together with a pointer to a shared change
 * counter. The scene links to its level only weakly.
 */
#pragma once
#include <list>
#include <string>

#include "misc/generic_iterator.h"
#include "qe/base_scene_object.h"

namespace qe {

class CLevel;

// One picture of a level: objects and groups front to back, click areas apart, and a flattened
// list of what is drawn and hit one by one (the objects with each group replaced by its states).
class CScene : public CTreeNode {
public:
    using ObjectList = std::list<CBaseSceneObjectPtr>;
    // Bit values for m_Flags, which may be combined.
    enum Flags { FlagMainScene = 1, FlagSceneInNewWindow = 2 };

    CScene() = default;
    // Copies share the same object pointers; Clone uses it and then replaces the lists with
    // clones.
    CScene(const CScene&) = default;
    CScene& operator=(const CScene&) = delete;
    ~CScene() override = default;

    virtual void RemoveObject(CBaseSceneObject& object);
    virtual void InsertObject(const CBaseSceneObjectPtr& object, CBaseSceneObject* after);
    virtual void RemoveArea(CBaseSceneObject& area);
    virtual void InsertArea(const CBaseSceneObjectPtr& area, CBaseSceneObject* after);

    const ObjectId& GetId() const { return m_Id; }
    void SetId(const ObjectId& id) { m_Id = id; }
    qz::misc::Vector<float> GetSize() const { return m_Size; }
    void SetSize(const qz::misc::Vector<float>& size) { m_Size = size; }
    qz::misc::Vector<float> GetOffset() const { return m_Offset; }
    void SetOffset(const qz::misc::Vector<float>& offset) { m_Offset = offset; }
    int GetFlags() const { return m_Flags; }
    void SetFlags(int flags) { m_Flags = flags; }
    // ReadFlag is true when any of the bits is set, so bits are best passed one at a time.
    // Example: with flags 1, RaiseFlag(3) leaves 1, while ClearFlag(3) gives 0.
    void RaiseFlag(int bits)
    {
        if (!ReadFlag(bits)) m_Flags |= bits;
    }
    void ClearFlag(int bits)
    {
        if (ReadFlag(bits)) m_Flags &= ~bits;
    }
    bool ReadFlag(int bits) const { return (m_Flags & bits) != 0; }
    // Returns a copy of the script text.
    std::string GetScript() const { return m_Script; }
    void SetScript(const std::string& script) { m_Script = script; }
    const ObjectId& GetGroupId() const { return m_GroupId; }
    void SetGroupId(const ObjectId& id) { m_GroupId = id; }
    CLevel* GetParentLevel() const { return m_ParentLevel.Get(); }
    void SetParentLevel(CLevel* level);

    // The iterator gets the change counter along with the list, so it can notice edits made during
    // a walk.
    qz::misc::CGenericIterator<ObjectList> GetObjects()
    {
        return qz::misc::CGenericIterator<ObjectList>(m_Objects, &m_ListChanges);
    }
    qz::misc::CConstGenericIterator<ObjectList> GetObjects() const
    {
        return qz::misc::CConstGenericIterator<ObjectList>(m_Objects, &m_ListChanges);
    }
    unsigned EnumObjects() const { return unsigned(m_Objects.size()); }
    qz::misc::CGenericIterator<ObjectList> GetAreas()
    {
        return qz::misc::CGenericIterator<ObjectList>(m_Areas, &m_ListChanges);
    }
    qz::misc::CConstGenericIterator<ObjectList> GetAreas() const
    {
        return qz::misc::CConstGenericIterator<ObjectList>(m_Areas, &m_ListChanges);
    }
    unsigned EnumAreas() const { return unsigned(m_Areas.size()); }
    // The flattened list is current only after UpdateTotalChildList.
    qz::misc::CGenericIterator<ObjectList> GetChilds()
    {
        return qz::misc::CGenericIterator<ObjectList>(m_Children, &m_ListChanges);
    }
    qz::misc::CConstGenericIterator<ObjectList> GetChilds() const
    {
        return qz::misc::CConstGenericIterator<ObjectList>(m_Children, &m_ListChanges);
    }
    unsigned EnumChilds() const { return unsigned(m_Children.size()); }
    const ObjectList& GetObjectList() const { return m_Objects; }
    const ObjectList& GetAreaList() const { return m_Areas; }
    const ObjectList& GetChildList() const { return m_Children; }
    void UpdateTotalChildList();

    CBaseSceneObject* IsContentObject(const ObjectId& id) const;
    CBaseSceneObject* IsContentArea(const ObjectId& id) const;
    CBaseSceneObject* FindObjectById(const ObjectId& id, bool inGroups, bool includeRemoved) const;
    CBaseSceneObject* FindObjectByFullId(const std::string& fullId, bool inGroups, bool includeRemoved) const;

    void RunSceneScript();
    void Update();
    void UpdateGame();
    void DrawGame(qz::graphics::CRenderer* renderer) const;
    void Draw(qz::graphics::CRenderer* renderer) const;
    void DrawInEditor(qz::graphics::CRenderer* renderer) const;
    CScene* Clone() const;
    void Save(qz::misc::CXmlElement& element, bool stateOnly);
    void Load(const qz::core::CSettingsGroup* node, bool stateOnly);
    void AddNewImage();

private:
    template <class Match>
    CBaseSceneObject* FindObject(bool inGroups, bool includeRemoved, Match match) const;

    // Front to back: the drawing and update loops walk it from the back.
    ObjectList m_Objects;
    ObjectList m_Areas;
    // Derived from m_Objects by UpdateTotalChildList and never edited directly.
    ObjectList m_Children;
    // Raised on every change of the three lists, so that script iterators may keep their place.
    uint32_t m_ListChanges = 0;
    ObjectId m_Id;
    qz::misc::Vector<float> m_Size;
    qz::misc::Vector<float> m_Offset;
    int m_Flags = 0;
    std::string m_Script;
    ObjectId m_GroupId;
    // A weak link to the owning level, set by SetParentLevel; Get may give null, which DrawGame
    // checks.
    CWeakNode<CLevel> m_ParentLevel;
};

using CScenePtr = boost::intrusive_ptr<CScene>;

// The object of an element of "objects": "object" by its type, "group" as a group; else null.
CBaseSceneObject* CreateObjectFromXml(const qz::core::CSettingsGroup* node, bool stateOnly);
// "image" or "clip" by the "type" value; any other type gives null.
CBaseSceneObject* CreateObjectByType(const qz::core::CSettingsGroup* node, bool stateOnly);

} // namespace qe
