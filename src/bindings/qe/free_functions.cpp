/*
 * Declares `qe.misc`, a separate namespace of clip and effect helpers that `DeclareMisc` returns
 * for its caller to add, and the free functions that `DeclareFreeFunctions` puts straight into
 * `qe`. Each entry binds an existing function by its address under a Lua name.
 */
#include <string>

#include "bindings/qe/qe_groups.h"
#include "core/settings.h"
#include "gui/tree_widget.h"
#include "gui/window.h"
#include "lua/lua.h"
#include "misc/anim/clip.h"
#include "misc/anim/clip_object.h"
#include "misc/string_format.h"
#include "qe/level.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "qe/script_functions.h"

namespace qe {

namespace lb = qz::luabind;

lb::Namespace DeclareMisc()
{
    // The namespace is returned by value, not added here, so the caller decides where `misc` goes.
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
    // StringFormat is overloaded, so its address can only be taken with the static_cast naming the
    // exact signature. One form takes a second text and the other takes two integers. Both are
    // registered under the same Lua name.
    qe.Function("StringFormat", static_cast<Text (*)(const Text&, const Text&)>(&qz::misc::StringFormat));
    qe.Function("StringFormat", static_cast<Text (*)(const Text&, int, int)>(&qz::misc::StringFormat));
    qe.Function("ChangeCursorPos", &ChangeCursorPos);
    qe.Function("PrepareProfileName", &PrepareProfileName);
    qe.Function("ReplaceDollarByS", &ReplaceDollarByS);
    qe.Function("StartLevel", &StartLevel);
    qe.Function("TreeNodeToInt", &TreeNodeToInt);
    qe.Function("IntToIntTreeNode", &IntToIntTreeNode);
    qe.Function("SincSelection", &SincSelection);
    qe.Function("SincGroupSelection", &SincGroupSelection);
    qe.Function("OnClose", &OnClose);
    qe.Function("FindObjectInventCondition", &FindObjectInventCondition);
    qe.Function("GetClipTime", &GetClipTime);
    qe.Function("Clip_GetObjectById", &Clip_GetObjectById);
}

} // namespace qe
