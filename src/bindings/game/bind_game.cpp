/*
 * Builds the game's script interface as a `game` list, for two kinds of Lua state. BindGameToLua
 * gives the main state the shared part from BindGameCommon, then the full options class, the
 * screen-mode record, the high-score classes, a text-measuring helper and a global `__QEBindGame`.
 * QEBindGame gives another state the same shared part, plus sounds, widget effects, option
 * constants and the bordered-clip renderer. Each stage opens its own CurrentHost scope, fills a
 * new `game` list and inserts it into the state, so the shared part is declared first in both
 * paths.
 */
#include "bindings/game/bind_game.h"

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
#include "misc/vector.h"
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
    // The result is a new StringA88 built from the C string of the replay file name; CApp's own
    // string object is not what the script receives.
    return qz::StringA88(app.GetReplayFile().c_str());
}

// A singleton's table: `g_` plus the class's short name, holding `Instance`.
template <class F>
void AddSingletonTable(qz::luabind::Namespace& list, const char* name, F instance)
{
    // The table takes the given name, e.g. `g_TrackManager`, and holds one function, Instance, so
    // once the list is inserted a script reaches the singleton through that table.
    qz::luabind::Namespace table(name);
    table.Function("Instance", instance);
    // In this file the list passed in is always the `game` list being built.
    list.Add(std::move(table));
}

// Exposes four statistic fields as script properties and the two Add methods; EnumEasyLevels and
// EnumHardLevels are lambdas that return only each level set's size, narrowed to int.
qz::luabind::Class<CProfileAchievementsStats> DeclareAchievementsStats()
{
    using S = CProfileAchievementsStats;
    // Scripts see the sets' sizes; the program walks them.
    return qz::luabind::Class<S>("CProfileAchievementsStats")
        .Property("RightClicksInSuccess", &S::RightClicksInSuccess)
        .Property("HogObjectsFoundInSuccess", &S::HogObjectsFoundInSuccess)
        .Property("GameTime", &S::GameTime)
        .Property("HogTime", &S::HogTime)
        .Method("AddEasyLevel", &S::AddEasyLevel)
        .Method("AddHardLevel", &S::AddHardLevel)
        .Method("EnumEasyLevels", +[](const S& s) { return int(s.GetEasyLevels().size()); })
        .Method("EnumHardLevels", +[](const S& s) { return int(s.GetHardLevels().size()); });
}

