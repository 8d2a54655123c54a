/*
 * Declares the inventory classes of `qe`. `CObjectsBox` is a box of scene objects with insertion,
 * removal, search, item state changes and traversal. `BoxItem` exposes two fields.
 * `DeclareInventory` adds the box class first, then a nested `CObjectsBox` namespace with the
 * mutable and const iterator classes over its object list, then the box's pointer class and last
 * `BoxItem`.
 */
#include <utility>

#include <boost/intrusive_ptr.hpp>

#include "bindings/qe/qe_groups.h"
#include "qe/objects_box.h"
#include "qe/scene_object.h"

namespace qe {

namespace lb = qz::luabind;

namespace {

lb::Class<CObjectsBox> ObjectsBoxClass()
{
    // The two GetObjects lambdas take the box as mutable or const, so each reaches the matching
    // overload of GetObjects.
    return lb::Class<CObjectsBox>("CObjectsBox")
        .Constructor<>()
        .Method("RemoveObject", &CObjectsBox::RemoveObject)
        .Method("InsertObject", &CObjectsBox::InsertObject)
        .Method("EnumObjects", &CObjectsBox::EnumObjects)
        .Method("Clear", &CObjectsBox::Clear)
        .Method("FindObjectInBox", &CObjectsBox::FindObjectInBox)
        .Method("SetItemNextState", &CObjectsBox::SetItemNextState)
        .Method("SetItemStateById", &CObjectsBox::SetItemStateById)
        .Method("GetObject", &CObjectsBox::GetObject)
        .Method("GetObjects", +[](CObjectsBox& b) { return b.GetObjects(); })
        .Method("GetObjects", +[](const CObjectsBox& b) { return b.GetObjects(); });
}

lb::Class<BoxItem> BoxItemClass()
{
    // A BoxItem is constructed from a base scene object pointer and a scene object pointer. Its
    // Item and InventState members are exposed directly as properties.
    return lb::Class<BoxItem>("BoxItem")
        .Constructor<CBaseSceneObject*, CSceneObject*>()
        .Property("Item", &BoxItem::Item)
        .Property("InventState", &BoxItem::InventState);
}

} // namespace

void DeclareInventory(lb::Namespace& qe)
{
    qe.Add(ObjectsBoxClass());
    lb::Namespace box("CObjectsBox");
    // The iterator classes sit in a namespace named after the box, one over ObjectsList for
    // mutable traversal and one for const traversal.
    box.Add(lb::DeclareGenericIteratorClass<qz::misc::CGenericIterator<CObjectsBox::ObjectsList>>("ObjectsListIteratorT"));
    box.Add(lb::DeclareGenericIteratorClass<qz::misc::CConstGenericIterator<CObjectsBox::ObjectsList>>(
        "ConstObjectsListIteratorT"));
    qe.Add(std::move(box));
    qe.Add(lb::DeclarePtrClass<CObjectsBox>("CObjectsBoxPtrT"));
    qe.Add(BoxItemClass());
}

} // namespace qe
