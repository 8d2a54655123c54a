#pragma once
#include <vector>

#include "misc/generic_iterator.h"
#include "qe/base_scene_object.h"

namespace qz::core {
class CGroupTimer;
}

namespace qe {

// One logical object with alternative states (images or clips); one state is current, the others
// carry ObjectFlagHidden. The group is never drawn or hit by itself: the scene lists its states.
class CSceneGroup : public CBaseSceneObject {
public:
    using Children = std::vector<CBaseSceneObjectPtr>;

    CSceneGroup() = default;
    CSceneGroup(const CSceneGroup&) = default;
    ~CSceneGroup() override;

    qz::misc::Vector<float> GetPos() const override;
    void Update() override;
    void DrawTransformed(qz::graphics::CRenderer* renderer) const override;
    void SetParentScene(CScene* scene) override;
    int GetType() const override { return GroupType; }
    void Save(qz::misc::CXmlElement& element, bool stateOnly) override;
    void Load(const qz::core::CSettingsGroup* node, bool stateOnly) override;
    CBaseSceneObject* Clone() override;

    qz::misc::CGenericIterator<Children> GetChilds() { return qz::misc::CGenericIterator<Children>(m_Children); }
    qz::misc::CConstGenericIterator<Children> GetChilds() const
    {
        return qz::misc::CConstGenericIterator<Children>(m_Children);
    }
    unsigned EnumChilds() const { return unsigned(m_Children.size()); }
    const Children& GetChildList() const { return m_Children; }
    void InsertChild(const CBaseSceneObjectPtr& state, CBaseSceneObject* after);
    void RemoveChild(CBaseSceneObject& state);
    CBaseSceneObject* GetStateById(const ObjectId& id) const;
    bool FindState(const ObjectId& id) const { return GetStateById(id) != nullptr; }
    bool IsCurrent(const ObjectId& id) const;
    const ObjectId& GetFirstVisibleState() const;
    void SetCurrentByNumber(int number);
    // fadeTime in ms of the group's clock; a null timer group is the root group.
    void SetCurrent(const ObjectId& id, bool hold, float fadeTime, qz::core::CGroupTimer* timerGroup);

private:
    Children m_Children;
};

} // namespace qe