// Scripts can construct a profile with no arguments; the constants name the save-slot, step-type
// and level-state values, and every getter and setter binds its member directly except
// SetSaveGameType.
qz::luabind::Class<CProfile> DeclareProfile()
{
    using P = CProfile;
    return qz::luabind::Class<P>("CProfile")
        .Constructor<>()
        .Constant("SaveGameTypeBase", P::SaveGameTypeBase)
        .Constant("SaveGameTypeBonus", P::SaveGameTypeBonus)
        .Constant("GameStepTypeLevel", P::GameStepTypeLevel)
        .Constant("GameStepTypeComics", P::GameStepTypeComics)
        .Constant("LevelStateTypeNew", P::LevelStateTypeNew)
        .Constant("LevelStateTypeInGame", P::LevelStateTypeInGame)
        .Constant("LevelStateTypeFinished", P::LevelStateTypeFinished)
        .Method("GetGUID", &P::GetGUID)
        .Method("SetName", &P::SetName)
        .Method("GetName", &P::GetName)
        .Method("GetStep", &P::GetStep)
        .Method("SetStep", &P::SetStep)
        .Method("SetSaveGameType", +[](P& p, P::SaveGameType type) {
            // Only the two named slot constants pass; any other number, e.g. 2 or -1, is refused
            // with a message naming the script-side method and the valid values.
            if (type != P::SaveGameTypeBase && type != P::SaveGameTypeBonus)
                qz::luabind::RefuseCall("game.CProfile.SetSaveGameType: %d names no save slot (0 base, 1 bonus).\n",
                                        int(type));
            // Forwards the slot to the profile after the check above.
            p.SetSaveGameType(type);
        })
        .Method("GetSaveGameType", &P::GetSaveGameType)
        .Method("GetStepType", &P::GetStepType)
        .Method("SetStepType", &P::SetStepType)
        .Method("GetPointsCount", &P::GetPointsCount)
        .Method("SetPointsCount", &P::SetPointsCount)
        .Method("GetHintsCount", &P::GetHintsCount)
        .Method("SetHintsCount", &P::SetHintsCount)
        .Method("GetThermometerPoints", &P::GetThermometerPoints)
        .Method("SetThermometerPoints", &P::SetThermometerPoints)
        .Method("GetAlphaThermometerPoints", &P::GetAlphaThermometerPoints)
        .Method("SetAlphaThermometerPoints", &P::SetAlphaThermometerPoints)
        .Method("GetSaveFileName", &P::GetSaveFileName)
        .Method("GetLevelState", &P::GetLevelState)
        .Method("SetLevelState", &P::SetLevelState)
        .Method("GetHintsUseCount", &P::GetHintsUseCount)
        .Method("SetHintsUseCount", &P::SetHintsUseCount)
        .Method("GetHintsUseFlag", &P::GetHintsUseFlag)
        .Method("SetHintsUseFlag", &P::SetHintsUseFlag)
        .Method("GetGameGUID", &P::GetGameGUID)
        .Method("SetGameGUID", &P::SetGameGUID)
        .Method("SetComicsStepAvailable", &P::SetComicsStepAvailable)
        .Method("SetLevelStepAvailable", &P::SetLevelStepAvailable)
        .Method("IsComicsStepAvailable", &P::IsComicsStepAvailable)
        .Method("IsLevelStepAvailable", &P::IsLevelStepAvailable)
        .Method("SetVariableValue", &P::SetVariableValue)
        .Method("GetVariableValue", &P::GetVariableValue)
        .Method("GetAchievementsStats", static_cast<CProfileAchievementsStats& (P::*)()>(&P::GetAchievementsStats))
        .Method("UpdateSaveFileCRC", &P::UpdateSaveFileCRC)
        .Method("CheckSaveFileCRC", &P::CheckSaveFileCRC);
}

// Save is wrapped so it is called on a const manager and any result is dropped. The casts pick one
// overload of SetCurrentProfile and of GetProfile per registration, by UTF-16 name or by index,
// and each pair shares one script name; both GetProfile overloads return const profiles.
qz::luabind::Class<CProfileManager> DeclareProfileManager()
{
    using M = CProfileManager;
    return qz::luabind::Class<M>("CProfileManager")
        .Method("Save", +[](const M& m) { m.Save(); })
        .Method("SetCurrentProfile", static_cast<void (M::*)(const std::u16string&)>(&M::SetCurrentProfile))
        .Method("SetCurrentProfile", static_cast<void (M::*)(unsigned int)>(&M::SetCurrentProfile))
        .Method("EnumProfiles", &M::EnumProfiles)
        .Method("GetProfile", static_cast<const CProfile* (M::*)(unsigned int) const>(&M::GetProfile))
        .Method("GetProfile", static_cast<const CProfile* (M::*)(const std::u16string&) const>(&M::GetProfile))
        .Method("GetCurrentProfile", &M::GetCurrentProfile)
        .Method("Rename", &M::Rename)
        .Method("DeleteProfile", &M::DeleteProfile)
        .Method("CreateProfile", &M::CreateProfile)
        .Method("Clear", &M::Clear)
        .Method("GetSavesFolder", &M::GetSavesFolder)
        .Method("GetCorruptFlag", &M::GetCorruptFlag)
        .Method("SetCorruptFlag", &M::SetCorruptFlag);
}

