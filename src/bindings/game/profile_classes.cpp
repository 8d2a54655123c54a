/*
 * Defines the profile declarations that every state with the game interface shares: per-profile
 * achievement statistics, the profile itself, and the manager that creates, selects, renames,
 * deletes and saves profiles. Each function returns a finished class for its caller to add to a
 * list, and none of them inserts anything itself. Most methods bind members directly; lambdas
 * adapt a few calls, and casts pick overloads.
 */
#include "bindings/game/game_classes.h"

#include "game/profile.h"
#include "game/profile_manager.h"
#include "luabind/types.h"

namespace game {

// Four fields become properties, alongside the two Add methods and two lambdas that return each
// level set's size narrowed to int.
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

qz::luabind::Class<CProfile> DeclareProfile()
{
    using P = CProfile;
    // A script may construct a profile with no arguments; the constants name the save-slot,
    // step-type and level-state values, and the rest map to members one to one.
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
        // A slot other than 0 or 1 is ignored by the profile, with a "game" log line.
        .Method("SetSaveGameType", +[](P& p, P::SaveGameType type) { p.SetSaveGameType(type); })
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

// Casts pick one SetCurrentProfile and one GetProfile overload per registration, by UTF-16 name or
// by index, with each pair sharing one script name; GetProfile hands out const profiles.
qz::luabind::Class<CProfileManager> DeclareProfileManager()
{
    using M = CProfileManager;
    // Save goes through a lambda that calls it on a const manager and drops any result;
    // WriteSaveFile and the other members bind directly.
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
        .Method("SetCorruptFlag", &M::SetCorruptFlag)
        .Method("WriteSaveFile", &M::WriteSaveFile);
}

} // namespace game
