#pragma once
#include <string>

#include "misc/color.h"
#include "misc/poly.h"
#include "misc/vector.h"
#include "qe/quest_values.h"
#include "qe/tree_node.h"

namespace qz::core {
class CSettingsGroup;
}
namespace qz::graphics {
class CRenderer;
}
namespace qz::misc {
class CXmlElement;
}

namespace qe {

class CScene;
class CSceneGroup;

// What a scene is made of: images, clips, groups of states and click areas. Holds the id, hint,
// scripts, the two flag words and the fade transparency (-1: no fade).
class CBaseSceneObject : public CTreeNode {
public:
    enum Flags { FlagSelected = 1, FlagNoDrag = 2, FlagInvisible = 4, FlagExpanded = 8 };
    enum SceneObjectFlags {
        ObjectFlagDisable = 1,
        ObjectFlagHidden = 2,
        ObjectFlagRemoved = 4,
        ObjectFlagDoNotNeed = 8,
        ObjectCanAlwaysTake = 16,
        ObjectFlagSavePos = 32,
    };
    enum Scripts { ScriptMouseClick = 0, ScriptMouseEnter, ScriptMouseLeave, ScriptInventoryClick, ScriptCount };
    enum { ObjectType = 1, GroupType = 2 };

    CBaseSceneObject() = default;
    CBaseSceneObject(const CBaseSceneObject&) = default;
    ~CBaseSceneObject() override = default;

    bool IsSelected() const override { return ReadFlag(FlagSelected); }
    void SetSelected(bool on) override;
    virtual ObjectId GetSourceId() const { return {}; }
    virtual const ObjectId& GetId() const { return m_Id; }
    virtual qz::misc::Vector<float> GetPos() const { return {}; }
    virtual qz::misc::Vector<float> GetSize() const { return {}; }
    virtual float GetAngle() const { return 0; }
    virtual qz::graphics::Color GetColor() const { return qz::graphics::Color(255, 255, 255, 255); }
    virtual void SetId(const ObjectId& id) { m_Id = id; }
    virtual void SetPos(const qz::misc::Vector<float>&) {}
    virtual void SetSize(const qz::misc::Vector<float>&) {}
    virtual void SetAngle(float) {}
    virtual void SetColor(const qz::graphics::Color&) {}
    virtual void SetHint(const std::u16string& hint) { m_Hint = hint; }
    virtual void Update() {}
    virtual void Draw(qz::graphics::CRenderer*) const {}
    virtual void DoDrawForEditor(qz::graphics::CRenderer* renderer) const;
    virtual void DrawTransformed(qz::graphics::CRenderer* renderer) const;
    virtual void DrawGame(qz::graphics::CRenderer* renderer) const;
    // Raising tests first: when any of the bits is already set nothing changes; clearing clears
    // all of them as soon as one is set.
    virtual void RaiseFlag(int bits);
    virtual void ClearFlag(int bits);
    virtual bool ReadFlag(int bits) const { return (m_EditorFlags & bits) != 0; }
    virtual int GetFlags() const { return m_EditorFlags; }
    virtual void SetFlags(int flags) { m_EditorFlags = flags; }
    virtual void RaiseObjectFlag(int bits);
    virtual void ClearObjectFlag(int bits);
    virtual bool ReadObjectFlag(int bits) const { return (m_ObjectFlags & bits) != 0; }
    virtual void SetParentScene(CScene* scene);
    virtual int GetType() const { return ObjectType; }
    virtual bool IsContains(const qz::misc::Vector<float>&) const { return false; }
    // Writes (reads) the common attributes into (from) the given element.
    virtual void Save(qz::misc::CXmlElement& element, bool stateOnly);
    virtual void Load(const qz::core::CSettingsGroup* node, bool stateOnly);
    virtual CBaseSceneObject* Clone() = 0;

    const std::u16string& GetHint() const { return m_Hint; }
    int GetObjectFlags() const { return m_ObjectFlags; }
    void SetObjectFlags(int flags) { m_ObjectFlags = flags; }
    float GetTransparency() const { return m_Transparency; }
    void SetTransparency(float value) { m_Transparency = value; }
    CSceneGroup* GetParentGroup() const { return m_ParentGroup.Get(); }
    void SetParentGroup(CSceneGroup* group);
    CScene* GetParentScene() const { return m_ParentScene.Get(); }
    bool IsParentGroupVisible() const;
    // Index 4 (ScriptCount) is the user data; other indices read empty and are not written.
    const std::string& GetLuaScript(int index) const;
    void SetLuaScript(const std::string& text, int index);
    bool HasScript() const;
    const std::string& GetUserData() const { return m_UserData; }
    void SetUserData(const std::string& data) { m_UserData = data; }
    // "scene/object", or the id alone outside a scene. By value: two callers get two texts.
    std::string GetFullId() const;
    qz::misc::Poly<4> GetPoly() const;

private:
    int m_EditorFlags = 0;
    int m_ObjectFlags = 0;
    ObjectId m_Id;
    std::u16string m_Hint;
    std::string m_Scripts[ScriptCount];
    std::string m_UserData;
    CWeakNode<CSceneGroup> m_ParentGroup;
    CWeakNode<CScene> m_ParentScene;
    float m_Transparency = -1.0f;
};

using CBaseSceneObjectPtr = boost::intrusive_ptr<CBaseSceneObject>;

} // namespace qe
