/*
 * Holds a scene's objects and areas, loads and saves them as settings-tree elements, and updates
 * and draws them. Every change to the three lists raises m_ListChanges. Insert and Remove do not
 * rebuild the flattened child list, so UpdateTotalChildList must follow them, as AddNewImage
 * shows. Updating and drawing walk the lists from back to front.
 */
#include "qe/scene.h"

#include "core/settings_group.h"
#include "graphics/renderer.h"
#include "lua/lua.h"
#include "luabind/call_lua.h"
#include "misc/float_matrix.h"
#include "misc/xml_writer.h"
#include "qe/area.h"
#include "qe/child_list.h"
#include "qe/clip_object.h"
#include "qe/image_object.h"
#include "qe/level.h"
#include "qe/scene_group.h"

namespace qe {

using qz::misc::Vector;

CBaseSceneObject* CreateObjectByType(const qz::core::CSettingsGroup* node, bool stateOnly)
{
    // The object is loaded before it is returned. An unknown type returns null without allocating
    // anything.
    if (!node) return nullptr;
    const std::string& type = node->GetValue("type");
    CBaseSceneObject* object = nullptr;
    if (type == "image") object = new CImageObject;
    else if (type == "clip") object = new CClipObject;
    else return nullptr;
    object->Load(node, stateOnly);
    return object;
}

CBaseSceneObject* CreateObjectFromXml(const qz::core::CSettingsGroup* node, bool stateOnly)
{
    if (!node) return nullptr;
    if (node->GetId() == "object") return CreateObjectByType(node, stateOnly);
    if (node->GetId() == "group") {
        auto* group = new CSceneGroup;
        group->Load(node, stateOnly);
        return group;
    }
    return nullptr;
}

void CScene::SetParentLevel(CLevel* level)
{
    m_ParentLevel.Reset(level, level);
}

void CScene::RemoveObject(CBaseSceneObject& object)
{
    ++m_ListChanges;
    // Every entry for this object is removed from m_Objects only; m_Children keeps it until
    // UpdateTotalChildList runs.
    RemoveEvery(m_Objects, &object);
}

void CScene::InsertObject(const CBaseSceneObjectPtr& object, CBaseSceneObject* after)
{
    ++m_ListChanges;
    object->SetParentScene(this);
    InsertBehind(m_Objects, object, after);
}

void CScene::RemoveArea(CBaseSceneObject& area)
{
    ++m_ListChanges;
    RemoveEvery(m_Areas, &area);
}

void CScene::InsertArea(const CBaseSceneObjectPtr& area, CBaseSceneObject* after)
{
    ++m_ListChanges;
    area->SetParentScene(this);
    InsertBehind(m_Areas, area, after);
}

// Only one level of groups is flattened: each group is replaced by the entries of its own child
// list. Example: objects [A, G{B, C}, D] give children [A, B, C, D].
void CScene::UpdateTotalChildList()
{
    ++m_ListChanges;
    m_Children.clear();
    for (const auto& object : m_Objects) {
        if (object->GetType() == CBaseSceneObject::GroupType) {
            for (const auto& state : static_cast<CSceneGroup&>(*object).GetChildList()) m_Children.push_back(state);
        } else {
            m_Children.push_back(object);
        }
    }
}

// Searches from the back, so with duplicate ids the last entry wins. It does not look inside
// groups and does not check the removed flag.
CBaseSceneObject* CScene::IsContentObject(const ObjectId& id) const
{
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        if ((*it)->GetId() == id) return it->get();
    return nullptr;
}

CBaseSceneObject* CScene::IsContentArea(const ObjectId& id) const
{
    for (auto it = m_Areas.rbegin(); it != m_Areas.rend(); ++it)
        if ((*it)->GetId() == id) return it->get();
    return nullptr;
}

// Objects are searched front to back. A skipped removed group hides its states too, and a group is
// matched before its states. Areas are searched last and are never skipped for the removed flag.
template <class Match>
CBaseSceneObject* CScene::FindObject(bool inGroups, bool includeRemoved, Match match) const
{
    for (const auto& object : m_Objects) {
        if (!includeRemoved && object->ReadObjectFlag(CBaseSceneObject::ObjectFlagRemoved)) continue;
        if (match(*object)) return object.get();
        if (inGroups && object->GetType() == CBaseSceneObject::GroupType)
            for (const auto& state : static_cast<CSceneGroup&>(*object).GetChildList())
                if (match(*state)) return state.get();
    }
    for (const auto& area : m_Areas)
        if (match(*area)) return area.get();
    return nullptr;
}

CBaseSceneObject* CScene::FindObjectById(const ObjectId& id, bool inGroups, bool includeRemoved) const
{
    return FindObject(inGroups, includeRemoved, [&](const CBaseSceneObject& o) { return o.GetId() == id; });
}

CBaseSceneObject* CScene::FindObjectByFullId(const std::string& fullId, bool inGroups, bool includeRemoved) const
{
    return FindObject(inGroups, includeRemoved, [&](const CBaseSceneObject& o) { return o.GetFullId() == fullId; });
}

// The script text becomes the body of quest.on_show_scene(_current_scene), defined anew on each
// call and then called with this scene. An empty script or a missing Lua state runs nothing.
void CScene::RunSceneScript()
{
    if (m_Script.empty()) return;
    qz::lua::CLua* lua = qz::lua::GetLua("qe_level");
    if (!lua) return;
    lua->Run("function quest.on_show_scene(_current_scene)\n" + m_Script + "\nend");
    qz::luabind::CallLuaProcedure(*lua, "quest.on_show_scene", this);
}

void CScene::Update()
{
    // Walks the flattened list, so group states update one by one and removed objects are not
    // skipped, unlike UpdateGame.
    for (auto it = m_Children.rbegin(); it != m_Children.rend(); ++it) (*it)->Update();
}

void CScene::UpdateGame()
{
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        if (!(*it)->ReadObjectFlag(CBaseSceneObject::ObjectFlagRemoved)) (*it)->Update();
}

void CScene::DrawGame(qz::graphics::CRenderer* renderer) const
{
    renderer->PushState();
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it) {
        const CBaseSceneObject& object = **it;
        // A hidden object is still drawn while its transparency is above -1, but a removed object
        // is never drawn.
        if (object.ReadObjectFlag(CBaseSceneObject::ObjectFlagHidden) && !(object.GetTransparency() > -1.0f)) continue;
        if (object.ReadObjectFlag(CBaseSceneObject::ObjectFlagRemoved)) continue;
        object.DrawGame(renderer);
    }
    // Areas are drawn only when the parent level exists and asks for them.
    if (const CLevel* level = m_ParentLevel.Get(); level && level->GetShowChildSceneAreas())
        for (auto it = m_Areas.rbegin(); it != m_Areas.rend(); ++it) (*it)->Draw(renderer);
    renderer->PopState();
}

