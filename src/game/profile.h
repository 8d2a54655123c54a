#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "misc/generic_iterator.h"
#include "misc/script_liveness.h"

namespace qz::core {
class CSettingsGroup;
}
namespace qz::misc {
class CXmlElement;
}

namespace game {

class CProfileManager;

// The checksum of a save file or list as stored (CalcFileCRC); -1 for a missing file, which is
// the normal state before a first save and so is not reported.
int32_t StoredFileChecksum(const std::u16string& path);

// A profile's achievement counters and the level ids filed under easy and hard. Scripts hold it
// by reference into its profile, so it dies with the profile.
class CProfileAchievementsStats : public qz::misc::CScriptTracked {
public:
    using LevelSet = std::set<std::string>;
    using LevelIterator = qz::misc::CConstGenericIterator<LevelSet>;

    int32_t RightClicksInSuccess = 0;
    int32_t HogObjectsFoundInSuccess = 0;
    int32_t GameTime = 0;
    int32_t HogTime = 0;

    void AddEasyLevel(const std::string& id) { m_EasyLevels.insert(id); }
    void AddHardLevel(const std::string& id) { m_HardLevels.insert(id); }
    LevelIterator EnumEasyLevels() const { return LevelIterator(m_EasyLevels); }
    LevelIterator EnumHardLevels() const { return LevelIterator(m_HardLevels); }
    const LevelSet& GetEasyLevels() const { return m_EasyLevels; }
    const LevelSet& GetHardLevels() const { return m_HardLevels; }

    void Save(qz::misc::CXmlElement& element) const;
    void Load(const qz::core::CSettingsGroup& group);

    bool operator==(const CProfileAchievementsStats& o) const
    {
        return RightClicksInSuccess == o.RightClicksInSuccess &&
               HogObjectsFoundInSuccess == o.HogObjectsFoundInSuccess && GameTime == o.GameTime &&
               HogTime == o.HogTime && m_EasyLevels == o.m_EasyLevels && m_HardLevels == o.m_HardLevels;
    }

private:
    LevelSet m_EasyLevels;
    LevelSet m_HardLevels;
};

// One player's record: name, guid (names the save files and the options), the game in progress,
// the scripts' counters, variables and steps, the statistics and two save slots.
class CProfile : public qz::misc::CScriptTracked {
public:
    // Stored as a plain integer, so a script's stray value can be seen and refused.
    enum SaveGameType : int32_t { SaveGameTypeBase = 0, SaveGameTypeBonus = 1 };
    enum { GameStepTypeLevel = 0, GameStepTypeComics = 1 };
    enum { LevelStateTypeNew = 0, LevelStateTypeInGame = 1, LevelStateTypeFinished = 2 };
    static constexpr size_t kMaxGuidLength = 64;

    struct SaveSlot {
        int32_t StepType = -1;
        std::u16string Step;
        int32_t LevelState = 0;
        bool InUse = false;
        int32_t SaveGameCRC = -1;
        bool operator==(const SaveSlot&) const = default;
    };

    // A stand-alone profile: empty texts, no guid.
    CProfile() = default;
    CProfile(std::u16string name, std::u16string guid, const CProfileManager* manager);

    const std::u16string& GetName() const { return m_Name; }
    void SetName(const std::u16string& name) { m_Name = name; }
    const std::u16string& GetGUID() const { return m_Guid; }
    const std::u16string& GetGameGUID() const { return m_GameGuid; }
    void SetGameGUID(const std::u16string& guid) { m_GameGuid = guid; }

    int GetPointsCount() const { return m_PointsCount; }
    void SetPointsCount(int v) { m_PointsCount = v; }
    int GetHintsCount() const { return m_HintsCount; }
    void SetHintsCount(int v) { m_HintsCount = v; }
    int GetThermometerPoints() const { return m_ThermometerPoints; }
    void SetThermometerPoints(int v) { m_ThermometerPoints = v; }
    int GetAlphaThermometerPoints() const { return m_AlphaThermometerPoints; }
    void SetAlphaThermometerPoints(int v) { m_AlphaThermometerPoints = v; }
    int GetHintsUseCount() const { return m_HintsUseCount; }
    void SetHintsUseCount(int v) { m_HintsUseCount = v; }
    int GetHintsUseFlag() const { return m_HintsUseFlag; }
    void SetHintsUseFlag(int v) { m_HintsUseFlag = v; }

    // Only the two slots exist: another value is refused with a log line. Selecting the bonus
    // slot marks it in use for good.
    bool SetSaveGameType(SaveGameType type);
    SaveGameType GetSaveGameType() const { return m_SaveGameType; }
    const std::u16string& GetStep() const { return Slot().Step; }
    void SetStep(const std::u16string& step) { Slot().Step = step; }
    int GetStepType() const { return Slot().StepType; }
    void SetStepType(int type) { Slot().StepType = type; }
    int GetLevelState() const { return Slot().LevelState; }
    void SetLevelState(int state) { Slot().LevelState = state; }
    const SaveSlot& GetSlot(int index) const { return m_Slots[index & 1]; }

    void SetComicsStepAvailable(const std::string& id) { m_ComicsSteps.insert(id); }
    bool IsComicsStepAvailable(const std::string& id) const { return m_ComicsSteps.count(id) != 0; }
    void SetLevelStepAvailable(const std::string& id) { m_LevelSteps.insert(id); }
    bool IsLevelStepAvailable(const std::string& id) const { return m_LevelSteps.count(id) != 0; }
    void SetVariableValue(const std::string& name, int value) { m_Variables[name] = value; }
    int GetVariableValue(const std::string& name) const;

    CProfileAchievementsStats& GetAchievementsStats() { return m_Stats; }
    const CProfileAchievementsStats& GetAchievementsStats() const { return m_Stats; }

    // The current slot's save file in the saves folder: guid + ".sav" or guid + "_bonus.sav".
    std::u16string GetSaveFileName() const { return SaveFileNameOf(m_SaveGameType); }
    std::u16string SaveFileNameOf(SaveGameType slot) const;
    void UpdateSaveFileCRC();
    // The current slot's checksum as the profile manager takes it for a save file it writes.
    void SetSaveFileCRC(int32_t crc) { Slot().SaveGameCRC = crc; }
    bool CheckSaveFileCRC() const;

    void Save(qz::misc::CXmlElement& element) const;
    void Load(const qz::core::CSettingsGroup& group);

    // Letters, digits, '-', '_', '{', '}', at most kMaxGuidLength: a guid that names files safely.
    static bool IsSafeGuid(const std::u16string& guid);

    bool operator==(const CProfile& o) const;

private:
    SaveSlot& Slot() { return m_Slots[m_SaveGameType]; }
    const SaveSlot& Slot() const { return m_Slots[m_SaveGameType]; }

    std::u16string m_Name;
    std::u16string m_Guid;
    std::u16string m_GameGuid;
    int32_t m_PointsCount = 0;
    int32_t m_HintsCount = 0;
    int32_t m_ThermometerPoints = 0;
    int32_t m_AlphaThermometerPoints = 0;
    int32_t m_HintsUseCount = 0;
    int32_t m_HintsUseFlag = 0;
    std::map<std::string, int32_t> m_Variables;
    std::set<std::string> m_ComicsSteps;
    std::set<std::string> m_LevelSteps;
    CProfileAchievementsStats m_Stats;
    SaveGameType m_SaveGameType = SaveGameTypeBase;
    SaveSlot m_Slots[2];
    const CProfileManager* m_Manager = nullptr;
};

} // namespace game
