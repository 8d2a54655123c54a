#pragma once
// Window messages from Lua case files through a widget manager: the globals
//   send(message, wParam, lParam)   a window message through the manager
//   point(x, y)                     the lParam of a mouse message
//   WM_*, MK_SHIFT, MK_CONTROL      the message numbers and the mouse messages' modifier bits
#include <cstdint>
#include <utility>

#include <lua.hpp>

#include "gui/widget_manager.h"
#include "misc/messages.h"

namespace casemsg {

inline int Send(lua_State* L)
{
    auto* manager = static_cast<qz::gui::CWidgetManager*>(lua_touserdata(L, lua_upvalueindex(1)));
    manager->ProcessMessage(nullptr, uint32_t(luaL_checkinteger(L, 1)), qz::platform::WPARAM(luaL_optinteger(L, 2, 0)),
                            qz::platform::LPARAM(luaL_optinteger(L, 3, 0)));
    return 0;
}

inline int Point(lua_State* L)
{
    const auto x = uint32_t(luaL_checkinteger(L, 1)) & 0xFFFF, y = uint32_t(luaL_checkinteger(L, 2)) & 0xFFFF;
    lua_pushinteger(L, lua_Integer(x | (y << 16)));
    return 1;
}

// The manager must outlive every call of send.
inline void Register(lua_State* L, qz::gui::CWidgetManager& manager)
{
    namespace p = qz::platform;
    lua_pushlightuserdata(L, &manager);
    lua_pushcclosure(L, &Send, 1);
    lua_setglobal(L, "send");
    lua_register(L, "point", &Point);
    const std::pair<const char*, uint32_t> numbers[] = {
        {"WM_MOUSEMOVE", p::WM_MOUSEMOVE},       {"WM_LBUTTONDOWN", p::WM_LBUTTONDOWN},
        {"WM_LBUTTONUP", p::WM_LBUTTONUP},       {"WM_LBUTTONDBLCLK", p::WM_LBUTTONDBLCLK},
        {"WM_RBUTTONDOWN", p::WM_RBUTTONDOWN},   {"WM_MOUSEWHEEL", p::WM_MOUSEWHEEL},
        {"WM_KEYDOWN", p::WM_KEYDOWN},           {"WM_KEYUP", p::WM_KEYUP},
        {"WM_CHAR", p::WM_CHAR},                 {"MK_SHIFT", uint32_t(p::MK_SHIFT)},
        {"MK_CONTROL", uint32_t(p::MK_CONTROL)}};
    for (const auto& [name, value] : numbers) {
        lua_pushinteger(L, lua_Integer(value));
        lua_setglobal(L, name);
    }
}

} // namespace casemsg