// The options' full class (main state); level states get its two constants only.
qz::luabind::Class<CGameOptions> DeclareGameOptions()
{
    using O = CGameOptions;
    // Save and the two Restore calls go through lambdas that discard their results, and the two
    // mode getters through lambdas that return them; the other members bind as they are, and the
    // constants keep the enumerators' spelling.
    return qz::luabind::Class<O>("CGameOptions")
        .Method("UpdateLocalSettings", &O::UpdateLocalSettings)
        .Method("Save", +[](O& o) { o.Save(); })
        .Method("RestoreOptions", +[](O& o) { o.RestoreOptions(); })
        .Method("RestoreResolution", +[](O& o) { o.RestoreResolution(); })
        .Constant("DificultyLevelNoirmal", O::DificultyLevelNoirmal)
        .Constant("DificultyLevelHard", O::DificultyLevelHard)
        .Method("GetDificultyLevel", &O::GetDificultyLevel)
        .Method("SetDificultyLevel", &O::SetDificultyLevel)
        .Method("SetSoundVolume", &O::SetSoundVolume)
        .Method("GetSoundVolume", &O::GetSoundVolume)
        .Method("SetMusicVolume", &O::SetMusicVolume)
        .Method("GetMusicVolume", &O::GetMusicVolume)
        .Method("SetVoiceVolume", &O::SetVoiceVolume)
        .Method("GetVoiceVolume", &O::GetVoiceVolume)
        .Method("GetScreenMode", &O::GetScreenMode)
        .Method("SetScreenMode", &O::SetScreenMode)
        .Method("GetBrightness", &O::GetBrightness)
        .Method("SetBrightness", &O::SetBrightness)
        .Method("IsCustomCursors", &O::IsCustomCursors)
        .Method("SetCustomCursors", &O::SetCustomCursors)
        .Method("GetFullScreenMode", +[](O& o) { return o.GetFullScreenMode(); })
        .Method("SetFullScreenMode", &O::SetFullScreenMode)
        .Method("GetProportionsMode", +[](O& o) { return o.GetProportionsMode(); })
        .Method("SetProportionsMode", &O::SetProportionsMode)
        .Method("ApplyOptionsChanges", &O::ApplyOptionsChanges)
        .Method("ApplyMusicChanges", &O::ApplyMusicChanges);
}

// The high-score table, its entries and its iterator.
void DeclareRecords(qz::luabind::Namespace& gameList)
{
    using T = CRecordTable;
    using I = CRecordTable::RecordsIteratorT;
    // Entries expose Name and Score as properties; GetRecords and the iterator below hand them
    // out.
    gameList.Add(qz::luabind::Class<RecordInfo>("RecordInfo")
                     .Property("Name", &RecordInfo::Name)
                     .Property("Score", &RecordInfo::Score));
    gameList.Add(qz::luabind::Class<T>("CRecordTable")
                     .Method("GetRecords", &T::GetRecords)
                     .Method("Clear", &T::Clear)
                     .Method("GetLastRecordPos", &T::GetLastRecordPos)
                     .Method("AddRecord", &T::AddRecord)
                     .Method("Save", &T::Save));
    // The iterator goes into a list named after its table, giving it the path
    // game.CRecordTable.RecordsIteratorT that its refusal message uses.
    qz::luabind::Namespace nested("CRecordTable");
    nested.Add(qz::luabind::Class<I>("RecordsIteratorT")
                   .Method("Get", +[](const I& it) -> RecordInfo& {
                       // A null pointer from Current means there is no entry to give, which the
                       // message below describes as the end of the table or a changed table.
                       RecordInfo* record = it.Current();
                       // Refused here so a null pointer is never turned into the returned
                       // reference.
                       if (!record)
                           qz::luabind::RefuseCall("game.CRecordTable.RecordsIteratorT.Get: the iterator is at its end "
                                                   "or its table has changed.\n");
                       return *record;
                   })
                   .Method("Next", &I::Next)
                   .Method("IsEnd", &I::IsEnd));
    gameList.Add(std::move(nested));
    // The table's singleton, reachable through game.g_RecordTable's Instance.
    AddSingletonTable(gameList, "g_RecordTable", +[]() { return &g_RecordTable::Instance(); });
}

