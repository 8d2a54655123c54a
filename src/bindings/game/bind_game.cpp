#include "bindings/game/bind_game.h"

#include "game/app.h"
#include "game/background_sounds.h"
#include "game/script_functions.h"
#include "game/track_manager.h"
#include "graphics/font.h"
#include "graphics/renderer.h"
#include "misc/anim/clip.h"
#include "misc/color.h"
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

// A singleton's table: `g_` plus the class's short name, holding `Instance`.
template <class F>
void AddSingletonTable(qz::luabind::Namespace& list, const char* name, F instance)
{
    qz::luabind::Namespace table(name);
    table.Function("Instance", instance);
    list.Add(std::move(table));
}

// What the main state and a level state both get.
void BindGameCommon(qz::lua::CLua& host)
{
    qz::luabind::CurrentHost scope(host);
    qz::luabind::Namespace gameList("game");
    qz::luabind::Namespace misc("misc");
    misc.Function("ReplaceTextInClipW", &ReplaceTextInClipW);
    gameList.Add(std::move(misc));
    gameList.Add(qz::luabind::Class<CTrackManager>("CTrackManager")
                     .Method("InitTracks", &CTrackManager::InitTracks)
                     .Method("SetActiveGroup", &CTrackManager::SetActiveGroup)
                     .Method("ReplayGroup", &CTrackManager::ReplayGroup));
    AddSingletonTable(gameList, "g_TrackManager", +[]() { return &g_TrackManager::Instance(); });
    gameList.Add(qz::luabind::Class<CApp>("CApp")
                     .Constant("StateNormal", CApp::StateNormal)
                     .Constant("StateRecord", CApp::StateRecord)
                     .Constant("StatePlayback", CApp::StatePlayback)
                     .Method("GetState", &CApp::GetState)
                     .Method("GetStateLevel", &StateLevel));
    gameList.Function("IsValidProfileName", &IsValidProfileName);
    gameList.Function("GetNextClipPhraseTime", &GetNextClipPhraseTime);
    host.Insert(gameList);
}

} // namespace

void QEBindGame(qz::lua::CLua* other)
{
    if (!other)
        return;
    BindGameCommon(*other);
    qz::luabind::CurrentHost scope(*other);
    qz::luabind::Namespace gameList("game");
    gameList.Add(qz::luabind::Class<CBackgroundSounds>("CBackgroundSounds")
                     .Method("Init", &CBackgroundSounds::Init)
                     .Method("InsertSound", &CBackgroundSounds::InsertSound)
                     .Method("AddSceneInfoToSound", &CBackgroundSounds::AddSceneInfoToSound)
                     .Method("ReplaySound", &CBackgroundSounds::ReplaySound)
                     .Method("Stop", &CBackgroundSounds::Stop)
                     .Method("UpdateSoundsVolume", &CBackgroundSounds::UpdateSoundsVolume)
                     .Method("Update", &CBackgroundSounds::Update));
    AddSingletonTable(gameList, "g_BackgroundSounds", +[]() { return &g_BackgroundSounds::Instance(); });
    qz::luabind::Namespace misc("misc");
    misc.Function("RenderBorderedClip", &RenderBorderedClip);
    gameList.Add(std::move(misc));
    other->Insert(gameList);
}

void BindGameToLua(qz::lua::CLua& host)
{
    BindGameCommon(host);
    qz::luabind::CurrentHost scope(host);
    qz::luabind::Namespace gameList("game");
    qz::luabind::Namespace misc("misc");
    misc.Function("CalcTextDrawRect", &CalcTextDrawRect);
    gameList.Add(std::move(misc));
    host.Insert(gameList);
    qz::luabind::Namespace global("");
    global.Function("__QEBindGame", &QEBindGame);
    host.Insert(global);
}

} // namespace game
