/*
 * Keeps a widget's Lua state, its overload table and a per-handler cache of lookups. SetTable
 * builds each handler's full name once and clears the cache. Find first checks that the state is
 * still registered under its name, then asks Lua at most once per handler until the cache is
 * reset.
 */
#include "gui/lua_handlers.h"

#include <algorithm>

#include "lua/lua.h"
#include "luabind/call_lua.h"

namespace qz::gui {

namespace {

const char* const kHandlerNames[CLuaHandlers::HandlerCount] = {
    "OnChar", "OnKeyDown", "OnKeyUp", "OnMouseMove", "OnMouseDown", "OnMouseUp",
    "OnDoubleClick", "OnMouseWheel", "OnChildAction", "DoDraw", "DoUpdate",
};

} // namespace

const char* CLuaHandlers::GetHandlerName(int handler)
{
    // There is no range check: handler must be 0 to HandlerCount - 1.
    return kHandlerNames[handler];
}

void CLuaHandlers::SetLua(lua::CLua* lua)
{
    m_Lua = lua;
    // The name is kept so that GetLua can later tell whether the state still exists.
    m_LuaName = lua ? lua->GetId() : std::string();
}

lua::CLua* CLuaHandlers::GetLua()
{
    // A destroyed state leaves its name: the owner then behaves as one without a state.
    if (m_Lua && lua::GetLua(m_LuaName) != m_Lua)
        m_Lua = nullptr;
    return m_Lua;
}

void CLuaHandlers::SetTable(const std::string& table)
{
    m_Table = table;
    for (int h = 0; h < HandlerCount; ++h)
        m_Names[h] = table + "." + kHandlerNames[h];
    // A new table makes every cached answer stale.
    ResetPresence();
}

void CLuaHandlers::ResetPresence()
{
    std::fill(std::begin(m_Presence), std::end(m_Presence), uint8_t(PresenceUnknown));
}

const char* CLuaHandlers::Find(int handler)
{
    lua::CLua* lua = GetLua();
    // A cached absence returns at once without touching Lua.
    if (!lua || m_Table.empty() || m_Presence[handler] == PresenceAbsent)
        return nullptr;
    const char* name = m_Names[handler].c_str();
    if (m_Presence[handler] == PresenceUnknown)
        m_Presence[handler] = luabind::LuaFunctionExists(*lua, name) ? PresencePresent : PresenceAbsent;
    return m_Presence[handler] == PresencePresent ? name : nullptr;
}

} // namespace qz::gui
