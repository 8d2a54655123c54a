#include "bindings/game/bind_game.h"

#include "game/app.h"
#include "luabind/declare.h"
#include "lua/lua.h"
#include "misc/string.h"

namespace game {

namespace {
// The record or playback file name (scripts read it as an id-sized string).
qz::StringA88 StateLevel(const CApp& app)
{
    return qz::StringA88(app.GetReplayFile().c_str());
}

// Declares the game interface into another Lua state (a level's).
void QEBindGame(qz::lua::CLua* other)
{
    if (other) BindGameToLua(*other);
}
} // namespace

void BindGameToLua(qz::lua::CLua& host)
{
    qz::luabind::CurrentHost scope(host);
    qz::luabind::Namespace gameList("game");
    gameList.Add(qz::luabind::Class<CApp>("CApp")
                     .Constant("StateNormal", CApp::StateNormal)
                     .Constant("StateRecord", CApp::StateRecord)
                     .Constant("StatePlayback", CApp::StatePlayback)
                     .Method("GetState", &CApp::GetState)
                     .Method("GetStateLevel", &StateLevel));
    host.Insert(gameList);
    qz::luabind::Namespace global("");
    global.Function("__QEBindGame", &QEBindGame);
    host.Insert(global);
}

} // namespace game
