/*
 * Keeps the player profiles, reads them from saves.xml with a checksum file beside it, and writes
 * the list and each profile's save files through atomic files in an order that lets the next load
 * finish or discard a write that stopped halfway. A save file is synced to its temporary, its
 * checksum goes into the profile, the list is committed (list synced, checksum synced, list
 * renamed, checksum renamed), and only then is the save file renamed. Load checks the list against
 * its checksum, finishes renames left pending, removes leftover temporaries and moves everything
 * into a "corrupt" folder when the check fails. m_Current points into m_Profiles and is cleared by
 * DeleteProfile and Clear.
 */
#include "game/profile_manager.h"

#include <cstdio>
#include <vector>

#include "core/settings.h"
#include "diag/log.h"
#include "game/game_options.h"
#include "game/save_failure.h"
#include "misc/atomic_file.h"
#include "misc/compression.h"
#include "misc/date_time.h"
#include "misc/file_system.h"
#include "misc/string_conversion.h"
#include "misc/xml_writer.h"
#include "platforms/os/folders.h"
#include "platforms/os/user_locale.h"

namespace game {

namespace {

// Process-wide test hook called at each commit step; while it is null, ReachStep does nothing.
CProfileManager::CommitStepHook g_CommitStepHook = nullptr;

// Writes one "game" log line whose single %s is filled by path.
void Log(qz::diag::LogLevel level, const char* format, const std::string& path)
{
    qz::diag::CLog::Instance().Write("game", level, format, path.c_str());
}

void ReachStep(CProfileManager::CommitStep step)
{
    if (g_CommitStepHook) g_CommitStepHook(step);
}

// The number a checksum file holds, or nothing when it is missing or holds no number.
std::optional<int32_t> ReadChecksumFile(const std::string& path)
{
    // Reads at most 4096 bytes and passes the count read, so an empty file gives nothing and text
    // past the first number is ignored.
    std::FILE* file = qz::misc::OpenFileA(path.c_str(), "rb");
    if (!file) return std::nullopt;
    char buffer[4096];
    const size_t size = std::fread(buffer, 1, sizeof buffer, file);
    std::fclose(file);
    return ParseChecksumText(buffer, size);
}

// For example, "abc.sav" ends with ".sav"; a text shorter than the ending never matches.
bool EndsWith(const std::string& text, const char* end)
{
    const size_t n = std::char_traits<char>::length(end);
    return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

// The next code point of UTF-16 text; a lone surrogate stands for itself.
char32_t NextCodePoint(const std::u16string& s, size_t& i)
{
    // A high surrogate followed by a low one joins them: 0xD83D 0xDE00 gives 0x10000 + (0x3D <<
    // 10) + 0x200 = 0x1F600. A lone surrogate advances i by one only.
    char32_t c = s[i++];
    if (c >= 0xD800 && c < 0xDC00 && i < s.size() && s[i] >= 0xDC00 && s[i] < 0xE000)
        c = 0x10000 + ((c - 0xD800) << 10) + (s[i++] - 0xDC00);
    return c;
}

} // namespace

// Takes leading whitespace, an optional sign and digits, and stops at the first non-digit. Values
// up to the unsigned 32-bit range are accepted and wrap: "4294967295" becomes -1, the same as
// "-1", so signed and unsigned spellings of one checksum match.
std::optional<int32_t> ParseChecksumText(const char* text, size_t size)
{
    size_t i = 0;
    while (i < size && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < size && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    if (i >= size || text[i] < '0' || text[i] > '9') return std::nullopt;
    int64_t value = 0;
    for (; i < size && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Refusing magnitudes above UINT32_MAX inside the loop also keeps value far from int64
        // overflow on long digit runs.
        if (value > int64_t(UINT32_MAX)) return std::nullopt;
    }
    if (negative) value = -value;
    // "-2147483648" passes; "-2147483649" is refused.
    if (value < INT32_MIN) return std::nullopt;
    return int32_t(uint32_t(value));
}

// Set for the whole process, not per manager.
void CProfileManager::SetCommitStepHookForTest(CommitStepHook hook)
{
    g_CommitStepHook = hook;
}

// options may be null; Options() then uses the global game options.
CProfileManager::CProfileManager(CGameOptions* options)
    : m_Settings(std::make_unique<qz::core::CSettings>()), m_Options(options)
{
}

CProfileManager::~CProfileManager() = default;

CGameOptions& CProfileManager::Options() const
{
    return m_Options ? *m_Options : g_GameOptions::Instance();
}

void CProfileManager::SelectOptions(const CProfile& profile) const
{
    // Options are chosen by guid, so renaming a profile keeps its options.
    Options().SelectProfileOptions(profile.GetGUID());
}

void CProfileManager::SetSavesFolder(const std::u16string& folder)
{
    m_SavesFolder = folder;
    if (!qz::misc::PathFileExists(folder)) qz::misc::CreateDirectories(folder);
}

std::u16string CProfileManager::GetListPath() const
{
    // With no saves folder set, the list is "saves.xml" relative to the current directory.
    return m_SavesFolder.empty() ? std::u16string(u"saves.xml") : qz::misc::AppendPath(m_SavesFolder, u"saves.xml");
}

std::u16string CProfileManager::GetChecksumPath() const
{
    return GetListPath() + u".crc";
}

// Compares code point by code point, equal as-is or after the user locale's lowering; both ends
// must be reached together, so "Ann" does not match "anna".
bool CProfileManager::NamesEqualNoCase(const std::u16string& a, const std::u16string& b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t x = NextCodePoint(a, i), y = NextCodePoint(b, j);
        if (x != y && qz::os::ToLowerUserLocale(x) != qz::os::ToLowerUserLocale(y)) return false;
    }
    return i == a.size() && j == b.size();
}

// Returns the first match in list order, so a later profile whose name differs only in case cannot
// be found.
CProfile* CProfileManager::Find(const std::u16string& name) const
{
    for (const std::unique_ptr<CProfile>& p : m_Profiles)
        if (NamesEqualNoCase(p->GetName(), name)) return p.get();
    return nullptr;
}

void CProfileManager::Load()
{
    Clear();
    m_DamagedListInPlace = false;
    // A fresh settings object, so groups from an earlier load are not carried over.
    m_Settings = std::make_unique<qz::core::CSettings>();
    const std::string listPath = qz::misc::ToSystemPath(GetListPath(), "CProfileManager::Load");
    const std::string checksumPath = listPath + ".crc";
    const int32_t actual = StoredFileChecksum(GetListPath());
    // A missing or unreadable checksum counts as -1, so a missing list with no checksum file
    // passes as a first start.
    int32_t stored = ReadChecksumFile(checksumPath).value_or(-1);
    if (stored != actual) {
        // A save stopped between renaming the list and its checksum (a crash, or a rename that
        // failed): the new checksum waits in its temporary file.
        const std::optional<int32_t> pending = ReadChecksumFile(checksumPath + ".tmp");
        if (pending && *pending == actual && qz::os::ReplaceFile(checksumPath + ".tmp", checksumPath)) {
            Log(qz::diag::LogWarning, "Finished an interrupted save of %s", listPath);
            stored = actual;
        }
    }
    // Temporaries left by a write that never reached its rename are removed; any pending checksum
    // has already been used above.
    for (const std::string& temp : {listPath + ".tmp", checksumPath + ".tmp"})
        if (qz::os::GetEntryKind(temp) == qz::os::PathKind::File) qz::os::RemoveFile(temp);
    if (stored != actual) {
        m_Corrupt = true;
        Log(qz::diag::LogError, "%s does not match its checksum file; it and its save files are set aside in corrupt",
            listPath);
        // When the list itself could not be moved, CommitList refuses to write over it; the
        // manager stays with no profiles.
        m_DamagedListInPlace = !SetAsideDamagedSaves();
        return;
    }
    if (actual == -1) return; // no list (or an empty one): no profiles
    m_Settings->LoadXmlDirect(GetListPath());
    const qz::core::CSettingsGroup& root = m_Settings->GetChild("Profiles");
    for (const qz::core::CSettingsGroupPtr& child : root.GetChildren()) {
        // Children with any other id are skipped.
        if (!(child->GetId() == "profile")) continue;
        // Not made current here; the stored current name is applied once all profiles exist.
        CreateProfile(qz::misc::Utf8ToWide(child->GetValue("name")), false)->Load(*child);
    }
    // Must follow the profile loads, because the expected save checksums come from the list just
    // read.
    FinishSaveFiles();
    // An empty or unknown name falls back to the first profile, as SetCurrentProfile does.
    SetCurrentProfile(qz::misc::Utf8ToWide(root.GetValue("current_profile_name")));
}

void CProfileManager::FinishSaveFiles() const
{
    for (const std::unique_ptr<CProfile>& p : m_Profiles) {
        for (CProfile::SaveGameType slot : {CProfile::SaveGameTypeBase, CProfile::SaveGameTypeBonus}) {
            const std::u16string file = p->SaveFileNameOf(slot);
            const std::string path = qz::misc::ToSystemPath(file, "CProfileManager::Load");
            const std::string temp = path + ".tmp";
            // An empty path means the name could not be converted; without a temporary there is
            // nothing to finish.
            if (path.empty() || qz::os::GetEntryKind(temp) != qz::os::PathKind::File) continue;
            // The list is whole: it names the save that belongs to it. The waiting bytes are that
            // save when the file in place is not.
            const int32_t expected = p->GetSlot(slot).SaveGameCRC;
            // Example: the list names checksum 123 for the slot, the file in place gives 456 and
            // the temporary gives 123, so the temporary is renamed over it. If the file in place
            // already gives 123, the temporary is stale and removed.
            if (StoredFileChecksum(file) != expected && StoredFileChecksum(file + u".tmp") == expected &&
                qz::os::ReplaceFile(temp, path)) {
                Log(qz::diag::LogWarning, "Finished an interrupted save of %s", path);
                continue;
            }
            qz::os::RemoveFile(temp);
        }
    }
}

// Moves the list, its checksum and every regular .sav file into "corrupt". Returns false when the
// folder cannot be listed or the list could not be moved; true when there was no list to move.
bool CProfileManager::SetAsideDamagedSaves() const
{
    const std::string folder = m_SavesFolder.empty() ? std::string(".")
                                                     : qz::misc::ToSystemPath(m_SavesFolder, "CProfileManager::Load");
    std::vector<qz::os::FolderEntry> entries;
    if (folder.empty() || !qz::os::ListFolder(folder, entries)) return false;
    const std::string aside = folder + "/corrupt";
    bool asideReady = false;
    // A free name in the folder: the name itself, else with a number added.
    const auto freeName = [&aside](const std::string& name) {
        std::string target = aside + "/" + name;
        for (int n = 1; qz::os::GetEntryKind(target) != qz::os::PathKind::Missing && n < 1000; ++n)
            target = aside + "/" + name + "." + std::to_string(n);
        return target;
    };
    // The corrupt folder is made on the first move; while it cannot be made, every move fails and
    // each one retries.
    const auto moveAside = [&](const std::string& name, const std::string& target) {
        if (!asideReady) {
            std::string error;
            qz::os::CreateFolderTree(aside, error);
            if (qz::os::GetEntryKind(aside) != qz::os::PathKind::Folder) {
                Log(qz::diag::LogError, "Cannot make the folder %s; the damaged saves stay", aside);
                return false;
            }
            asideReady = true;
        }
        if (qz::os::ReplaceFile(folder + "/" + name, target)) return true;
        qz::diag::CLog::Instance().Write("game", qz::diag::LogError, "Cannot move %s/%s aside: %s", folder.c_str(),
                                         name.c_str(), qz::os::LastErrorText().c_str());
        return false;
    };

    // The list and its checksum file go first, before anything is written, under one time stamp
    // (a later failure keeps its own pair): "saves.<stamp>.xml" and "saves.<stamp>.xml.crc".
    int64_t now = 0;
    qz::misc::GetTimeNow(now);
    std::string stamp;
    if (!qz::misc::FormatDateTime(&now, stamp)) stamp = std::to_string(now);
    std::string base = "saves." + stamp;
    // Adds "-1", "-2"... to the stamp until neither the list nor its checksum name is taken, so a
    // pair from an earlier failure is never overwritten.
    for (int n = 1; n < 1000 && (qz::os::GetEntryKind(aside + "/" + base + ".xml") != qz::os::PathKind::Missing ||
                                 qz::os::GetEntryKind(aside + "/" + base + ".xml.crc") != qz::os::PathKind::Missing);
         ++n)
        base = "saves." + stamp + "-" + std::to_string(n);
    bool listKept = true;
    for (const char* name : {"saves.xml", "saves.xml.crc"}) {
        if (qz::os::GetEntryKind(folder + "/" + name) != qz::os::PathKind::File) continue;
        // "saves.xml" has nine characters, so name[9] is its terminator and picks ".xml";
        // "saves.xml.crc" has '.' there and picks ".xml.crc".
        const bool moved = moveAside(name, aside + "/" + base + (name[9] ? ".xml.crc" : ".xml"));
        // Only a failed move of the list decides the result; a checksum file left behind does not.
        if (!moved && name[9] == 0) listKept = false;
    }
    for (const qz::os::FolderEntry& entry : entries) {
        // Only the save files themselves: no folder, no link that could lead elsewhere.
        if (!EndsWith(entry.name, ".sav") || qz::os::GetEntryKind(folder + "/" + entry.name) != qz::os::PathKind::File)
            continue;
        moveAside(entry.name, freeName(entry.name));
    }
    return listKept;
}

// Returns Failed when nothing in place changed, Pending when the list is renamed but its checksum
// is not, Done when both are in place.
CProfileManager::ListCommit CProfileManager::CommitList() const
{
    const std::string listPath = qz::misc::ToSystemPath(GetListPath(), "CProfileManager::Save");
    // Only blocks while the damaged file still exists; once it is gone, a new list may be written.
    if (m_DamagedListInPlace && qz::os::GetEntryKind(listPath) == qz::os::PathKind::File) {
        // The player's only copy of a list that failed its check: never written over.
        Log(qz::diag::LogError, "Cannot write %s: the damaged list could not be set aside and is kept", listPath);
        ReportSaveFailure(listPath, "the damaged list in its place could not be set aside");
        return ListCommit::Failed;
    }
    qz::misc::CXmlWriter writer(true);
    {
        qz::misc::CXmlElement root(writer, "Profiles");
        root.Attr("current_profile_name", m_Current ? m_Current->GetName() : std::u16string());
        for (const std::unique_ptr<CProfile>& p : m_Profiles) {
            qz::misc::CXmlElement element(root, "profile");
            p->Save(element);
        }
    }
    const auto failed = [](const qz::misc::CAtomicFile& file, const std::string& path, const char* format) {
        qz::diag::CLog::Instance().Write("game", qz::diag::LogError, format, path.c_str(), file.Error().c_str());
        ReportSaveFailure(path, file.Error());
    };
    qz::misc::CAtomicFile list, checksum;
    // Until the list is committed the old list and checksum stay untouched, so every failure up to
    // that point leaves the previous state whole.
    if (listPath.empty() || !list.Open(listPath) || !writer.WriteTo(list) || !list.Sync()) {
        failed(list, listPath, "Cannot write %s (%s); the saved profiles stay as they were");
        return ListCommit::Failed;
    }
    ReachStep(ListSynced);
    // The checksum is taken from the bytes actually written to the temporary, read back from disk.
    const int32_t crc = int32_t(qz::misc::CalcFileCRC(qz::misc::Utf8ToWide(list.TempPath())));
    char text[16];
    // "%d" of any int32 is at most 11 characters, so 16 bytes always hold it.
    const int length = std::snprintf(text, sizeof text, "%d", int(crc));
    if (!checksum.Open(listPath + ".crc") || !checksum.Write(text, size_t(length)) || !checksum.Sync()) {
        failed(checksum, listPath + ".crc", "Cannot write %s (%s); the saved profiles stay as they were");
        return ListCommit::Failed;
    }
    ReachStep(ChecksumSynced);
    if (!list.Commit()) {
        failed(list, listPath, "Cannot write %s (%s); the saved profiles stay as they were");
        return ListCommit::Failed;
    }
    ReachStep(ListRenamed);
    // The list is in place: from here its checksum's temporary file is what makes it whole, so a
    // failed rename leaves it for the next load to finish.
    if (!checksum.Rename()) {
        failed(checksum, listPath + ".crc", "Cannot write %s (%s); the next start finishes the save");
        return ListCommit::Pending;
    }
    ReachStep(ChecksumRenamed);
    qz::misc::SetNamedFullAccess(GetListPath(), false);
    // Counts only lists fully in place.
    ++m_ListsWritten;
    return ListCommit::Done;
}

bool CProfileManager::Save() const
{
    // A Pending commit counts as a failure for the caller.
    return CommitList() == ListCommit::Done;
}

bool CProfileManager::WriteSaveFile(CProfile* profile, const std::string& data)
{
    if (!profile) return false;
    const std::u16string file = profile->GetSaveFileName();
    const std::string path = qz::misc::ToSystemPath(file, "CProfileManager::WriteSaveFile");
    qz::misc::CAtomicFile save;
    if (path.empty() || !save.Open(path) || !save.Write(data.data(), data.size()) || !save.Sync()) {
        qz::diag::CLog::Instance().Write("game", qz::diag::LogError, "Cannot write %s (%s); the previous save stays",
                                         path.c_str(), save.Error().c_str());
        ReportSaveFailure(path, save.Error());
        return false;
    }
    ReachStep(SaveFileSynced);
    // The list takes the new save's checksum and is the commit: until it is in place the old save
    // and the old list stand, and once it is the next load finishes the save file's rename.
    const int32_t previous = profile->GetSlot(profile->GetSaveGameType()).SaveGameCRC;
    profile->SetSaveFileCRC(StoredFileChecksum(qz::misc::Utf8ToWide(save.TempPath())));
    const ListCommit list = CommitList();
    // Pending still goes on: the list in place already names the new save, so renaming the save
    // keeps the pair whole.
    if (list == ListCommit::Failed) {
        profile->SetSaveFileCRC(previous);
        return false;
    }
    // On failure the list already names the new checksum; FinishSaveFiles renames the temporary at
    // the next load.
    if (!save.Rename()) {
        qz::diag::CLog::Instance().Write("game", qz::diag::LogError, "Cannot write %s (%s); the next start finishes the save",
                                         path.c_str(), save.Error().c_str());
        ReportSaveFailure(path, save.Error());
        return false;
    }
    ReachStep(SaveFileRenamed);
    // False when the list was left Pending, even though the save file is in place.
    return list == ListCommit::Done;
}

// Names are not checked for duplicates; each profile gets a freshly made guid and stays at a fixed
// address in the list.
CProfile* CProfileManager::CreateProfile(const std::u16string& name, bool makeCurrent)
{
    m_Profiles.push_back(
        std::make_unique<CProfile>(name, qz::misc::AnsiToWide(qz::misc::CreateGUIDString()), this));
    CProfile* profile = m_Profiles.back().get();
    // The new profile is the last element, so its index is size - 1.
    if (makeCurrent) SetCurrentProfile(unsigned(m_Profiles.size() - 1));
    return profile;
}

// Removes the save file of the profile's current slot, clears m_Current if it names this profile,
// then destroys it; the list on disk changes only at the next Save.
void CProfileManager::DeleteProfile(const std::u16string& name)
{
    CProfile* profile = Find(name);
    if (!profile) return;
    qz::misc::DeleteFile(profile->GetSaveFileName());
    if (m_Current && m_Current->GetName() == profile->GetName()) m_Current = nullptr;
    m_Profiles.remove_if([profile](const std::unique_ptr<CProfile>& p) { return p.get() == profile; });
}

void CProfileManager::Rename(const std::u16string& oldName, const std::u16string& newName)
{
    // The new name is not checked against the others, so two profiles can end up with names Find
    // cannot tell apart.
    if (CProfile* profile = Find(oldName)) profile->SetName(newName);
}

const CProfile* CProfileManager::GetProfile(unsigned int index) const
{
    if (index >= m_Profiles.size()) return nullptr;
    // Walks the list from the front: linear in the index.
    return std::next(m_Profiles.begin(), index)->get();
}

const CProfile* CProfileManager::GetProfile(const std::u16string& name) const
{
    return Find(name);
}

void CProfileManager::SetCurrentProfile(const std::u16string& name)
{
    if (CProfile* profile = Find(name)) {
        m_Current = profile;
        SelectOptions(*profile);
    } else if (!m_Profiles.empty()) {
        // The first profile becomes current without its options being selected.
        m_Current = m_Profiles.front().get();
    }
}

void CProfileManager::SetCurrentProfile(unsigned int index)
{
    // An index past the end leaves the current profile as it was.
    if (index >= m_Profiles.size()) return;
    m_Current = std::next(m_Profiles.begin(), index)->get();
    SelectOptions(*m_Current);
}

void CProfileManager::Clear()
{
    // Cleared before the profiles are destroyed, so it never points at a freed profile.
    m_Current = nullptr;
    m_Profiles.clear();
}

CProfileManager& g_ProfileManager::Instance()
{
    // Lives to the end of the program: profiles held by scripts must not outlive it at exit.
    static CProfileManager* manager = new CProfileManager();
    return *manager;
}

} // namespace game
