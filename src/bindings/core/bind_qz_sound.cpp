#include "bindings/core/bind_qz.h"
#include "luabind/declare.h"
#include "lua/lua.h"

namespace qz::lua {

// The sound declaration adds an empty list, so scripts see no `qz.sound` table.
void BindQZSound(CLua& host)
{
    qz::luabind::CurrentHost scope(host);
    qz::luabind::Namespace qz("qz");
    qz.Add(qz::luabind::Namespace("sound"));
    host.Insert(qz);
}

} // namespace qz::lua