void CScene::Draw(qz::graphics::CRenderer* renderer) const
{
    renderer->PushState();
    for (auto it = m_Children.rbegin(); it != m_Children.rend(); ++it) (*it)->DoDrawForEditor(renderer);
    renderer->PopState();
}

void CScene::DrawInEditor(qz::graphics::CRenderer* renderer) const
{
    renderer->PushState();
    // The scene outline is drawn from (0, 0) to (width, height) after the scene offset is applied.
    renderer->ApplyMatrix(qz::misc::MatrixTranslation(m_Offset.x, m_Offset.y));
    qz::graphics::Color white(255, 255, 255, 255);
    float w = m_Size.x, h = m_Size.y;
    renderer->RenderLine({0.0f, 0.0f}, {w, 0.0f}, white);
    renderer->RenderLine({0.0f, 0.0f}, {0.0f, h}, white);
    renderer->RenderLine({w, 0.0f}, {w, h}, white);
    renderer->RenderLine({0.0f, h}, {w, h}, white);
    Draw(renderer);
    for (auto it = m_Areas.rbegin(); it != m_Areas.rend(); ++it) {
        renderer->PushState();
        Vector<float> p = (*it)->GetPos();
        // Corners are in scene coordinates already: cancel the editor drawing's translation.
        renderer->ApplyMatrix(qz::misc::MatrixTranslation(-p.x, -p.y));
        (*it)->DoDrawForEditor(renderer);
        renderer->PopState();
    }
    renderer->PopState();
}

