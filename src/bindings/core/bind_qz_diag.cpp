#include "bindings/core/bind_qz.h"
#include "luabind/declare.h"
#include "lua/lua.h"

namespace qz::lua {

// The frame of the `qz.diag` declaration; its classes, functions and constants join the list.
void BindQZDiag(CLua& host)
{
    qz::luabind::CurrentHost scope(host);
    DeclareNamespaceTable(host, "qz.diag");
}

} // namespace qz::lua
