/*
 * Keeps the inventory box: an ordered list of items, each pairing an object with the state shown
 * for it in the box. For a group, PickGroupState chooses the first shown state; stepping or
 * setting it by id also makes it the group's current child. Items are found by full id, and each
 * insert and removal bumps a change counter.
 */
#include "qe/objects_box.h"

#include <algorithm>

#include "qe/scene_group.h"
#include "qe/scene_object.h"

namespace qe {

namespace {

bool HasFullId(const BoxItem& item, const ObjectId& fullId)
{
    return item.Item && item.Item->GetFullId() == fullId.View();
}

// The group of an item, or null when its object is not a group.
CSceneGroup* ItemGroup(const BoxItem& item)
{
    if (!item.Item || item.Item->GetType() != CBaseSceneObject::GroupType)
        return nullptr;
    return static_cast<CSceneGroup*>(item.Item.get());
}

void ShowState(BoxItem& item, CSceneGroup& group, CBaseSceneObject& state)
{
    group.SetCurrent(state.GetId(), false, 0.f, nullptr);
    item.InventState = dynamic_cast<CSceneObject*>(&state);
}

} // namespace

BoxItem::BoxItem(CBaseSceneObject* item, CSceneObject* inventState) : Item(item), InventState(inventState) {}

// A non-group returns itself. Among a group's children, the child with id first wins, then second,
// then the first one not hidden, then the first child; with repeated ids the last match counts.
// For children a (hidden), __cur, b and first __inv, the result is __cur.
CBaseSceneObject* PickGroupState(CBaseSceneObject* object, const char* first, const char* second)
{
    if (!object || object->GetType() != CBaseSceneObject::GroupType)
        return object;
    const CSceneGroup::Children& states = static_cast<CSceneGroup*>(object)->GetChildList();
    CBaseSceneObject* preferred = nullptr;
    CBaseSceneObject* fallback = nullptr;
    CBaseSceneObject* visible = nullptr;
    for (const auto& state : states) {
        if (!state)
            continue;
        if (state->GetId() == first)
            preferred = state.get();
        else if (state->GetId() == second)
            fallback = state.get();
        if (!visible && !state->ReadObjectFlag(CBaseSceneObject::ObjectFlagHidden))
            visible = state.get();
    }
    if (preferred)
        return preferred;
    if (fallback)
        return fallback;
    if (visible)
        return visible;
    return states.empty() ? nullptr : states.front().get();
}

CObjectsBox::~CObjectsBox() = default;

CSceneObject* CObjectsBox::PickBoxState(CBaseSceneObject* object)
{
    // Null when the chosen state is not a CSceneObject.
    return dynamic_cast<CSceneObject*>(PickGroupState(object, "__inv", "__cur"));
}

void CObjectsBox::UpdateItemState(BoxItem& item)
{
    item.InventState = PickBoxState(item.Item.get());
}

void CObjectsBox::InsertObject(const boost::intrusive_ptr<CBaseSceneObject>& object, CBaseSceneObject* anchor)
{
    BoxItem item(object.get(), nullptr);
    UpdateItemState(item);
    // Without an anchor, or with one not in the box, the item goes to the front; otherwise it goes
    // right after the anchor.
    auto at = m_Objects.begin();
    if (anchor) {
        const auto found = std::find_if(m_Objects.begin(), m_Objects.end(),
                                        [anchor](const BoxItem& i) { return i.Item.get() == anchor; });
        if (found != m_Objects.end())
            at = std::next(found);
    }
    m_Objects.insert(at, std::move(item));
    ++m_Changes;
}

void CObjectsBox::RemoveObject(const ObjectId& fullId)
{
    // Removes every item with that id; the counter rises even when none matched.
    m_Objects.remove_if([&](const BoxItem& item) { return HasFullId(item, fullId); });
    ++m_Changes;
}

bool CObjectsBox::FindObjectInBox(const ObjectId& fullId) const
{
    return std::any_of(m_Objects.begin(), m_Objects.end(),
                       [&](const BoxItem& item) { return HasFullId(item, fullId); });
}

void CObjectsBox::AdvanceItemState(BoxItem& item)
{
    CSceneGroup* group = ItemGroup(item);
    if (!group || !item.InventState)
        return;
    const CSceneGroup::Children& states = group->GetChildList();
    // Stops one short of the end, so the last state is never stepped past; it steps from the first
    // child whose id matches the shown state.
    for (size_t i = 0; i + 1 < states.size(); ++i)
        if (states[i] && states[i]->GetId() == item.InventState->GetId()) {
            if (states[i + 1])
                ShowState(item, *group, *states[i + 1]);
            return;
        }
}

void CObjectsBox::SetItemNextState(const ObjectId& fullId)
{
    for (BoxItem& item : m_Objects)
        if (HasFullId(item, fullId))
            AdvanceItemState(item);
}

void CObjectsBox::SetItemStateById(const ObjectId& fullId, const ObjectId& stateId)
{
    for (BoxItem& item : m_Objects) {
        CSceneGroup* group = HasFullId(item, fullId) ? ItemGroup(item) : nullptr;
        if (!group)
            continue;
        // An unknown state id leaves the item unchanged.
        if (CBaseSceneObject* state = group->GetStateById(stateId))
            ShowState(item, *group, *state);
    }
}

BoxItem* CObjectsBox::GetObject(unsigned index)
{
    // Walks the list, so the cost grows with the index.
    if (index >= m_Objects.size())
        return nullptr;
    return &*std::next(m_Objects.begin(), index);
}

} // namespace qe
