#pragma once
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>

#include "game/profile.h"

namespace qz::core {
class CSettings;
}

namespace game {

class CGameOptions;

// The checksum file's text: one decimal number after optional blanks ("%d" as the files hold
// it). Read in 64 bits and taken when it fits 32 bits signed or unsigned ("3395655888" is
// -899311408); anything else is no number.
std::optional<int32_t> ParseChecksumText(const char* text, size_t size);

// The list of player profiles and the current one, stored in saves.xml beside its checksum file
// saves.xml.crc. The pair is replaced as a unit: both go to temporaries that are synced first,
// then the list and its checksum are renamed in that order, and a load finishes a commit that a
// crash (or a failed rename) interrupted between the two renames. A profile's save file joins the
// same commit through WriteSaveFile: its new bytes wait in a synced temporary until the list that
// holds their checksum is in place.
class CProfileManager {
public:
    // Steps of a save's commit, for tests that stop the process at each of them. WriteSaveFile
    // goes SaveFileSynced, the list's four steps, SaveFileRenamed.
    enum CommitStep {
        ListSynced = 0,
        ChecksumSynced = 1,
        ListRenamed = 2,
        ChecksumRenamed = 3,
        SaveFileSynced = 4,
        SaveFileRenamed = 5
    };
    using CommitStepHook = void (*)(CommitStep step);
    static void SetCommitStepHookForTest(CommitStepHook hook);

    // `options` receives the selected profiles' guids (null: the options singleton).
    explicit CProfileManager(CGameOptions* options = nullptr);
    ~CProfileManager();
    CProfileManager(const CProfileManager&) = delete;
    CProfileManager& operator=(const CProfileManager&) = delete;

    void SetSavesFolder(const std::u16string& folder);
    const std::u16string& GetSavesFolder() const { return m_SavesFolder; }
    void Load();
    // False, with a log line and the player told, when anything failed; the previous pair then
    // stays (or, when only the checksum's rename failed, the next load finishes the new one).
    bool Save() const;
    // Writes `data` as the save file of the profile's current slot and saves the list holding its
    // checksum, as one commit: a crash or a failure at any step leaves the old save with the old
    // list or the new save with the new list. False (the player told) when it did not complete.
    bool WriteSaveFile(CProfile* profile, const std::string& data);
    // How many times the list reached the disk whole in this run.
    unsigned ListsWritten() const { return m_ListsWritten; }

    CProfile* CreateProfile(const std::u16string& name, bool makeCurrent);
    void DeleteProfile(const std::u16string& name);
    void Rename(const std::u16string& oldName, const std::u16string& newName);
    const CProfile* GetProfile(unsigned int index) const;
    const CProfile* GetProfile(const std::u16string& name) const;
    unsigned int EnumProfiles() const { return unsigned(m_Profiles.size()); }
    CProfile* GetCurrentProfile() { return m_Current; }
    void SetCurrentProfile(const std::u16string& name);
    void SetCurrentProfile(unsigned int index);
    void Clear();
    bool GetCorruptFlag() const { return m_Corrupt; }
    void SetCorruptFlag(bool corrupt) { m_Corrupt = corrupt; }

    std::u16string GetListPath() const;
    std::u16string GetChecksumPath() const;

    // Case-insensitive by the user's locale rules, first match.
    static bool NamesEqualNoCase(const std::u16string& a, const std::u16string& b);

private:
    CProfile* Find(const std::u16string& name) const;
    CGameOptions& Options() const;
    void SelectOptions(const CProfile& profile) const;
    enum class ListCommit { Failed, Pending, Done };
    // Writes the pair. Pending: the list is in place and its checksum waits in its temporary
    // file for the next load.
    ListCommit CommitList() const;
    // Moves the list, its checksum file (both stamped with the time) and the save files (regular
    // files named *.sav directly in the folder) into "corrupt"; false when the list stayed.
    bool SetAsideDamagedSaves() const;
    // Finishes or drops the save files that a save left in their temporaries.
    void FinishSaveFiles() const;

    // The damaged list could not be set aside: a save must not overwrite it.
    bool m_DamagedListInPlace = false;
    mutable unsigned m_ListsWritten = 0;

    std::unique_ptr<qz::core::CSettings> m_Settings;
    std::list<std::unique_ptr<CProfile>> m_Profiles;
    CProfile* m_Current = nullptr;
    std::u16string m_SavesFolder;
    bool m_Corrupt = false;
    CGameOptions* m_Options;
};

struct g_ProfileManager {
    static CProfileManager& Instance();
};

} // namespace game
