#include "bindings/game/bind_game.h"

#include "bindings/game/game_classes.h"
#include "bindings/game/script_helpers.h"

#include "game/app.h"
#include "game/background_sounds.h"
#include "game/game_options.h"
#include "game/game_quest.h"
#include "qe/level.h"
#include "game/profile.h"
#include "game/profile_manager.h"
#include "game/record_table.h"
#include "game/script_functions.h"
#include "game/track_manager.h"
#include "game/window_effects.h"
#include "gui/base_widget.h"
#include "graphics/font.h"
#include "graphics/renderer.h"
#include "misc/anim/clip.h"
#include "misc/color.h"
#include "luabind/declare.h"
#include "luabind/types.h"
#include "lua/lua.h"
#include "misc/string.h"

namespace game {

namespace {
// The record or playback file name (scripts read it as an id-sized string).
qz::StringA88 StateLevel(const CApp& app)
{
    return qz::StringA88(app.GetReplayFile().c_str());
}

} // namespace

void BindGameCommon(qz::lua::CLua& host)
{
    qz::luabind::CurrentHost scope(host);
    qz::luabind::Namespace misc("misc");
    misc.Function("ReplaceTextInClipW", &ReplaceTextInClipW);
    qz::luabind::Namespace gameList("game");
    gameList.Add(std::move(misc));
    gameList.Add(qz::luabind::Class<CTrackManager>("CTrackManager")
                     .Method("InitTracks", &CTrackManager::InitTracks)
                     .Method("SetActiveGroup", &CTrackManager::SetActiveGroup)
                     .Method("ReplayGroup", &CTrackManager::ReplayGroup));
    AddSingletonTable(gameList, "g_TrackManager", +[]() { return &g_TrackManager::Instance(); });
    // No declaration hands scripts the application object; its input states are usable as constants.
    gameList.Add(qz::luabind::Class<CApp>("CApp")
                     .Constant("StateNormal", CApp::StateNormal)
                     .Constant("StateRecord", CApp::StateRecord)
                     .Constant("StatePlayback", CApp::StatePlayback)
                     .Method("GetState", &CApp::GetState)
                     .Method("GetStateLevel", &StateLevel));
    gameList.Add(qz::luabind::Class<CGameQuest>("CGameQuest")
                     .Constructor<>()
                     .Method("Load", &CGameQuest::Load)
                     .Method("GetLevelById", &CGameQuest::GetLevelById));
    gameList.Add(DeclareAchievementsStats());
    gameList.Add(DeclareProfile());
    gameList.Add(DeclareProfileManager());
    AddSingletonTable(gameList, "g_ProfileManager", +[]() { return &g_ProfileManager::Instance(); });
    gameList.Function("IsValidProfileName", &IsValidProfileName);
    gameList.Function("GetNextClipPhraseTime", &GetNextClipPhraseTime);
    host.Insert(gameList);
}

void __QEBindGame(qz::lua::CLua& other)
{
    qz::luabind::CurrentHost scope(other);
    BindGameCommon(other);
    qz::luabind::Namespace misc("misc");
    misc.Function("RenderBorderedClip", &RenderBorderedClip);
    qz::luabind::Namespace gameList("game");
    gameList.Function("MyStringFormatW", &MyStringFormatW);
    gameList.Function("GetDificultyLevel", &GetDificultyLevel);
    gameList.Function("SetDificultyLevel", &SetDificultyLevel);
    gameList.Function("GetSoundVolume", &GetSoundVolume);
    gameList.Function("GetMusicVolume", &GetMusicVolume);
    // The toolkit takes no null widget.
    gameList.Function("AddEffectToWidget", &AddEffectToWidget, qz::luabind::Required{1});
    gameList.Function("AddRemoveEffectToWidget", &AddRemoveEffectToWidget, qz::luabind::Required{1});
    // The options' two constants only: level states reach the options through the functions above.
    gameList.Add(qz::luabind::Class<CGameOptions>("CGameOptions")
                     .Constant("DificultyLevelNoirmal", CGameOptions::DificultyLevelNoirmal)
                     .Constant("DificultyLevelHard", CGameOptions::DificultyLevelHard));
    gameList.Add(qz::luabind::Class<CBackgroundSounds>("CBackgroundSounds")
                     .Method("InsertSound", &CBackgroundSounds::InsertSound)
                     .Method("AddSceneInfoToSound", &CBackgroundSounds::AddSceneInfoToSound)
                     .Method("Stop", &CBackgroundSounds::Stop)
                     .Method("Update", &CBackgroundSounds::Update)
                     .Method("UpdateSoundsVolume", &CBackgroundSounds::UpdateSoundsVolume)
                     .Method("ReplaySound", &CBackgroundSounds::ReplaySound)
                     .Method("Init", &CBackgroundSounds::Init));
    AddSingletonTable(gameList, "g_BackgroundSounds", +[]() { return &g_BackgroundSounds::Instance(); });
    gameList.Add(std::move(misc));
    other.Insert(gameList);
}

void BindGameToLua(qz::lua::CLua& host)
{
    qz::luabind::CurrentHost scope(host);
    // The hook for other states goes in first, before anything of the game.
    qz::luabind::Namespace global("");
    global.Function("__QEBindGame", &__QEBindGame);
    host.Insert(global);
    BindGameCommon(host);
    qz::luabind::Namespace misc("misc");
    // There is nothing to measure without a font and a text: nil is refused.
    misc.Function("CalcTextDrawRect", &CalcTextDrawRect, qz::luabind::Required{2, 3});
    misc.Function("CreateGUIDString", &CreateGUIDString);
    qz::luabind::Namespace gameList("game");
    gameList.Function("CharToInt", &CharToInt);
    gameList.Add(std::move(misc));
    gameList.Add(DeclareGameOptions());
    AddSingletonTable(gameList, "g_GameOptions", +[]() { return &g_GameOptions::Instance(); });
    // No declaration gives the screen mode members: scripts make an opaque one (every field
    // zero) and hand it between GetScreenMode and SetScreenMode.
    gameList.Add(qz::luabind::Class<ScreenModeInfo>("ScreenModeInfo").Constructor(+[]() {
        return new ScreenModeInfo{0, 0, false, false, false};
    }));
    DeclareRecords(gameList);
    host.Insert(gameList);
}

} // namespace game
