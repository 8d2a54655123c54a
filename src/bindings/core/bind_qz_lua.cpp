#include "bindings/core/bind_qz.h"
#include "luabind/declare.h"
#include "lua/lua.h"

namespace qz::lua {

// The frame of the `qz.lua` declaration; its classes, functions and constants join the list.
void BindQZLua(CLua& host)
{
    qz::luabind::CurrentHost scope(host);
    DeclareNamespaceTable(host, "qz.lua");
}

} // namespace qz::lua
