/*
 * Registers the tree node and base scene object bindings, then drives the registration of the
 * other scene object types in a fixed order. TreeNodeClass declares CTreeNode by name only, so
 * other classes can list it as their base. BaseSceneObjectClass exposes the geometry, identity,
 * drawing, flag, script and persistence methods that CBaseSceneObject provides.
 * DeclareSceneObjects adds both classes and the base object's pointer class, then calls the
 * per-type declare functions, starting with the group.
 */
#include <boost/intrusive_ptr.hpp>

#include "bindings/qe/qe_groups.h"
#include "core/settings_group.h"
#include "graphics/renderer.h"
#include "misc/xml_writer.h"
#include "qe/scene.h"
#include "qe/scene_group.h"

namespace qe {

namespace lb = qz::luabind;

namespace {

lb::Class<CTreeNode> TreeNodeClass()
{
    // Only the name is declared, with no constructor and no methods. CScene and CBaseSceneObject
    // still name it through Base.
    return lb::Class<CTreeNode>("CTreeNode");
}

lb::Class<CBaseSceneObject> BaseSceneObjectClass()
{
    // No constructor is declared, so scripts cannot create a plain CBaseSceneObject through this
    // class. Two flag families are exposed side by side: the Flag constants next to RaiseFlag,
    // ReadFlag, ClearFlag, GetFlags and SetFlags, and the ObjectFlag constants and
    // ObjectCanAlwaysTake next to the matching ObjectFlag accessors. The Script constants end with
    // ScriptCount.
    return lb::Class<CBaseSceneObject>("CBaseSceneObject")
        .Base<CTreeNode>()
        .Constant("FlagSelected", CBaseSceneObject::FlagSelected)
        .Constant("FlagNoDrag", CBaseSceneObject::FlagNoDrag)
        .Constant("FlagInvisible", CBaseSceneObject::FlagInvisible)
        .Constant("FlagExpanded", CBaseSceneObject::FlagExpanded)
        .Constant("ScriptMouseClick", CBaseSceneObject::ScriptMouseClick)
        .Constant("ScriptMouseEnter", CBaseSceneObject::ScriptMouseEnter)
        .Constant("ScriptMouseLeave", CBaseSceneObject::ScriptMouseLeave)
        .Constant("ScriptInventoryClick", CBaseSceneObject::ScriptInventoryClick)
        .Constant("ScriptCount", CBaseSceneObject::ScriptCount)
        .Constant("ObjectFlagDisable", CBaseSceneObject::ObjectFlagDisable)
        .Constant("ObjectFlagHidden", CBaseSceneObject::ObjectFlagHidden)
        .Constant("ObjectFlagRemoved", CBaseSceneObject::ObjectFlagRemoved)
        .Constant("ObjectFlagDoNotNeed", CBaseSceneObject::ObjectFlagDoNotNeed)
        .Constant("ObjectCanAlwaysTake", CBaseSceneObject::ObjectCanAlwaysTake)
        .Constant("ObjectFlagSavePos", CBaseSceneObject::ObjectFlagSavePos)
        .Constant("ObjectType", CBaseSceneObject::ObjectType)
        .Constant("GroupType", CBaseSceneObject::GroupType)
        .Method("SetUserData", &CBaseSceneObject::SetUserData)
        .Method("GetUserData", &CBaseSceneObject::GetUserData)
        .Method("GetSize", &CBaseSceneObject::GetSize)
        .Method("GetPos", &CBaseSceneObject::GetPos)
        .Method("GetAngle", &CBaseSceneObject::GetAngle)
        .Method("SetSize", &CBaseSceneObject::SetSize)
        .Method("SetPos", &CBaseSceneObject::SetPos)
        .Method("SetAngle", &CBaseSceneObject::SetAngle)
        .Method("GetColor", &CBaseSceneObject::GetColor)
        .Method("SetColor", &CBaseSceneObject::SetColor)
        .Method("GetSourceId", &CBaseSceneObject::GetSourceId)
        .Method("GetId", &CBaseSceneObject::GetId)
        .Method("GetFullId", &CBaseSceneObject::GetFullId)
        .Method("SetId", &CBaseSceneObject::SetId)
        .Method("GetHint", &CBaseSceneObject::GetHint)
        .Method("SetHint", &CBaseSceneObject::SetHint)
        .Method("Update", &CBaseSceneObject::Update)
        .Method("Draw", &CBaseSceneObject::Draw, lb::Required{1})
        .Method("DrawGame", &CBaseSceneObject::DrawGame, lb::Required{1})
        .Method("GetPoly", &CBaseSceneObject::GetPoly)
        .Method("IsContains", &CBaseSceneObject::IsContains)
        .Method("GetType", &CBaseSceneObject::GetType)
        .Method("GetParentScene", &CBaseSceneObject::GetParentScene)
        .Method("GetParentGroup", &CBaseSceneObject::GetParentGroup)
        .Method("SetParentGroup", &CBaseSceneObject::SetParentGroup)
        .Method("IsParentGroupVisible", &CBaseSceneObject::IsParentGroupVisible)
        .Method("RaiseFlag", &CBaseSceneObject::RaiseFlag)
        .Method("ReadFlag", &CBaseSceneObject::ReadFlag)
        .Method("ClearFlag", &CBaseSceneObject::ClearFlag)
        .Method("GetFlags", &CBaseSceneObject::GetFlags)
        .Method("SetFlags", &CBaseSceneObject::SetFlags)
        .Method("GetLuaScript", &CBaseSceneObject::GetLuaScript)
        .Method("SetLuaScript", &CBaseSceneObject::SetLuaScript)
        .Method("HasScript", &CBaseSceneObject::HasScript)
        .Method("DoDrawForEditor", &CBaseSceneObject::DoDrawForEditor, lb::Required{1})
        .Method("RaiseObjectFlag", &CBaseSceneObject::RaiseObjectFlag)
        .Method("ClearObjectFlag", &CBaseSceneObject::ClearObjectFlag)
        .Method("ReadObjectFlag", &CBaseSceneObject::ReadObjectFlag)
        .Method("GetObjectFlags", &CBaseSceneObject::GetObjectFlags)
        .Method("SetObjectFlags", &CBaseSceneObject::SetObjectFlags)
        // The copy belongs to the script until it hands it to a pointer or a container.
        .Method("Clone", &CBaseSceneObject::Clone, lb::Adopt{-1})
        .Method("Save", &CBaseSceneObject::Save)
        .Method("Load", &CBaseSceneObject::Load)
        .Method("GetTransparency", &CBaseSceneObject::GetTransparency)
        .Method("SetTransparency", &CBaseSceneObject::SetTransparency);
}

} // namespace

// The scene objects in the namespace's order; each file beside this one declares a stretch of it.
void DeclareSceneObjects(lb::Namespace& qe)
{
    // The tree node comes first, then the base object with its pointer class. This way
    // CSceneGroup, whose binding names CBaseSceneObject as its base, is added after them.
    qe.Add(TreeNodeClass());
    qe.Add(BaseSceneObjectClass());
    qe.Add(lb::DeclarePtrClass<CBaseSceneObject>("CBaseSceneObjectPtrT"));
    // The group goes first among the per-type declarations; the calls after it run in the order
    // written.
    DeclareSceneGroup(qe);
    DeclareSceneObjectAndObject(qe);
    DeclareAreaPoint(qe);
    DeclareImageAndClipObjects(qe);
    DeclareArea(qe);
}

} // namespace qe
