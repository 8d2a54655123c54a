#pragma once

namespace qz::lua {
class CLua;
}

namespace qe {

// Declares the quest engine's script interface (namespace `qe`) on a Lua state.
void BindQuestEngineToLua(qz::lua::CLua& host);

} // namespace qe