// What the main state and a level state both get.
void BindGameCommon(qz::lua::CLua& host)
{
    // Held for the whole function, around all the declarations below.
    qz::luabind::CurrentHost scope(host);
    qz::luabind::Namespace gameList("game");
    // The nested `misc` list gets one function here; each caller later adds its own `misc` list
    // with other helpers.
    qz::luabind::Namespace misc("misc");
    misc.Function("ReplaceTextInClipW", &ReplaceTextInClipW);
    gameList.Add(std::move(misc));
    gameList.Add(qz::luabind::Class<CTrackManager>("CTrackManager")
                     .Method("InitTracks", &CTrackManager::InitTracks)
                     .Method("SetActiveGroup", &CTrackManager::SetActiveGroup)
                     .Method("ReplayGroup", &CTrackManager::ReplayGroup));
    AddSingletonTable(gameList, "g_TrackManager", +[]() { return &g_TrackManager::Instance(); });
    // The three input-state constants pair with GetState; GetStateLevel binds the free function
    // StateLevel, whose first parameter is the application, as a method.
    gameList.Add(qz::luabind::Class<CApp>("CApp")
                     .Constant("StateNormal", CApp::StateNormal)
                     .Constant("StateRecord", CApp::StateRecord)
                     .Constant("StatePlayback", CApp::StatePlayback)
                     .Method("GetState", &CApp::GetState)
                     .Method("GetStateLevel", &StateLevel));
    // Scripts may create quests themselves, then Load them and look levels up by id.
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
    // Inserted only after every member has been added, so the state receives the shared list
    // whole.
    host.Insert(gameList);
}

} // namespace

void QEBindGame(qz::lua::CLua* other)
{
    // A null state means nothing is declared.
    if (!other)
        return;
    // The shared part comes first and closes its own scope before this function opens its own for
    // the rest.
    BindGameCommon(*other);
    qz::luabind::CurrentHost scope(*other);
    qz::luabind::Namespace gameList("game");
    gameList.Function("AddEffectToWidget", &AddEffectToWidget);
    gameList.Function("AddRemoveEffectToWidget", &AddRemoveEffectToWidget);
    gameList.Add(qz::luabind::Class<CBackgroundSounds>("CBackgroundSounds")
                     .Method("Init", &CBackgroundSounds::Init)
                     .Method("InsertSound", &CBackgroundSounds::InsertSound)
                     .Method("AddSceneInfoToSound", &CBackgroundSounds::AddSceneInfoToSound)
                     .Method("ReplaySound", &CBackgroundSounds::ReplaySound)
                     .Method("Stop", &CBackgroundSounds::Stop)
                     .Method("UpdateSoundsVolume", &CBackgroundSounds::UpdateSoundsVolume)
                     .Method("Update", &CBackgroundSounds::Update));
    AddSingletonTable(gameList, "g_BackgroundSounds", +[]() { return &g_BackgroundSounds::Instance(); });
    // Only the two difficulty constants: this declaration gives the class no methods in this
    // state.
    gameList.Add(qz::luabind::Class<CGameOptions>("CGameOptions")
                     .Constant("DificultyLevelNoirmal", CGameOptions::DificultyLevelNoirmal)
                     .Constant("DificultyLevelHard", CGameOptions::DificultyLevelHard));
    qz::luabind::Namespace misc("misc");
    misc.Function("RenderBorderedClip", &RenderBorderedClip);
    gameList.Add(std::move(misc));
    // Inserted into the other state, not the main one.
    other->Insert(gameList);
}

void BindGameToLua(qz::lua::CLua& host)
{
    // The shared part first, as in QEBindGame.
    BindGameCommon(host);
    qz::luabind::CurrentHost scope(host);
    qz::luabind::Namespace gameList("game");
    qz::luabind::Namespace misc("misc");
    misc.Function("CalcTextDrawRect", &CalcTextDrawRect);
    gameList.Add(std::move(misc));
    gameList.Add(DeclareGameOptions());
    AddSingletonTable(gameList, "g_GameOptions", +[]() { return &g_GameOptions::Instance(); });
    // Scripts make one with every field zero and hand it between GetScreenMode and SetScreenMode.
    gameList.Add(qz::luabind::Class<ScreenModeInfo>("ScreenModeInfo").Constructor(+[]() {
        // Two zero values followed by three false flags, in the struct's field order.
        return new ScreenModeInfo{0, 0, false, false, false};
    }));
    DeclareRecords(gameList);
    host.Insert(gameList);
    // An empty name places its members at global scope, outside `game`.
    qz::luabind::Namespace global("");
    // Exposes QEBindGame as the global `__QEBindGame`, so script code in the main state can
    // declare the level interface into another state.
    global.Function("__QEBindGame", &QEBindGame);
    host.Insert(global);
}

} // namespace game
