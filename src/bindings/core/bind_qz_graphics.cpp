#include "bindings/core/bind_qz.h"
#include "luabind/declare.h"
#include "lua/lua.h"

namespace qz::lua {

// The frame of the `qz.graphics` declaration; its classes, functions and constants join the list.
void BindQZGraphics(CLua& host)
{
    qz::luabind::CurrentHost scope(host);
    DeclareNamespaceTable(host, "qz.graphics");
}

} // namespace qz::lua