CScene* CScene::Clone() const
{
    // The copy constructor copies the shared pointers, so the lists are cleared and refilled with
    // clones that point to the copy. Clones that return null are dropped, and the flattened list
    // is rebuilt at the end.
    auto* copy = new CScene(*this);
    copy->m_Objects.clear();
    copy->m_Areas.clear();
    copy->m_Children.clear();
    for (const auto& area : m_Areas) {
        CBaseSceneObjectPtr cloned(area->Clone());
        if (!cloned) continue;
        cloned->SetParentScene(copy);
        copy->m_Areas.push_back(cloned);
    }
    for (const auto& object : m_Objects) {
        CBaseSceneObjectPtr cloned(object->Clone());
        if (!cloned) continue;
        cloned->SetParentScene(copy);
        copy->m_Objects.push_back(cloned);
    }
    copy->UpdateTotalChildList();
    return copy;
}

// In stateOnly mode only the id and each object's and area's own state are written.
void CScene::Save(qz::misc::CXmlElement& element, bool stateOnly)
{
    WriteQuestId(element, "id", m_Id);
    if (!stateOnly) {
        element.Attr("size", m_Size);
        element.Attr("offset", m_Offset);
        element.Attr("flags", m_Flags);
        WriteQuestScript(element, "script", m_Script);
        WriteQuestId(element, "group_id", m_GroupId);
    }
    {
        // The braces end the "objects" element's lifetime before "areas" is created.
        qz::misc::CXmlElement objects(element, "objects");
        for (const auto& object : m_Objects) object->Save(objects, stateOnly);
    }
    qz::misc::CXmlElement areas(element, "areas");
    for (const auto& area : m_Areas) area->Save(areas, stateOnly);
}

// Loaded objects and areas are appended to the current lists, which are not cleared first.
void CScene::Load(const qz::core::CSettingsGroup* node, bool stateOnly)
{
    if (!node) return;
    m_Id = ReadQuestId(*node, "id");
    if (!stateOnly) {
        node->ReadValue("flags", m_Flags);
        m_Script = ReadQuestScript(*node, "script");
        node->ReadValue("size", m_Size);
        node->ReadValue("offset", m_Offset);
        m_GroupId = ReadQuestId(*node, "group_id");
    }
    ++m_ListChanges;
    if (const auto* objects = node->GetChildRef("objects")) {
        for (const auto& child : objects->GetChildren()) {
            CBaseSceneObjectPtr object(CreateObjectFromXml(child.get(), stateOnly));
            if (!object) continue;
            object->SetParentScene(this);
            m_Objects.push_back(object);
        }
    }
    if (const auto* areas = node->GetChildRef("areas", true)) {
        // Starts at the first "area" child and loads every following sibling as an area, whatever
        // its name.
        for (auto* child = areas->GetChildRef("area", true); child; child = child->GetNextSiblingRef()) {
            CBaseSceneObjectPtr area(new CArea);
            area->Load(child, stateOnly);
            area->SetParentScene(this);
            m_Areas.push_back(area);
        }
    }
    // In stateOnly mode the flattened list is left as it was.
    if (!stateOnly) UpdateTotalChildList();
}

void CScene::AddNewImage()
{
    // The new image sits at the origin with id "new_image" and texture "bounding_box", and the
    // list is rebuilt right after insertion.
    boost::intrusive_ptr<CImageObject> image(new CImageObject);
    image->SetId(ObjectId("new_image"));
    image->SetTextureId(ObjectId("bounding_box"));
    image->SetPos(Vector<float>(0.0f, 0.0f));
    InsertObject(image, nullptr);
    UpdateTotalChildList();
}

} // namespace qe
