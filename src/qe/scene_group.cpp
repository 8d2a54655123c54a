/*
 * Keeps a group's states in one ordered vector and drives them: it averages their positions,
 * updates and draws them from last to first, saves and loads them, deep-clones them, refuses
 * insertions that would make a cycle, looks them up by id and switches which state is current by
 * toggling ObjectFlagHidden. Load and Clone set each new state's parent group to the group, while
 * the destructor and RemoveChild clear it only where it still names this group. SetCurrent can
 * hand visibility changes to alpha effects in the global effects list before it flips the flags
 * itself.
 */
#include "qe/scene_group.h"

#include "core/settings_group.h"
#include "diag/log.h"
#include "misc/xml_writer.h"
#include "qe/alpha_effect.h"
#include "qe/child_list.h"
#include "qe/effects_list.h"
#include "qe/scene.h"

namespace qe {

using qz::misc::Vector;

Vector<float> CSceneGroup::GetPos() const
{
    // Without states there is nothing to average.
    if (m_Children.empty()) return {};
    // Example: states at (0,0), hidden (10,0) and (20,0) give (10,0) from the two visible ones. If
    // every state is hidden, all of them are averaged instead.
    Vector<float> all, visible;
    int count = 0;
    for (const auto& state : m_Children) {
        Vector<float> p = state->GetPos();
        all += p;
        if (!state->ReadObjectFlag(ObjectFlagHidden)) {
            visible += p;
            ++count;
        }
    }
    return count ? visible / count : all / int(m_Children.size());
}

void CSceneGroup::Update()
{
    for (auto it = m_Children.rbegin(); it != m_Children.rend(); ++it) (*it)->Update();
}

void CSceneGroup::DrawTransformed(qz::graphics::CRenderer* renderer) const
{
    // Reverse order draws the last state first, so the first state ends up on top. Hidden states
    // are still drawn while their transparency is above -1.
    for (auto it = m_Children.rbegin(); it != m_Children.rend(); ++it)
        if (!(*it)->ReadObjectFlag(ObjectFlagHidden) || (*it)->GetTransparency() > -1.0f) (*it)->DrawGame(renderer);
}

void CSceneGroup::SetParentScene(CScene* scene)
{
    CBaseSceneObject::SetParentScene(scene);
    for (auto& state : m_Children) state->SetParentScene(scene);
}

void CSceneGroup::Save(qz::misc::CXmlElement& element, bool stateOnly)
{
    qz::misc::CXmlElement own(element, "group");
    CBaseSceneObject::Save(own, stateOnly);
    for (auto& state : m_Children) state->Save(own, stateOnly);
}

void CSceneGroup::Load(const qz::core::CSettingsGroup* node, bool stateOnly)
{
    if (!node) return;
    CBaseSceneObject::Load(node, stateOnly);
    // Room is reserved for every "object" child. Children that CreateObjectByType cannot build are
    // skipped.
    m_Children.reserve(m_Children.size() + size_t(node->EnumChildren("object")));
    for (auto* child = node->GetChildRef("object", true); child; child = child->GetNextSiblingRef()) {
        CBaseSceneObjectPtr state(CreateObjectByType(child, stateOnly));
        if (!state) continue;
        state->SetParentGroup(this);
        m_Children.push_back(state);
    }
}

CBaseSceneObject* CSceneGroup::Clone()
{
    // The defaulted copy also copies the child pointers, so it would share states with the
    // original. They are replaced by clones, and any state whose Clone returns null is left out.
    auto* copy = new CSceneGroup(*this);
    copy->m_Children.clear();
    for (auto& state : m_Children) {
        CBaseSceneObjectPtr cloned(state->Clone());
        if (!cloned) continue;
        cloned->SetParentGroup(copy);
        copy->m_Children.push_back(cloned);
    }
    return copy;
}

namespace {

// Whether `target` is `root` or lies anywhere below it.
bool IsInSubtree(const CBaseSceneObject& root, const CBaseSceneObject* target)
{
    if (&root == target) return true;
    if (root.GetType() != CBaseSceneObject::GroupType) return false;
    for (auto it = static_cast<const CSceneGroup&>(root).GetChilds(); !it.IsEnd(); it.Next())
        if (it.Get() && IsInSubtree(*it.Get(), target)) return true;
    return false;
}

} // namespace

void CSceneGroup::InsertChild(const CBaseSceneObjectPtr& state, CBaseSceneObject* after)
{
    if (!state) return;
    // A group inside itself would be updated and drawn without end.
    if (IsInSubtree(*state, this)) {
        qz::diag::CLog::Instance().Write("quest", qz::diag::LogWarning,
                                         "Can't insert group '%s' into itself or into one of its states",
                                         state->GetId().c_str());
        return;
    }
    InsertBehind(m_Children, state, after);
}

CSceneGroup::~CSceneGroup()
{
    // States that outlive their group no longer name it.
    for (const auto& state : m_Children)
        if (state && state->GetParentGroup() == this) state->SetParentGroup(nullptr);
}

void CSceneGroup::RemoveChild(CBaseSceneObject& state)
{
    // Only the first matching entry is erased. A state that is not in the list is a no-op.
    for (auto it = m_Children.begin(); it != m_Children.end(); ++it)
        if (it->get() == &state) {
            m_Children.erase(it);
            if (state.GetParentGroup() == this) state.SetParentGroup(nullptr);
            return;
        }
}

CBaseSceneObject* CSceneGroup::GetStateById(const ObjectId& id) const
{
    for (const auto& state : m_Children)
        if (state->GetId() == id) return state.get();
    return nullptr;
}

// With duplicate ids, any visible state that has the id counts.
bool CSceneGroup::IsCurrent(const ObjectId& id) const
{
    for (const auto& state : m_Children)
        if (state->GetId() == id && !state->ReadObjectFlag(ObjectFlagHidden)) return true;
    return false;
}

const ObjectId& CSceneGroup::GetFirstVisibleState() const
{
    // Returned when no state is visible; it is static so the returned reference stays valid.
    static const ObjectId kNone;
    for (const auto& state : m_Children)
        if (!state->ReadObjectFlag(ObjectFlagHidden)) return state->GetId();
    return kNone;
}

void CSceneGroup::SetCurrentByNumber(int number)
{
    // Numbers count from 1. With three states, 2 shows only the second; 0, or a number above the
    // count, hides them all.
    int n = 0;
    for (auto& state : m_Children) {
        if (++n == number) state->ClearObjectFlag(ObjectFlagHidden);
        else state->RaiseObjectFlag(ObjectFlagHidden);
    }
}

void CSceneGroup::SetCurrent(const ObjectId& id, bool hold, float fadeTime, qz::core::CGroupTimer* timerGroup)
{
    bool fade = fadeTime > 0.01f;
    for (auto it = m_Children.rbegin(); it != m_Children.rend(); ++it) {
        CBaseSceneObject& state = **it;
        bool wasHidden = state.ReadObjectFlag(ObjectFlagHidden);
        bool current = state.GetId() == id;
        // An effect is added only for a state whose visibility changes, either shown from hidden
        // or hidden from shown. hold goes to the first such effect in reverse order and false to
        // the rest; the flags flip at once whether or not a fade runs.
        if (fade && current == wasHidden) {
            g_EffectsList::Instance().AddEffect(new CAlphaEffect(&state, current, hold, fadeTime, timerGroup));
            hold = false;
        }
        if (current) state.ClearObjectFlag(ObjectFlagHidden);
        else state.RaiseObjectFlag(ObjectFlagHidden);
    }
}

} // namespace qe
