/*
 * Hosts a Lua-scripted mini-game inside the GUI. The widget is registered with the widget factory
 * as "minigame_widget". Load, or SetOnLoadScriptName, binds a named Lua state through a liveness
 * token. Every event then passes through HandlerLua, which joins the group prefix to the handler
 * name and yields the bound state only while that state lives. Input events go through CallInput,
 * so Lua may take them before the base widget sees them; update and child actions call procedures,
 * and Lua may enlarge the preferred size. Calls that may release the widget hold a reference while
 * they run.
 */
#include "minigames/minigame_widget.h"

#include <algorithm>

#include <boost/intrusive_ptr.hpp>

#include "core/settings_group.h"
#include "diag/log.h"
#include "gui/widget_factory.h"
#include "lua/lua.h"
#include "luabind/call_lua.h"
#include "misc/script_liveness.h"

namespace qzminigames {

namespace {

qz::gui::CWidget* CreateMiniGameWidget()
{
    return new CMiniGameWidget();
}

} // namespace

void RegisterMiniGameWidget()
{
    qz::gui::WidgetFactory::Instance().Register("minigame_widget",
                                                qz::gui::WidgetFactory::Creator(&CreateMiniGameWidget));
}

CMiniGameWidget::CMiniGameWidget(const qz::gui::WidgetId& id) : qz::gui::CWidget(id, 0, 0) {}

CMiniGameWidget::~CMiniGameWidget()
{
    qz::misc::ReleaseLivenessToken(m_LuaToken);
}

qz::lua::CLua* CMiniGameWidget::GetLua() const
{
    // No token means nothing was bound: the Lua name was empty, or no state of that name existed.
    // This case is not logged.
    if (!m_LuaToken)
        return nullptr;
    if (m_LuaToken->alive)
        return m_Lua;
    // The warning is written once per binding, because SetOnLoadScriptName clears the flag
    // whenever it binds again.
    if (!m_LuaGoneReported) {
        m_LuaGoneReported = true;
        qz::diag::CLog::Instance().Write("lua", qz::diag::LogWarning,
                                         "CMiniGameWidget %s: the Lua state %s is closed; its handlers no longer run.",
                                         GetId().c_str(), m_LuaName.c_str());
    }
    return nullptr;
}

qz::lua::CLua* CMiniGameWidget::HandlerLua(const std::string& handler, std::string& function) const
{
    // An unset handler returns before GetLua is called, so a closed state is never reported for
    // events that have no handler.
    if (handler.empty())
        return nullptr;
    qz::lua::CLua* lua = GetLua();
    if (lua)
        function = m_Group + handler;
    return lua;
}

template <class... A>
bool CMiniGameWidget::CallInput(const std::string& handler, const A&... args)
{
    std::string function;
    qz::lua::CLua* lua = HandlerLua(handler, function);
    if (!lua)
        return false;
    // The handler may drop the last holder of the widget: it lives until the call returns.
    const boost::intrusive_ptr<CMiniGameWidget> hold(GetRefCount() > 0 ? this : nullptr);
    // taken receives the handler's answer. The event counts as taken only when the call succeeded
    // and the answer was true, so a failing or missing Lua function leaves the event to the base
    // widget.
    bool taken = false;
    return qz::luabind::CallLuaFunction(*lua, function.c_str(), taken, this, args...) && taken;
}

bool CMiniGameWidget::OnChar(char16_t ch, int modifiers, intptr_t keyData, bool pass)
{
    // Lua sees the character first; the base widget gets it only when no handler took it. The
    // other input overrides follow the same pattern.
    return CallInput(m_OnChar, ch, modifiers, keyData, pass) || qz::gui::CWidget::OnChar(ch, modifiers, keyData, pass);
}

bool CMiniGameWidget::OnKeyDown(int key, int modifiers, intptr_t keyData, bool pass)
{
    return CallInput(m_OnKeyDown, key, modifiers, keyData, pass) ||
           qz::gui::CWidget::OnKeyDown(key, modifiers, keyData, pass);
}

bool CMiniGameWidget::OnKeyUp(int key, int modifiers, intptr_t keyData, bool pass)
{
    return CallInput(m_OnKeyUp, key, modifiers, keyData, pass) ||
           qz::gui::CWidget::OnKeyUp(key, modifiers, keyData, pass);
}

bool CMiniGameWidget::OnMouseMove(const qz::misc::Vector<int>& pos, int modifiers, bool pass)
{
    return CallInput(m_OnMouseMove, pos, modifiers, pass) || qz::gui::CWidget::OnMouseMove(pos, modifiers, pass);
}

bool CMiniGameWidget::OnMouseDown(const qz::misc::Vector<int>& pos, int button, int modifiers, bool pass)
{
    return CallInput(m_OnMouseDown, pos, button, modifiers, pass) ||
           qz::gui::CWidget::OnMouseDown(pos, button, modifiers, pass);
}

bool CMiniGameWidget::OnMouseUp(const qz::misc::Vector<int>& pos, int button, int modifiers, bool pass)
{
    return CallInput(m_OnMouseUp, pos, button, modifiers, pass) ||
           qz::gui::CWidget::OnMouseUp(pos, button, modifiers, pass);
}

bool CMiniGameWidget::OnDoubleClick(const qz::misc::Vector<int>& pos, int modifiers, bool pass)
{
    return CallInput(m_OnDoubleClick, pos, modifiers, pass) || qz::gui::CWidget::OnDoubleClick(pos, modifiers, pass);
}

bool CMiniGameWidget::OnMouseWheel(const qz::misc::Vector<int>& pos, int steps, int modifiers, bool pass)
{
    return CallInput(m_OnMouseWheel, pos, steps, modifiers, pass) ||
           qz::gui::CWidget::OnMouseWheel(pos, steps, modifiers, pass);
}

void CMiniGameWidget::DoUpdate()
{
    std::string function;
    if (qz::lua::CLua* lua = HandlerLua(m_OnUpdate, function)) {
        // A count of zero means nothing holds the widget yet, so the hold stays empty instead of
        // taking the first reference.
        const boost::intrusive_ptr<CMiniGameWidget> hold(GetRefCount() > 0 ? this : nullptr);
        qz::luabind::CallLuaProcedure(*lua, function.c_str(), this);
    }
}

qz::misc::Vector<float> CMiniGameWidget::GetPreferredSize() const
{
    // Lua can only enlarge the base size. A base of (100, 40) and an answer of (80, 60) give (100,
    // 60), and a failed call keeps the base size.
    qz::misc::Vector<float> size = qz::gui::CWidget::GetPreferredSize();
    std::string function;
    qz::lua::CLua* lua = HandlerLua(m_OnPreferredSize, function);
    qz::misc::Vector<float> asked;
    if (lua && qz::luabind::CallLuaFunction(*lua, function.c_str(), asked, this)) {
        size.x = std::max(size.x, asked.x);
        size.y = std::max(size.y, asked.y);
    }
    return size;
}

void CMiniGameWidget::OnChildAction(const char* name, qz::gui::CWidget* sender)
{
    std::string function;
    if (qz::lua::CLua* lua = HandlerLua(m_OnChildAction, function)) {
        const boost::intrusive_ptr<CMiniGameWidget> hold(GetRefCount() > 0 ? this : nullptr);
        // A null action name reaches Lua as an empty string. The base handling runs afterwards
        // whether or not Lua ran.
        qz::luabind::CallLuaProcedure(*lua, function.c_str(), name ? name : "", sender);
    }
    qz::gui::CWidget::OnChildAction(name, sender);
}

void CMiniGameWidget::Load(const qz::core::CSettingsGroup& node, const qz::core::CSettingsGroup& templates)
{
    qz::gui::CWidget::Load(node, templates);
    node.ReadValue("script_name_group", m_Group);
    SetOnLoadScriptName(node.GetValue("on_load_script"), node.GetValue("lua"));
}

void CMiniGameWidget::SetOnLoadScriptName(const std::string& function, const std::string& luaName)
{
    m_OnLoad = function;
    // Rebinds when the name changes, when nothing is bound, or when the bound state has closed.
    // The old token is released first, and the report flag is reset for the new binding.
    if (luaName != m_LuaName || !m_LuaToken || !m_LuaToken->alive) {
        m_LuaName = luaName;
        qz::misc::ReleaseLivenessToken(m_LuaToken);
        m_LuaToken = nullptr;
        // An empty name binds no state, which leaves every handler inert.
        m_Lua = luaName.empty() ? nullptr : qz::lua::GetLua(luaName);
        if (m_Lua)
            m_LuaToken = m_Lua->AcquireLivenessToken();
        m_LuaGoneReported = false;
    }
    qz::lua::CLua* lua = GetLua();
    // The binding above happens even when there is no state or no on-load name; only the call is
    // skipped.
    if (!lua || m_OnLoad.empty())
        return;
    const boost::intrusive_ptr<CMiniGameWidget> hold(GetRefCount() > 0 ? this : nullptr);
    qz::luabind::CallLuaProcedure(*lua, m_OnLoad.c_str(), this);
}

std::string CMiniGameWidget::GetLuaTableName() const
{
    // Strips the separator that ends the group, so "game." gives "game". A group of one character
    // is returned unchanged.
    return m_Group.size() > 1 ? m_Group.substr(0, m_Group.size() - 1) : m_Group;
}

void CMiniGameWidget::OnEndGame()
{
    // Without a parent, the end of the game goes unreported.
    if (m_Parent)
        m_Parent->OnChildAction("end_game", this);
}

} // namespace qzminigames
