#pragma once
#include <cstdint>
#include <list>
#include <string>

#include <boost/intrusive_ptr.hpp>

#include "misc/generic_iterator.h"
#include "misc/ref_counted_obj.h"
#include "misc/script_liveness.h"
#include "qe/scene_object.h"

namespace qe {

// One item of the inventory: the object taken and the state the inventory shows for it. Scripts
// hold items that point into the box's list, which removal and clearing free: tracked, so such a
// value is refused once its item is gone.
struct BoxItem : qz::misc::CScriptTracked {
    BoxItem() = default;
    BoxItem(CBaseSceneObject* item, CSceneObject* inventState);

    boost::intrusive_ptr<CBaseSceneObject> Item;
    boost::intrusive_ptr<CSceneObject> InventState;
};

// The player's inventory: an ordered box of scene objects, matched by full id ("scene/object").
class CObjectsBox : public qz::misc::CRefCountedObj {
public:
    using ObjectsList = std::list<BoxItem>;

    ~CObjectsBox() override;

    void InsertObject(const boost::intrusive_ptr<CBaseSceneObject>& object, CBaseSceneObject* anchor);
    void RemoveObject(const ObjectId& fullId);
    bool FindObjectInBox(const ObjectId& fullId) const;
    void SetItemNextState(const ObjectId& fullId);
    void SetItemStateById(const ObjectId& fullId, const ObjectId& stateId);
    void Clear()
    {
        m_Objects.clear();
        ++m_Changes;
    }
    qz::misc::CGenericIterator<ObjectsList> GetObjects()
    {
        return qz::misc::CGenericIterator<ObjectsList>(m_Objects, &m_Changes);
    }
    qz::misc::CConstGenericIterator<ObjectsList> GetObjects() const
    {
        return qz::misc::CConstGenericIterator<ObjectsList>(m_Objects, &m_Changes);
    }
    unsigned EnumObjects() const { return unsigned(m_Objects.size()); }
    BoxItem* GetObject(unsigned index);
    const ObjectsList& GetObjectList() const { return m_Objects; }

    // The state the inventory shows for an object: the object itself unless it is a group; of a
    // group the last state named "__inv", else the last "__cur", else the first not hidden, else
    // the first; null for a group without states.
    static CSceneObject* PickBoxState(CBaseSceneObject* object);
    static void UpdateItemState(BoxItem& item);
    static void AdvanceItemState(BoxItem& item);

private:
    ObjectsList m_Objects;
    // Raised on every change of the list, so that script iterators may keep their place.
    uint32_t m_Changes = 0;
};

using CObjectsBoxPtr = boost::intrusive_ptr<CObjectsBox>;

// A group's state by preference: the last state named `first`, else the last named `second`,
// else the first not hidden, else the first; null for a group without states. Not a group: itself.
CBaseSceneObject* PickGroupState(CBaseSceneObject* object, const char* first, const char* second);

} // namespace qe
