#include "bindings/qe/bind_qe.h"

#include <string>

#include <boost/intrusive_ptr.hpp>

#include "core/group_timer.h"
#include "core/settings.h"
#include "gui/button_widget.h"
#include "graphics/renderer.h"
#include "gui/window.h"
#include "lua/lua.h"
#include "luabind/declare.h"
#include "misc/anim/clip.h"
#include "misc/anim/clip_object.h"
#include "misc/string_format.h"
#include "misc/xml_writer.h"
#include "qe/alpha_effect.h"
#include "qe/alpha_image_widget.h"
#include "qe/area.h"
#include "qe/base_effect.h"
#include "qe/clip_object.h"
#include "qe/cursor.h"
#include "qe/effects_list.h"
#include "qe/image_object.h"
#include "qe/level.h"
#include "qe/lua_thread_manager.h"
#include "qe/object.h"
#include "qe/objects_box.h"
#include "qe/objects_box_widget.h"
#include "qe/quest.h"
#include "qe/quest_data.h"
#include "qe/scene.h"
#include "qe/scene_group.h"
#include "qe/scene_widget.h"
#include "qe/scene_object.h"
#include "qe/script_functions.h"
#include "qe/shader_draw.h"

namespace qe {

namespace {

namespace lb = qz::luabind;
using qz::misc::Vector;

// A singleton's table: a namespace holding `Instance`.
template <class F>
void AddSingletonTable(lb::Namespace& list, const char* name, F instance)
{
    lb::Namespace table(name);
    table.Function("Instance", instance);
    list.Add(std::move(table));
}

lb::Namespace DeclareMisc()
{
    lb::Namespace misc("misc");
    misc.Function("InitLeaveAreaEffectS15", &InitLeaveAreaEffectS15);
    misc.Function("InitObjectEffectS14", &InitObjectEffectS14);
    misc.Function("ReplaceImageInClip", &ReplaceImageInClip);
    misc.Function("ReplaceTextInClip", &ReplaceTextInClip);
    misc.Function("FindChildClipById", &FindChildClipById);
    return misc;
}

void DeclareFreeFunctions(lb::Namespace& qe)
{
    using Text = std::u16string;
    qe.Function("StringFormat", static_cast<Text (*)(const Text&, const Text&)>(&qz::misc::StringFormat));
    qe.Function("StringFormat", static_cast<Text (*)(const Text&, int, int)>(&qz::misc::StringFormat));
    qe.Function("ChangeCursorPos", &ChangeCursorPos);
    qe.Function("PrepareProfileName", &PrepareProfileName);
    qe.Function("ReplaceDollarByS", &ReplaceDollarByS);
    qe.Function("StartLevel", &StartLevel);
    qe.Function("TreeNodeToInt", &TreeNodeToInt);
    qe.Function("IntToIntTreeNode", &IntToIntTreeNode);
    qe.Function("OnClose", &OnClose);
    qe.Function("FindObjectInventCondition", &FindObjectInventCondition);
    qe.Function("GetClipTime", &GetClipTime);
    qe.Function("Clip_GetObjectById", &Clip_GetObjectById);
}

// The quest data image: never owned by Lua. A level it builds is not adopted either: the script
// holds it through a qe.CLevelPtrT, which frees it with its last reference.
void DeclareQuestData(lb::Namespace& qe)
{
    qe.Add(lb::Class<CQuestData>("CQuestData")
               .Method("Load", &CQuestData::Load)
               .Method("CreateLevel", &CQuestData::CreateLevel));
    AddSingletonTable(qe, "g_QuestData", +[]() { return &g_QuestData::Instance(); });
}

void DeclareServices(lb::Namespace& qe)
{
    qe.Add(lb::Class<CLuaThreadManager>("CLuaThreadManager")
               .Method("Clear", &CLuaThreadManager::Clear)
               .Method("SetLua", &CLuaThreadManager::SetLua)
               .Method("SetTimer", &CLuaThreadManager::SetTimer)
               .Method("Error", &CLuaThreadManager::Error)
               .Method("GetElapsedTime", &CLuaThreadManager::GetElapsedTime));
    AddSingletonTable(qe, "g_LuaThreadManager", +[]() { return &g_LuaThreadManager::Instance(); });
}

void DeclareWidgets(lb::Namespace& qe)
{
    qe.Add(lb::Class<CSceneWidget>("CSceneWidget")
               .Base<qz::gui::CWidget>()
               .Constructor(+[]() { return new CSceneWidget(); })
               .Constructor(+[](const std::string& templateId, bool showBorder,
                                const qz::core::CSettingsGroup& templates) {
                   return new CSceneWidget(templateId, showBorder, templates);
               })
               .Method("SetScene", &CSceneWidget::SetScene)
               .Method("GetScene", &CSceneWidget::GetScene)
               .Method("CloseChildScenes", &CSceneWidget::CloseChildScenes)
               .Method("CloseChildSceneById", &CSceneWidget::CloseChildSceneById)
               .Method("GetSceneId", &CSceneWidget::GetSceneId)
               .Method("RunMouseCickScript", &CSceneWidget::RunMouseCickScript, lb::Required{1})
               .Method("RunIventoryClickScript",
                       +[](CSceneWidget&, CBaseSceneObject* object) { CSceneWidget::RunIventoryClickScript(object); },
                       lb::Required{1})
               .Method("OnMouseDown", +[](CSceneWidget& w, const Vector<int>& pos, int button, int modifiers,
                                          bool pass) { return w.OnMouseDown(pos, button, modifiers, pass); })
               .Method("OnMouseUp", +[](CSceneWidget& w, const Vector<int>& pos, int button, int modifiers,
                                        bool pass) { return w.OnMouseUp(pos, button, modifiers, pass); })
               .Method("SetInitPos", &CSceneWidget::SetInitPos)
               .Method("GetInitPos", &CSceneWidget::GetInitPos)
               .Method("SetCloseButtonText", &CSceneWidget::SetCloseButtonText)
               .Method("UpdateCloseButtonPos", &CSceneWidget::UpdateCloseButtonPos)
               .Method("DisableCloseButton", &CSceneWidget::DisableCloseButton)
               .Method("IsDead", &CSceneWidget::IsDead)
               .Method("SetTransformationMatrix", &CSceneWidget::SetTransformationMatrix)
               .Method("GetTransformationMatrix", &CSceneWidget::GetTransformationMatrix)
               .Method("GetCloseButton", &CSceneWidget::GetCloseButton)
               .Method("UpdateFocusedObject",
                       +[](CSceneWidget& w) { w.UpdateFocusedObject(); }));
    qe.Add(lb::DeclarePtrClass<CSceneWidget>("CSceneWidgetPtrT"));
    qe.Add(lb::Class<CObjectsBoxWidget>("CObjectsBoxWidget")
               .Base<qz::gui::CWidget>()
               .Constructor(+[]() { return static_cast<CObjectsBoxWidget*>(CreateObjectsBoxWidget()); })
               .Method("SetObjectsBox", &CObjectsBoxWidget::SetObjectsBox)
               .Method("GetSelectedObject", &CObjectsBoxWidget::GetSelectedObject)
               .Method("GetOverObject", &CObjectsBoxWidget::GetOverObject));
    qe.Add(lb::DeclarePtrClass<CObjectsBoxWidget>("CObjectsBoxWidgetPtrT"));
}

void DeclareSceneObjects(lb::Namespace& qe)
{
    qe.Add(lb::Class<CTreeNode>("CTreeNode"));
    qe.Add(lb::Class<CBaseSceneObject>("CBaseSceneObject")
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
               .Method("GetSourceId", &CBaseSceneObject::GetSourceId)
               .Method("GetId", &CBaseSceneObject::GetId)
               .Method("GetFullId", &CBaseSceneObject::GetFullId)
               .Method("SetId", &CBaseSceneObject::SetId)
               .Method("GetHint", &CBaseSceneObject::GetHint)
               .Method("SetHint", &CBaseSceneObject::SetHint)
               .Method("GetType", &CBaseSceneObject::GetType)
               .Method("GetParentScene", &CBaseSceneObject::GetParentScene)
               .Method("GetParentGroup", &CBaseSceneObject::GetParentGroup)
               .Method("IsParentGroupVisible", &CBaseSceneObject::IsParentGroupVisible)
               .Method("RaiseFlag", &CBaseSceneObject::RaiseFlag)
               .Method("ReadFlag", &CBaseSceneObject::ReadFlag)
               .Method("ClearFlag", &CBaseSceneObject::ClearFlag)
               .Method("GetFlags", &CBaseSceneObject::GetFlags)
               .Method("SetFlags", &CBaseSceneObject::SetFlags)
               .Method("GetLuaScript", &CBaseSceneObject::GetLuaScript)
               .Method("SetLuaScript", &CBaseSceneObject::SetLuaScript)
               .Method("HasScript", &CBaseSceneObject::HasScript)
               .Method("RaiseObjectFlag", &CBaseSceneObject::RaiseObjectFlag)
               .Method("ClearObjectFlag", &CBaseSceneObject::ClearObjectFlag)
               .Method("ReadObjectFlag", &CBaseSceneObject::ReadObjectFlag)
               .Method("GetObjectFlags", &CBaseSceneObject::GetObjectFlags)
               .Method("SetObjectFlags", &CBaseSceneObject::SetObjectFlags)
               .Method("GetTransparency", &CBaseSceneObject::GetTransparency)
               .Method("SetTransparency", &CBaseSceneObject::SetTransparency));
    qe.Add(lb::DeclarePtrClass<CBaseSceneObject>("CBaseSceneObjectPtrT"));
    qe.Add(lb::Class<CSceneGroup>("CSceneGroup")
               .Base<CBaseSceneObject>()
               .Constructor<>()
               .Method("EnumChilds", &CSceneGroup::EnumChilds)
               .Method("IsCurrent", &CSceneGroup::IsCurrent)
               .Method("SetCurrent", +[](CSceneGroup& g, const ObjectId& id, bool hold, float fadeTime,
                                         qz::core::CGroupTimer* timer) { g.SetCurrent(id, hold, fadeTime, timer); })
               .Method("SetCurrentByNumber", &CSceneGroup::SetCurrentByNumber)
               .Method("GetFirstVisibleState", &CSceneGroup::GetFirstVisibleState)
               .Method("FindState", &CSceneGroup::FindState)
               .Method("GetStateById", &CSceneGroup::GetStateById));
    qe.Add(lb::DeclarePtrClass<CSceneGroup>("CSceneGroupPtrT"));
    qe.Add(lb::Class<CSceneObject>("CSceneObject")
               .Base<CBaseSceneObject>()
               .Method("GetSound", &CSceneObject::GetSound)
               .Method("SetSound", &CSceneObject::SetSound));
    qe.Add(lb::DeclarePtrClass<CSceneObject>("CSceneObjectPtrT"));
    qe.Add(lb::Class<CObject>("CObject")
               .Base<CSceneObject>()
               .Method("GetSourceSize", &CObject::GetSourceSize)
               .Method("SetPos", +[](CObject& o, Vector<float> pos) { static_cast<CBaseSceneObject&>(o).SetPos(pos); }));
    qe.Add(lb::Class<CImageObject>("CImageObject")
               .Base<CObject>()
               .Constructor<>()
               .Method("SetTextureId", &CImageObject::SetTextureId));
    qe.Add(lb::Class<CClipObject>("CClipObject")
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
               .Method("IsUsingAlpha", &CClipObject::IsUsingAlpha));
    qe.Add(lb::Class<CArea>("CArea")
               .Base<CSceneObject>()
               .Constructor<>()
               .Method("EnumPoints", &CArea::EnumPoints)
               .Method("UpdatePosition", &CArea::UpdatePosition));
}

// The list's own counted reference to `item`, empty when the list lacks it: removal goes through
// it, so a level or scene that Lua owns (count 0) is never wrapped in a temporary pointer that
// would free it.
template <class List, class T>
typename List::value_type FindHeld(const List& list, const T& item)
{
    for (const auto& held : list)
        if (held.get() == &item) return held;
    return {};
}

void DeclareQuestTree(lb::Namespace& qe)
{
    qe.Add(lb::Class<CQuest>("CQuest")
               .Base<CTreeNode>()
               .Constructor<>()
               .Constructor<const CQuest&>()
               .Method("Load", +[](CQuest& q) { q.Load(); })
               .Method("Save", +[](const CQuest& q, const std::u16string& path) { q.Save(path); })
               .Method("EnumLevels", &CQuest::EnumLevels)
               .Method("InsertLevel", +[](CQuest& q, CLevelPtr level, CLevel* after) { q.InsertLevel(level, after); },
                       lb::Required{1})
               .Method("RemoveLevel", +[](CQuest& q, CLevel& level) {
                   if (const CLevelPtr held = FindHeld(q.GetLevelList(), level)) q.RemoveLevel(held);
               })
               .Method("GetLevelById", &CQuest::GetLevelById)
               .Method("GetLevels", +[](CQuest& q) { return q.GetLevels(); })
               .Method("GetLevels", +[](const CQuest& q) { return q.GetLevels(); }));
    qe.Add(lb::Class<CLevel>("CLevel")
               .Base<CTreeNode>()
               .Constructor<>()
               .Constructor<const CLevel&>()
               .Method("GetSceneById", &CLevel::GetSceneById)
               .Method("Clone", &CLevel::Clone, lb::Adopt{-1})
               .Method("UpdateLinks", &CLevel::UpdateLinks)
               .Method("EnumScenes", &CLevel::EnumScenes)
               .Method("GetId", &CLevel::GetId)
               .Method("SetId", &CLevel::SetId)
               .Method("InsertScene", +[](CLevel& l, CScenePtr scene, CScene* after) { l.InsertScene(scene, after); },
                       lb::Required{1})
               .Method("RemoveScene", +[](CLevel& l, CScene& scene) {
                   if (const CScenePtr held = FindHeld(l.GetSceneList(), scene)) l.RemoveScene(held);
               })
               .Method("GetScenes", +[](CLevel& l) { return l.GetScenes(); })
               .Method("GetScenes", +[](const CLevel& l) { return l.GetScenes(); })
               .Method("RemoveObject", &CLevel::RemoveObject)
               .Constant("ScriptLevel", CLevel::ScriptLevel)
               .Constant("ScriptStart", CLevel::ScriptStart)
               .Constant("ScriptCount", CLevel::ScriptCount)
               .Method("GetLuaScript", &CLevel::GetLuaScript)
               .Method("SetLuaScript", &CLevel::SetLuaScript)
               .Method("RunStartLevelScript", &CLevel::RunStartLevelScript)
               .Method("RunLevelScript", &CLevel::RunLevelScript)
               .Method("SetShowChildSceneAreas", &CLevel::SetShowChildSceneAreas)
               .Method("GetShowChildSceneAreas", &CLevel::GetShowChildSceneAreas)
               .Method("UpdateHint", &CLevel::UpdateHint)
               .Method("UpdateFocusedObject", &CLevel::UpdateFocusedObject)
               .Method("GetFocusedObject", &CLevel::GetFocusedObject)
               .Method("FindObjectById", &CLevel::FindObjectById)
               .Method("Load", &CLevel::Load)
               .Method("Save", &CLevel::Save)
               .Method("ClearObjectsList", &CLevel::ClearObjectsList));
    qe.Add(lb::DeclarePtrClass<CLevel>("CLevelPtrT"));
    qe.Add(lb::Class<CScene>("CScene")
               .Base<CTreeNode>()
               .Constructor<>()
               .Constant("FlagMainScene", CScene::FlagMainScene)
               .Constant("FlagSceneInNewWindow", CScene::FlagSceneInNewWindow)
               .Method("RunSceneScript", &CScene::RunSceneScript)
               .Method("GetOffset", &CScene::GetOffset)
               .Method("GetId", &CScene::GetId)
               .Method("EnumObjects", &CScene::EnumObjects)
               .Method("FindObjectById", &CScene::FindObjectById)
               .Method("EnumChilds", &CScene::EnumChilds)
               .Method("EnumAreas", &CScene::EnumAreas)
               .Method("SetId", &CScene::SetId)
               .Method("SetSize", &CScene::SetSize)
               .Method("GetSize", &CScene::GetSize)
               .Method("SetOffset", &CScene::SetOffset)
               .Method("RaiseFlag", &CScene::RaiseFlag)
               .Method("ClearFlag", &CScene::ClearFlag)
               .Method("ReadFlag", &CScene::ReadFlag)
               .Method("GetFlags", &CScene::GetFlags)
               .Method("SetFlags", &CScene::SetFlags)
               .Method("GetScript", &CScene::GetScript)
               .Method("SetScript", &CScene::SetScript)
               .Method("GetGroupId", &CScene::GetGroupId)
               .Method("SetGroupId", &CScene::SetGroupId)
               .Method("GetParentLevel", &CScene::GetParentLevel)
               .Method("IsContentObject", &CScene::IsContentObject)
               .Method("IsContentArea", &CScene::IsContentArea));
    qe.Add(lb::DeclarePtrClass<CScene>("CScenePtrT"));
}

void DeclareInventory(lb::Namespace& qe)
{
    qe.Add(lb::Class<CObjectsBox>("CObjectsBox")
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
               .Method("GetObjects", +[](const CObjectsBox& b) { return b.GetObjects(); }));
    qe.Add(lb::DeclarePtrClass<CObjectsBox>("CObjectsBoxPtrT"));
    qe.Add(lb::Class<BoxItem>("BoxItem")
               .Constructor<CBaseSceneObject*, CSceneObject*>()
               .Property("Item", &BoxItem::Item)
               .Property("InventState", &BoxItem::InventState));
}

void DeclareEffects(lb::Namespace& qe)
{
    qe.Add(lb::Class<CEffectsList>("CEffectsList")
               .Constructor<>()
               .Method("Update", &CEffectsList::Update)
               .Method("AddEffect", +[](CEffectsList& list, boost::intrusive_ptr<CBaseEffect> effect) {
                   list.AddEffect(effect);
               })
               .Method("Clear", &CEffectsList::Clear));
    AddSingletonTable(qe, "g_EffectsList", +[]() { return &g_EffectsList::Instance(); });
    qe.Add(lb::Class<CBaseEffect>("CBaseEffect").Constructor<>());
    qe.Add(lb::DeclarePtrClass<CBaseEffect>("CBaseEffectPtrT"));
    qe.Add(lb::Class<CAlphaEffect>("CAlphaEffect")
               .Base<CBaseEffect>()
               .Constructor(+[](boost::intrusive_ptr<CBaseSceneObject> object, bool fadeIn, bool hold, float duration,
                                const qz::core::CGroupTimer* timer) {
                   return new CAlphaEffect(object.get(), fadeIn, hold, duration,
                                           const_cast<qz::core::CGroupTimer*>(timer));
               }));
    qe.Add(lb::DeclarePtrClass<CAlphaEffect>("CAlphaEffectPtrT"));
}

void DeclareCursor(lb::Namespace& qe)
{
    qe.Add(lb::Class<CCursor>("CCursor")
               .Constructor<>()
               .Method("Draw", &CCursor::Draw)
               .Method("ClearCursor", &CCursor::ClearCursor)
               .Method("SetCursorObject", &CCursor::SetCursorObject)
               .Method("GetCursorObject", &CCursor::GetCursorObject)
               .Method("SetWorkAreaSize", &CCursor::SetWorkAreaSize)
               .Method("SetWorkAreaOffset", &CCursor::SetWorkAreaOffset)
               .Method("SetIsDrag", &CCursor::SetIsDrag)
               .Method("GetIsDrag", &CCursor::GetIsDrag)
               .Method("SetShowHints", &CCursor::SetShowHints)
               .Method("GetShowHints", &CCursor::GetShowHints)
               .Method("SetHintOffset", &CCursor::SetHintOffset)
               .Method("GetHintOffset", &CCursor::GetHintOffset)
               .Method("SetHintText", &CCursor::SetHintText)
               .Method("GetHintText", &CCursor::GetHintText)
               .Method("SetCursorObjectScale", &CCursor::SetCursorObjectScale)
               .Method("SetObjectOffset", &CCursor::SetObjectOffset)
               .Method("SetPreObjectOffset", &CCursor::SetPreObjectOffset)
               .Method("SetPreObject", &CCursor::SetPreObject)
               .Method("SetObjectWidth", &CCursor::SetObjectWidth)
               .Method("SetHintFont", &CCursor::SetHintFont)
               .Method("SetDisableHints", &CCursor::SetDisableHints)
               .Method("GetDisableHints", &CCursor::GetDisableHints)
               .Method("ShowCursorObjectHint", &CCursor::ShowCursorObjectHint));
    qe.Add(lb::DeclarePtrClass<CCursor>("CCursorPtrT"));
    AddSingletonTable(qe, "g_Cursor", +[]() { return &g_Cursor::Instance(); });
}

// The image widget's two constructors; the widget then takes the mouse on its opaque pixels.
void DeclareAlphaImageWidget(lb::Namespace& qe)
{
    using qz::gui::WidgetId;
    qe.Add(lb::Class<CAlphaImageWidget>("CAlphaImageWidget")
               .Base<qz::gui::CImageWidget>()
               .Constructor(+[](const WidgetId& image, const WidgetId& id, unsigned layer, int mask) {
                   return new CAlphaImageWidget(image, id, int(layer), uint32_t(mask));
               })
               .Constructor(+[](const qz::graphics::CImage& image, const WidgetId& id, unsigned layer, int mask) {
                   return new CAlphaImageWidget(image, id, int(layer), uint32_t(mask));
               }));
    qe.Add(lb::DeclarePtrClass<CAlphaImageWidget>("CAlphaImageWidgetPtrT"));
}

// Made by scripts and owned by them; no pointer class.
void DeclareShaderDraw(lb::Namespace& qe)
{
    qe.Add(lb::Class<CShaderDraw>("CShaderDraw")
               .Constructor<>()
               .Method("Init", &CShaderDraw::Init)
               .Method("LoadShader", &CShaderDraw::LoadShader)
               .Method("SetShaderValue", &CShaderDraw::SetShaderValue)
               .Method("StartSurface", &CShaderDraw::StartSurface)
               .Method("FlushSurface", &CShaderDraw::FlushSurface)
               .Method("SetTargetShaderSurface", &CShaderDraw::SetTargetShaderSurface)
               .Method("IsShadersEnabled", &CShaderDraw::IsShadersEnabled));
}

} // namespace

// Runs on the main state at start-up and again on every level state `StartLevel` is given.
void BindQuestEngineToLua(qz::lua::CLua& host)
{
    lb::CurrentHost scope(host);
    lb::Namespace qe("qe");
    qe.Add(DeclareMisc());
    DeclareFreeFunctions(qe);
    DeclareQuestData(qe);
    DeclareServices(qe);
    DeclareWidgets(qe);
    DeclareSceneObjects(qe);
    DeclareQuestTree(qe);
    DeclareInventory(qe);
    DeclareEffects(qe);
    DeclareCursor(qe);
    DeclareAlphaImageWidget(qe);
    DeclareShaderDraw(qe);
    host.Insert(qe);
}

} // namespace qe
