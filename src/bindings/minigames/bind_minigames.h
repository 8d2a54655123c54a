#pragma once

namespace qz::lua {
class CLua;
}

namespace qzminigames {

// Declares the mini-games' script interface (namespace `qzminigames`) on a Lua state; its
// `g_MainLua` is the state named "qe_level" at the time of the call.
void BindMiniGameToLua(qz::lua::CLua& host);

} // namespace qzminigames
