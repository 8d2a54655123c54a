/*
 * Free functions for the quest's scripts. They start a level in a Lua state, move the cursor from
 * design coordinates to the screen, measure and edit clips (image, text, child clip, effect
 * geometry), tidy profile names, and copy selection between editor tree items and scene objects.
 * Level start depends on the two declaration callbacks set earlier by SetLevelScriptInterface. The
 * clip edits locate objects by id with dynamic_cast and change every match.
 */
#include "qe/script_functions.h"

#include <algorithm>

#include "app/application.h"
#include "core/settings.h"
#include "graphics/renderer.h"
#include "gui/window.h"
#include "lua/lua.h"
#include "luabind/call_lua.h"
#include "misc/anim/clip.h"
#include "misc/anim/clip_object.h"
#include "misc/anim/clip_view_object.h"
#include "misc/anim/image_object.h"
#include "misc/anim/text_object.h"
#include "misc/poly.h"
#include "platforms/sdl/system_integration.h"
#include "qe/area.h"
#include "qe/area_point.h"
#include "qe/level.h"
#include "qe/objects_box.h"
#include "qe/scene_group.h"
#include "qe/scene_object.h"

namespace qe {

using qz::misc::Vector;
using qz::misc::anim::CClip;
using qz::misc::anim::CClipObject;

namespace {

// Both stay null until SetLevelScriptInterface sets them; StartLevel skips any that is null.
LevelScriptInterface g_DeclareQuestEngine = nullptr;
LevelScriptInterface g_DeclareMiniGames = nullptr;

// The objects of a clip of one class, with the given id.
template <class T, class F>
bool ForEachClipObject(CClip& clip, const ObjectId& id, F f)
{
    // Every matching object is changed; the result is true if at least one matched.
    bool changed = false;
    for (CClipObject* object : clip.GetObjects()) {
        T* typed = dynamic_cast<T*>(object);
        if (!typed || !(typed->GetId() == id))
            continue;
        f(*typed);
        changed = true;
    }
    return changed;
}

} // namespace

void SetLevelScriptInterface(LevelScriptInterface questEngine, LevelScriptInterface miniGames)
{
    g_DeclareQuestEngine = questEngine;
    g_DeclareMiniGames = miniGames;
}

int StartLevel(qz::lua::CLua* lua, qz::gui::CWindow* window, CLevel* level, const ObjectId& id,
               const qz::core::CSettings* settings, const std::string& initScript, const std::u16string& first,
               const std::u16string& second, bool flag)
{
    if (!lua)
        return 0;
    // The order matters: bindings are declared, the init script is wrapped as __g_InitScript
    // (defined, not run), quest.lua is loaded, and then quest.StartLevel is called. A missing
    // state or a failed call gives 0.
    if (g_DeclareQuestEngine)
        g_DeclareQuestEngine(*lua);
    if (g_DeclareMiniGames)
        g_DeclareMiniGames(*lua);
    lua->Run("__g_InitScript = function () " + initScript + " end");
    lua->LoadScript("scripts/game_engine/quest.lua");
    int result = 0;
    if (!qz::luabind::CallLuaFunction(*lua, "quest.StartLevel", result, window, level, id, settings, first, second,
                                      flag))
        return 0;
    return result;
}

bool OnClose(qz::lua::CLua* lua)
{
    bool result = false;
    if (!lua || !qz::luabind::CallLuaFunction(*lua, "quest.OnClose", result))
        return false;
    return result;
}

CSceneObject* FindObjectInventCondition(CBaseSceneObject* object)
{
    return CObjectsBox::PickBoxState(object);
}

void ChangeCursorPos(int x, int y)
{
    qz::core::CApplication* app = qz::core::g_Application;
    qz::graphics::CRenderer* renderer = app ? app->GetRenderer() : nullptr;
    qz::core::CSystemIntegration* shell = app ? app->GetSystemIntegration() : nullptr;
    if (!renderer || !shell)
        return;
    const Vector<int> source = renderer->GetSourceResolution();
    // No design size yet: there is no mapping to the window.
    if (source.x == 0 || source.y == 0)
        return;
    const qz::misc::Rect<float> active = renderer->GetActiveRect();
    // Example: source 1024x768 and active rect at (100,0) sized 1280x960 map (512,384) to
    // (740,480), which is then turned into screen coordinates.
    qz::platform::POINT p{int(float(x) * active.width / float(source.x) + active.x),
                          int(float(y) * active.height / float(source.y) + active.y)};
    shell->ClientToScreen(p);
    shell->SetCursorPos(p);
}

float GetClipTime(const CClip* clip)
{
    if (!clip)
        return 0.f;
    // The result is the longest period among visible objects animated once. With none of them it
    // is -1, and a null clip gives 0.
    int longest = -1;
    CClip::ConstObjectIterator it;
    for (clip->EnumObjects(it); !it.IsEnd(); it.Next()) {
        const CClipObject* object = it.Get();
        if (object && object->GetAnimationType() == CClipObject::AnimationTypeOnce && object->IsVisible())
            longest = std::max(longest, object->GetPeriodTime());
    }
    return float(longest);
}

CClipObject* Clip_GetObjectById(CClip* clip, const char* id)
{
    if (!clip || !id)
        return nullptr;
    // The first object with the id wins; a null clip or id gives null.
    for (CClipObject* object : clip->GetObjects())
        if (object && object->GetId() == id)
            return object;
    return nullptr;
}

std::u16string ReplaceDollarByS(const std::u16string& text)
{
    std::u16string out = text;
    std::replace(out.begin(), out.end(), u'$', u'S');
    return out;
}

std::u16string PrepareProfileName(const std::u16string& text)
{
    // Only spaces are trimmed, at both ends, and then each '$' becomes 'S'. Example: "  Jo$ "
    // gives "JoS"; an all-space name gives an empty string.
    const size_t first = text.find_first_not_of(u' ');
    if (first == std::u16string::npos)
        return {};
    const size_t last = text.find_last_not_of(u' ');
    return ReplaceDollarByS(text.substr(first, last - first + 1));
}

int TreeNodeToInt(CTreeNode* node)
{
    return CTreeNode::ToHandle(node);
}

CTreeNode* IntToIntTreeNode(int handle)
{
    return CTreeNode::FromHandle(handle);
}

namespace {

using TreeItem = qz::gui::CTreeWidget::CNode;

void SincNode(TreeItem& item, CBaseSceneObject& object, bool toTree)
{
    // With toTree false the item's selection goes to the object; with toTree true the object's
    // selection goes to the item.
    if (!toTree)
        object.SetSelected(item.ReadFlag(TreeItem::FlagSelected));
    else if (object.IsSelected())
        item.RaiseFlag(TreeItem::FlagSelected);
    else
        item.ClearFlag(TreeItem::FlagSelected);
}

CBaseSceneObject* ShownObject(const TreeItem& item)
{
    // Null when the item's handle does not name a scene object.
    return dynamic_cast<CBaseSceneObject*>(CTreeNode::FromHandle(item.GetUserData()));
}

} // namespace

void SincSelection(TreeItem* node, bool toTree)
{
    if (!node)
        return;
    // Pre-order over the subtree below the node, without recursion: editor trees can be deep.
    TreeItem* item = node->GetFirstChild();
    while (item) {
        if (CBaseSceneObject* object = ShownObject(*item))
            SincNode(*item, *object, toTree);
        if (item->GetFirstChild()) {
            item = item->GetFirstChild();
            continue;
        }
        while (item && item != node && !item->GetNextSibling())
            item = item->GetParent();
        if (!item || item == node)
            break;
        item = item->GetNextSibling();
    }
}

void SincGroupSelection(TreeItem* node, bool toTree)
{
    if (!node)
        return;
    // Only direct children that show groups are synced.
    for (TreeItem* item = node->GetFirstChild(); item; item = item->GetNextSibling()) {
        CBaseSceneObject* object = ShownObject(*item);
        if (object && object->GetType() == CBaseSceneObject::GroupType)
            SincNode(*item, *object, toTree);
    }
}

void InitObjectEffectS14(CClip& clip, const CBaseSceneObject& object, const Vector<float>& offset)
{
    // A box is built from the object: the span of an area's points, or position plus or minus half
    // the size. The clip is centred on it and every clip object gets the box relative to that
    // centre. Example: pos (100,50), size (40,20) and offset (10,0) give centre (110,50) and rect
    // (-20,-10,40,20).
    Vector<float> lo, hi;
    auto fromRectangle = [&](const CBaseSceneObject& o) {
        const Vector<float> p = o.GetPos(), half = o.GetSize() * 0.5f;
        lo = p - half;
        hi = p + half;
    };
    if (const auto* area = dynamic_cast<const CArea*>(&object)) {
        lo = Vector<float>(5000.f, 5000.f);
        hi = Vector<float>(-5000.f, -5000.f);
        for (const auto& point : area->GetPointList()) {
            if (!point)
                continue;
            const Vector<float> p = point->GetPos();
            lo = Vector<float>(std::min(lo.x, p.x), std::min(lo.y, p.y));
            hi = Vector<float>(std::max(hi.x, p.x), std::max(hi.y, p.y));
        }
    } else if (object.GetType() == CBaseSceneObject::GroupType) {
        const auto& states = static_cast<const CSceneGroup&>(object).GetChildList();
        const auto visible = std::find_if(states.begin(), states.end(), [](const CBaseSceneObjectPtr& s) {
            return s && !s->ReadObjectFlag(CBaseSceneObject::ObjectFlagHidden);
        });
        // Without a visible state the first one stands in; without states there is nothing to fit.
        if (visible != states.end())
            fromRectangle(**visible);
        else if (!states.empty() && states.front())
            fromRectangle(*states.front());
        else
            return;
    } else {
        fromRectangle(object);
    }
    lo += offset;
    hi += offset;
    const Vector<float> centre = (lo + hi) * 0.5f;
    clip.SetPos(centre);
    const Vector<float> a = lo - centre, b = hi - centre;
    const qz::misc::Poly<4> poly = qz::misc::Poly4FromRect(qz::misc::Rect<float>(a.x, a.y, b.x - a.x, b.y - a.y));
    for (CClipObject* o : clip.GetObjects()) {
        if (!o)
            continue;
        o->SetPoly(poly);
        // Key point 0 takes the object's current py, so the first key matches the state just set.
        if (CClipObject::KeyPoint* key = o->FindKeyPoint(0))
            key->py = o->GetState().py;
    }
}

void InitLeaveAreaEffectS15(CClip& clip, const CBaseSceneObject& object)
{
    InitObjectEffectS14(clip, object, Vector<float>(0.f, 0.f));
}

bool ReplaceImageInClip(CClip& clip, const ObjectId& objectId, const ObjectId& imageId)
{
    // True if at least one image object had the id.
    return ForEachClipObject<qz::misc::anim::CImageObject>(
        clip, objectId, [&](qz::misc::anim::CImageObject& o) { o.SetImage(imageId.c_str()); });
}

bool ReplaceTextInClip(CClip& clip, const ObjectId& objectId, const std::string& stringId)
{
    return ForEachClipObject<qz::misc::anim::CTextObject>(
        clip, objectId, [&](qz::misc::anim::CTextObject& o) { o.SetStringId(stringId); });
}

CClip* FindChildClipById(CClip& clip, const ObjectId& objectId)
{
    // The first clip view object with the id gives its clip; otherwise the result is null.
    for (CClipObject* object : clip.GetObjects()) {
        auto* view = dynamic_cast<qz::misc::anim::CClipViewObject*>(object);
        if (view && view->GetId() == objectId)
            return &view->GetClip();
    }
    return nullptr;
}

} // namespace qe
