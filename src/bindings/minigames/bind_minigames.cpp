/*
 * Declares the mini-game widget's Lua class and its pointer class in a namespace `qzminigames` and
 * inserts them into one Lua state. `BindMiniGameToLua` first asks whether the state already holds
 * the widget class. If it does, it logs that and returns. Otherwise it builds the namespace while
 * the state is the current host, with an optional `g_MainLua` constant, inserts it and then
 * ensures a table of the same name. `DeclareMiniGameWidget` supplies the class: two constructors,
 * setter and getter pairs for the script names of each handler, the game result and two thin
 * wrappers.
 */
#include "bindings/minigames/bind_minigames.h"

#include <string>

#include "diag/log.h"
#include "gui/widget.h"
#include "lua/lua.h"
#include "luabind/declare.h"
#include "minigames/minigame_widget.h"
#include "misc/string_conversion.h"

namespace qzminigames {

namespace {

namespace lb = qz::luabind;

lb::Class<CMiniGameWidget> DeclareMiniGameWidget()
{
    using W = CMiniGameWidget;
    // The class is declared with the GUI widget as its base, so the widget's bound methods apply
    // to it as well as the ones listed here.
    return lb::Class<W>("CMiniGameWidget")
        .Base<qz::gui::CWidget>()
        .Constructor(+[]() { return new W(); })
        .Constructor(+[](const std::u16string& name) {
            // The name arrives as UTF-16 text and is narrowed with WideToAnsi. The temporary
            // string lives until the end of the full expression, so the pointer from c_str stays
            // valid while WidgetId is built from it.
            return new W(qz::gui::WidgetId(qz::misc::WideToAnsi(name).c_str()));
        })
        .Method("SetOnCharScriptName", &W::SetOnCharScriptName)
        .Method("GetOnCharScriptName", &W::GetOnCharScriptName)
        .Method("SetOnKeyDownScriptName", &W::SetOnKeyDownScriptName)
        .Method("GetOnKeyDownScriptName", &W::GetOnKeyDownScriptName)
        .Method("SetOnKeyUpScriptName", &W::SetOnKeyUpScriptName)
        .Method("GetOnKeyUpScriptName", &W::GetOnKeyUpScriptName)
        .Method("SetOnMouseMoveScriptName", &W::SetOnMouseMoveScriptName)
        .Method("GetOnMouseMoveScriptName", &W::GetOnMouseMoveScriptName)
        .Method("SetOnMouseDownScriptName", &W::SetOnMouseDownScriptName)
        .Method("GetOnMouseDownScriptName", &W::GetOnMouseDownScriptName)
        .Method("SetOnMouseUpScriptName", &W::SetOnMouseUpScriptName)
        .Method("GetOnMouseUpScriptName", &W::GetOnMouseUpScriptName)
        .Method("SetOnDoubleClickScriptName", &W::SetOnDoubleClickScriptName)
        .Method("GetOnDoubleClickScriptName", &W::GetOnDoubleClickScriptName)
        .Method("SetOnMouseWheelScriptName", &W::SetOnMouseWheelScriptName)
        .Method("GetOnMouseWheelScriptName", &W::GetOnMouseWheelScriptName)
        .Method("SetOnLoadScriptName", &W::SetOnLoadScriptName)
        .Method("GetOnLoadScriptName", &W::GetOnLoadScriptName)
        .Method("SetOnUpdateScriptName", &W::SetOnUpdateScriptName)
        .Method("GetOnUpdateScriptName", &W::GetOnUpdateScriptName)
        .Method("SetGroupScriptName", &W::SetGroupScriptName)
        .Method("GetGroupScriptName", &W::GetGroupScriptName)
        .Method("SetOnPreferredSizeScriptName", &W::SetOnPreferredSizeScriptName)
        .Method("GetOnPreferredSizeScriptName", &W::GetOnPreferredSizeScriptName)
        .Method("SetOnChildActionScriptName", &W::SetOnChildActionScriptName)
        .Method("GetOnChildActionScriptName", &W::GetOnChildActionScriptName)
        .Method("GetLuaTableName", &W::GetLuaTableName)
        .Method("OnEndGame", &W::OnEndGame)
        .Method("GetGameResult", &W::GetGameResult)
        .Method("SetGameResult", &W::SetGameResult)
        .Method("OnMouseMove", +[](W& w, const qz::misc::Vector<int>& pos, int modifiers, bool pass) {
            // The wrapper forwards position, modifiers and `pass` unchanged and returns the
            // widget's own answer.
            return w.OnMouseMove(pos, modifiers, pass);
        })
        .Method("GetPreferredSize", +[](const W& w) { return w.GetPreferredSize(); });
}

} // namespace

// The mini-game widget's classes join the list with the widget. A state that holds them already
// (a level state started again) keeps them.
void BindMiniGameToLua(qz::lua::CLua& host)
{
    // Nothing is declared twice: a state that already holds the widget class keeps everything it
    // has, and the call only leaves an info line in the log.
    if (host.Find<CMiniGameWidget>()) {
        qz::diag::CLog::Instance().Write("lua", qz::diag::LogInfo,
                                         "BindMiniGameToLua: the state already holds qzminigames; kept as it is");
        return;
    }
    // The scope object lives until the function returns, so it covers building the namespace as
    // well as inserting it into the host.
    lb::CurrentHost scope(host);
    lb::Namespace list("qzminigames");
    // `g_MainLua` is added only when a state named "qe_level" exists and this host already holds
    // the CLua class; otherwise the namespace has no such constant. The value is the pointer at
    // this moment, so a later "qe_level" state is not seen.
    if (qz::lua::CLua* level = qz::lua::GetLua("qe_level"); level && host.Find<qz::lua::CLua>())
        list.Constant("g_MainLua", level);
    list.Add(DeclareMiniGameWidget());
    list.Add(lb::DeclarePtrClass<CMiniGameWidget>("CMiniGameWidgetPtrT"));
    // Insert comes before EnsureTable, and both use the same name, "qzminigames".
    host.Insert(list);
    host.EnsureTable("qzminigames");
}

} // namespace qzminigames
