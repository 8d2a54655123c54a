#include "bindings/core/bind_qz.h"
#include "luabind/declare.h"
#include "lua/lua.h"

namespace qz::lua {

// `std` comes first: the misc declarations use its string classes.
void BindStd(CLua& host)
{
    qz::luabind::CurrentHost scope(host);
    DeclareNamespaceTable(host, "std");
}

// The frame of the `qz.misc` declaration (with `qz.misc.anim` and the string classes of `qz`).
void BindQZMisc(CLua& host)
{
    BindStd(host);
    qz::luabind::CurrentHost scope(host);
    DeclareNamespaceTable(host, "qz.misc.anim");
}

} // namespace qz::lua
