#pragma once
// The calling half of CLuaHandlers, for the sources of the widgets that call Lua.
#include <string>

#include <boost/intrusive_ptr.hpp>

#include "gui/lua_handlers.h"
#include "lua/lua.h"
#include "luabind/call_lua.h"

namespace qz::gui {

template <class Self, class... A>
bool CLuaHandlers::Call(int handler, bool& result, Self* self, const A&... args)
{
    const char* name = Find(handler);
    if (!name)
        return false;
    // The handler may drop the last holder of the widget: it lives until the call returns.
    const boost::intrusive_ptr<Self> hold(self->GetRefCount() > 0 ? self : nullptr);
    result = false;
    if (!luabind::CallLuaFunction(*m_Lua, name, result, self, args...))
        result = false;
    return true;
}

} // namespace qz::gui
