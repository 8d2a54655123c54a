#include "bindings/core/bind_qz.h"
#include "luabind/declare.h"
#include "lua/lua.h"

namespace qz::lua {

// Frame of the `qz.gui` declaration until the GUI bindings bring their own BindQZGui (then this
// file goes).
void BindQZGui(CLua& host)
{
    qz::luabind::CurrentHost scope(host);
    DeclareNamespaceTable(host, "qz.gui");
}

} // namespace qz::lua
