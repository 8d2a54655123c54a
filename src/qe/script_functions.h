#pragma once
#include <string>

#include "gui/tree_widget.h"
#include "misc/string.h"
#include "misc/vector.h"
#include "qe/quest_values.h"

namespace qz::core {
class CSettings;
}
namespace qz::gui {
class CWindow;
}
namespace qz::lua {
class CLua;
}
namespace qz::misc::anim {
class CClip;
class CClipObject;
}

namespace qe {

class CBaseSceneObject;
class CLevel;
class CSceneObject;
class CTreeNode;

// The declarations a level's Lua state gets before its quest script runs: the quest engine's and
// the mini-games'. They sit above the quest engine, so the program installs them; an unset one
// is skipped.
using LevelScriptInterface = void (*)(qz::lua::CLua& host);
void SetLevelScriptInterface(LevelScriptInterface questEngine, LevelScriptInterface miniGames);

// Prepares the level's state and hands the level to "quest.StartLevel"; its result, 0 when the
// call fails.
int StartLevel(qz::lua::CLua* lua, qz::gui::CWindow* window, CLevel* level, const ObjectId& id,
               const qz::core::CSettings* settings, const std::string& initScript, const std::u16string& first,
               const std::u16string& second, bool flag);
// "quest.OnClose" in the state; false when the call fails.
bool OnClose(qz::lua::CLua* lua);
CSceneObject* FindObjectInventCondition(CBaseSceneObject* object);
// Moves the system pointer to a design point.
void ChangeCursorPos(int x, int y);
// The longest one-shot animation among the clip's visible objects; -1 without one, 0 for null.
float GetClipTime(const qz::misc::anim::CClip* clip);
qz::misc::anim::CClipObject* Clip_GetObjectById(qz::misc::anim::CClip* clip, const char* id);
std::u16string ReplaceDollarByS(const std::u16string& text);
// Blanks (U+0020) cut at both ends, "$" turned into "S".
std::u16string PrepareProfileName(const std::u16string& text);
int TreeNodeToInt(CTreeNode* node);
CTreeNode* IntToIntTreeNode(int handle);
// Selection between the editor's tree and the quest objects its nodes show (user data: a node
// handle, 0 for none; flag 1 of a tree node is its selected flag). With `toTree` false the
// objects take the nodes' flags, with `toTree` true the nodes take the objects' states.
// SincSelection: every scene object in the whole subtree below `node`; SincGroupSelection: the
// groups among its direct children only.
void SincSelection(qz::gui::CTreeWidget::CNode* node, bool toTree);
void SincGroupSelection(qz::gui::CTreeWidget::CNode* node, bool toTree);

// Fits every object of an effect clip over a scene object (an area's points, a group's shown
// state, or the object's own rectangle), moved by the offset.
void InitObjectEffectS14(qz::misc::anim::CClip& clip, const CBaseSceneObject& object,
                         const qz::misc::Vector<float>& offset);
void InitLeaveAreaEffectS15(qz::misc::anim::CClip& clip, const CBaseSceneObject& object);
bool ReplaceImageInClip(qz::misc::anim::CClip& clip, const ObjectId& objectId, const ObjectId& imageId);
bool ReplaceTextInClip(qz::misc::anim::CClip& clip, const ObjectId& objectId, const std::string& stringId);
qz::misc::anim::CClip* FindChildClipById(qz::misc::anim::CClip& clip, const ObjectId& objectId);

} // namespace qe
