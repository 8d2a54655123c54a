#include "bindings/core/bind_qz.h"
#include "luabind/declare.h"
#include "lua/lua.h"

namespace qz::lua {

// The frame of the `qz.core` declaration; its classes, functions and constants join the list.
void BindQZCore(CLua& host)
{
    qz::luabind::CurrentHost scope(host);
    DeclareNamespaceTable(host, "qz.core");
}

} // namespace qz::lua
