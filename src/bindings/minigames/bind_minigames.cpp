#include "bindings/minigames/bind_minigames.h"

#include "lua/lua.h"
#include "luabind/declare.h"

namespace qzminigames {

// The mini-game widget's classes join the list with the widget.
void BindMiniGameToLua(qz::lua::CLua& host)
{
    qz::luabind::CurrentHost scope(host);
    qz::luabind::Namespace list("qzminigames");
    if (qz::lua::CLua* level = qz::lua::GetLua("qe_level"); level && host.Find<qz::lua::CLua>())
        list.Constant("g_MainLua", level);
    host.Insert(list);
    host.EnsureTable("qzminigames");
}

} // namespace qzminigames
