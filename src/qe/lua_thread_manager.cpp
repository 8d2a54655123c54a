/*
 * Holds the Lua host and the timer group for script threads without owning either, and checks both
 * again on each read. The host is checked by looking up its registered name. The timer must still
 * be held by its manager with the same serial, so a new group created at the old address is not
 * mistaken for it.
 */
#include "qe/lua_thread_manager.h"

#include "core/group_timer.h"
#include "core/time_manager.h"
#include "diag/message.h"
#include "lua/lua.h"
#include "luabind/call_lua.h"

namespace qe {

CLuaThreadManager& g_LuaThreadManager::Instance()
{
    static CLuaThreadManager* manager = new CLuaThreadManager(); // never destroyed
    return *manager;
}

void CLuaThreadManager::SetLua(qz::lua::CLua& lua)
{
    Clear();
    m_Lua = &lua;
    m_LuaName = lua.GetId();
}

qz::lua::CLua* CLuaThreadManager::GetLua() const
{
    // A name that is no longer registered, or now maps to another state, makes the pointer null
    // for good.
    if (m_Lua && qz::lua::GetLua(m_LuaName) != m_Lua)
        m_Lua = nullptr;
    return m_Lua;
}

void CLuaThreadManager::Clear()
{
    m_Lua = nullptr;
    m_LuaName.clear();
}

void CLuaThreadManager::SetTimer(const qz::core::CGroupTimer* timer)
{
    m_Timer = timer;
    m_TimerManager = timer ? timer->GetManager() : nullptr;
    m_TimerSerial = timer ? timer->GetSerial() : 0;
}

const qz::core::CGroupTimer* CLuaThreadManager::GetTimer() const
{
    // A group removed from its manager counts as none.
    if (m_Timer && !(m_TimerManager && m_TimerManager->HoldsGroup(m_Timer) && m_Timer->GetSerial() == m_TimerSerial))
        m_Timer = nullptr;
    return m_Timer;
}

float CLuaThreadManager::GetElapsedTime() const
{
    const qz::core::CGroupTimer* timer = GetTimer();
    return timer ? float(timer->GetTime()) : 0.f;
}

void CLuaThreadManager::Error(const std::string& text) const
{
    qz::diag::message::ShowA("Lua Error", text.c_str());
}

void CLuaThreadManager::ManageThreads()
{
    // Does nothing while there is no live host.
    if (qz::lua::CLua* lua = GetLua())
        qz::luabind::CallLuaProcedure(*lua, "ManageThreads");
}

} // namespace qe
