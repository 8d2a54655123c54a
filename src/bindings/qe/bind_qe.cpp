#include "bindings/qe/bind_qe.h"

#include "lua/lua.h"

namespace qe {

// The entry point; the quest engine's classes and functions join the `qe` table here.
void BindQuestEngineToLua(qz::lua::CLua& host)
{
    host.EnsureTable("qe");
}

} // namespace qe
