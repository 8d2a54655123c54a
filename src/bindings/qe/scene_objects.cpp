#include <boost/intrusive_ptr.hpp>

#include "bindings/qe/qe_groups.h"
#include "core/group_timer.h"
#include "core/settings_group.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "misc/xml_writer.h"
#include "misc/anim/clip.h"
#include "misc/anim/clip_object.h"
#include "qe/area.h"
#include "qe/area_point.h"
#include "qe/clip_object.h"
#include "qe/image_object.h"
#include "qe/object.h"
#include "qe/scene.h"
#include "qe/scene_group.h"
#include "qe/scene_object.h"

namespace qe {

namespace lb = qz::luabind;
using qz::misc::Vector;

namespace {

using GroupChildIterator = qz::misc::CGenericIterator<CSceneGroup::Children>;
using ConstGroupChildIterator = qz::misc::CConstGenericIterator<CSceneGroup::Children>;
using PointIterator = qz::misc::CGenericIterator<CArea::Points>;
using ConstPointIterator = qz::misc::CConstGenericIterator<CArea::Points>;

lb::Class<CTreeNode> TreeNodeClass()
{
    return lb::Class<CTreeNode>("CTreeNode");
}

lb::Class<CBaseSceneObject> BaseSceneObjectClass()
{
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

lb::Class<CSceneGroup> SceneGroupClass()
{
    return lb::Class<CSceneGroup>("CSceneGroup")
        .Base<CBaseSceneObject>()
        .Constructor<>()
        .Method("RemoveChild", &CSceneGroup::RemoveChild)
        .Method("InsertChild", &CSceneGroup::InsertChild, lb::Required{1})
        .Method("EnumChilds", &CSceneGroup::EnumChilds)
        .Method("GetChilds", static_cast<GroupChildIterator (CSceneGroup::*)()>(&CSceneGroup::GetChilds))
        .Method("GetChilds", static_cast<ConstGroupChildIterator (CSceneGroup::*)() const>(&CSceneGroup::GetChilds))
        .Method("RaiseFlag", &CBaseSceneObject::RaiseFlag)
        .Method("ClearFlag", &CBaseSceneObject::ClearFlag)
        .Method("ReadFlag", &CBaseSceneObject::ReadFlag)
        .Method("GetFlags", &CBaseSceneObject::GetFlags)
        .Method("SetFlags", &CBaseSceneObject::SetFlags)
        .Method("IsCurrent", &CSceneGroup::IsCurrent)
        .Method("SetCurrent", +[](CSceneGroup& g, const ObjectId& id, bool hold, float fadeTime,
                                  qz::core::CGroupTimer* timer) { g.SetCurrent(id, hold, fadeTime, timer); })
        .Method("SetCurrentByNumber", &CSceneGroup::SetCurrentByNumber)
        .Method("GetFirstVisibleState", &CSceneGroup::GetFirstVisibleState)
        .Method("FindState", &CSceneGroup::FindState)
        .Method("GetStateById", &CSceneGroup::GetStateById);
}

lb::Class<CSceneObject> SceneObjectClass()
{
    return lb::Class<CSceneObject>("CSceneObject")
        .Base<CBaseSceneObject>()
        .Method("GetSourceId", &CBaseSceneObject::GetSourceId)
        .Method("GetPos", &CBaseSceneObject::GetPos)
        .Method("GetAngle", &CBaseSceneObject::GetAngle)
        .Method("SetAngle", &CBaseSceneObject::SetAngle)
        .Method("SetPos", &CBaseSceneObject::SetPos)
        .Method("SetSize", &CBaseSceneObject::SetSize)
        .Method("GetSize", &CBaseSceneObject::GetSize)
        .Method("GetColor", &CBaseSceneObject::GetColor)
        .Method("SetColor", &CBaseSceneObject::SetColor)
        .Method("GetSound", &CSceneObject::GetSound)
        .Method("SetSound", &CSceneObject::SetSound);
}

lb::Class<CObject> ObjectClass()
{
    return lb::Class<CObject>("CObject")
        .Base<CSceneObject>()
        .Method("GetSourceSize", &CObject::GetSourceSize)
        .Method("SetPos", +[](CObject& o, Vector<float> pos) { static_cast<CBaseSceneObject&>(o).SetPos(pos); })
        .Method("GetSize", &CBaseSceneObject::GetSize)
        .Method("SetSize", &CBaseSceneObject::SetSize);
}

lb::Class<CImageObject> ImageObjectClass()
{
    return lb::Class<CImageObject>("CImageObject")
        .Base<CObject>()
        .Constructor<>()
        .Method("SetTextureId", &CImageObject::SetTextureId)
        // The texture stays the texture manager's (or the script's); the object only points to it.
        .Method("SetTexture", &CImageObject::SetTexture, lb::Adopt{1})
        .Method("PlayFromStart", &CImageObject::PlayFromStart)
        .Method("GetTotalTime", &CImageObject::GetTotalTime);
}

lb::Class<CClipObject> ClipObjectClass()
{
    return lb::Class<CClipObject>("CClipObject")
        .Base<CObject>()
        .Constructor<>()
        .Method("GetClip", &CClipObject::GetClip)
        .Method("SetClipId", &CClipObject::SetClipId)
        .Method("GetClipTime", &CClipObject::GetClipTime)
        .Method("Play", &CClipObject::Play)
        .Method("Stop", &CClipObject::Stop)
        .Method("Pause", &CClipObject::Pause)
        .Method("DisableSounds", &CClipObject::DisableSounds)
        .Method("UseAlpha", &CClipObject::UseAlpha)
        .Method("IsUsingAlpha", &CClipObject::IsUsingAlpha);
}

lb::Class<CAreaPoint> AreaPointClass()
{
    return lb::Class<CAreaPoint>("CAreaPoint")
        .Constructor<const Vector<float>&>()
        .Method("GetPos", &CAreaPoint::GetPos)
        .Method("SetPos", &CAreaPoint::SetPos);
}

lb::Class<CArea> AreaClass()
{
    return lb::Class<CArea>("CArea")
        .Base<CSceneObject>()
        .Constructor<>()
        .Method("PointIsNearToContour", &CArea::PointIsNearToContour)
        .Method("GetNearestPoint", &CArea::GetNearestPoint)
        .Method("GetNearestPointOnBorder", &CArea::GetNearestPointOnBorder)
        .Method("GetNearestIntersect", &CArea::GetNearestIntersect)
        .Method("UpdatePosition", &CArea::UpdatePosition)
        .Method("InsertPoint", &CArea::InsertPoint, lb::Required{1})
        .Method("RemovePoint", &CArea::RemovePoint)
        .Method("EnumPoints", &CArea::EnumPoints)
        .Method("GetPoints", static_cast<PointIterator (CArea::*)()>(&CArea::GetPoints))
        .Method("GetPoints", static_cast<ConstPointIterator (CArea::*)() const>(&CArea::GetPoints));
}

} // namespace

void DeclareSceneObjects(lb::Namespace& qe)
{
    qe.Add(TreeNodeClass());
    qe.Add(BaseSceneObjectClass());
    qe.Add(lb::DeclarePtrClass<CBaseSceneObject>("CBaseSceneObjectPtrT"));
    qe.Add(SceneGroupClass());
    lb::Namespace group("CSceneGroup");
    group.Add(lb::DeclareGenericIteratorClass<GroupChildIterator>("GroupChildIteratorT"));
    group.Add(lb::DeclareGenericIteratorClass<ConstGroupChildIterator>("ConstGroupChildIteratorT"));
    qe.Add(std::move(group));
    qe.Add(lb::DeclarePtrClass<CSceneGroup>("CSceneGroupPtrT"));
    qe.Add(SceneObjectClass());
    qe.Add(lb::DeclarePtrClass<CSceneObject>("CSceneObjectPtrT"));
    qe.Add(ObjectClass());
    qe.Add(AreaPointClass());
    qe.Add(lb::DeclarePtrClass<CAreaPoint>("CAreaPointPtrT"));
    qe.Add(ImageObjectClass());
    qe.Add(ClipObjectClass());
    qe.Add(AreaClass());
    lb::Namespace area("CArea");
    area.Add(lb::DeclareGenericIteratorClass<PointIterator>("PointIteratorT"));
    area.Add(lb::DeclareGenericIteratorClass<ConstPointIterator>("ConstPointIteratorT"));
    qe.Add(std::move(area));
}

} // namespace qe
