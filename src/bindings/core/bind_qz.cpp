#include "bindings/core/bind_qz.h"

#include <string>

#include "app/application.h"
#include "lua/lua.h"

namespace qz::lua {

void BindQZ(CLua& host)
{
    BindQZCore(host);
    BindQZGraphics(host);
    BindQZMisc(host);
    BindQZLua(host);
    BindQZGui(host);
    BindQZSound(host);
    BindQZReplay(host);
    BindQZDiag(host);
    if (qz::core::g_Application) qz::core::g_Application->OnBindLua(&host);
}

void DeclareNamespaceTable(CLua& host, const char* dottedName)
{
    lua_State* L = host.GetLuaState();
    if (!L) return;
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    std::string name = dottedName;
    size_t start = 0;
    for (;;) {
        size_t dot = name.find('.', start);
        std::string part = name.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        lua_getfield(L, -1, part.c_str());
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushvalue(L, -1);
            lua_setfield(L, -3, part.c_str());
        }
        lua_remove(L, -2);
        if (dot == std::string::npos || !lua_istable(L, -1)) break;
        start = dot + 1;
    }
    lua_pop(L, 1);
}

} // namespace qz::lua
