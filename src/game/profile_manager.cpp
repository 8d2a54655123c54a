#include "game/profile_manager.h"

#include <cstdio>
#include <vector>

#include "core/settings.h"
#include "diag/log.h"
#include "game/game_options.h"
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

CProfileManager::CommitStepHook g_CommitStepHook = nullptr;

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
    std::FILE* file = qz::misc::OpenFileA(path.c_str(), "rb");
    if (!file) return std::nullopt;
    char buffer[4096];
    const size_t size = std::fread(buffer, 1, sizeof buffer, file);
    std::fclose(file);
    return ParseChecksumText(buffer, size);
}

bool EndsWith(const std::string& text, const char* end)
{
    const size_t n = std::char_traits<char>::length(end);
    return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

// The next code point of UTF-16 text; a lone surrogate stands for itself.
char32_t NextCodePoint(const std::u16string& s, size_t& i)
{
    char32_t c = s[i++];
    if (c >= 0xD800 && c < 0xDC00 && i < s.size() && s[i] >= 0xDC00 && s[i] < 0xE000)
        c = 0x10000 + ((c - 0xD800) << 10) + (s[i++] - 0xDC00);
    return c;
}

} // namespace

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
        if (value > int64_t(UINT32_MAX)) return std::nullopt;
    }
    if (negative) value = -value;
    if (value < INT32_MIN) return std::nullopt;
    return int32_t(uint32_t(value));
}

void CProfileManager::SetCommitStepHookForTest(CommitStepHook hook)
{
    g_CommitStepHook = hook;
}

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
    Options().SelectProfileOptions(profile.GetGUID());
}

void CProfileManager::SetSavesFolder(const std::u16string& folder)
{
    m_SavesFolder = folder;
    if (!qz::misc::PathFileExists(folder)) qz::misc::CreateDirectories(folder);
}

std::u16string CProfileManager::GetListPath() const
{
    return m_SavesFolder.empty() ? std::u16string(u"saves.xml") : qz::misc::AppendPath(m_SavesFolder, u"saves.xml");
}

std::u16string CProfileManager::GetChecksumPath() const
{
    return GetListPath() + u".crc";
}

bool CProfileManager::NamesEqualNoCase(const std::u16string& a, const std::u16string& b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t x = NextCodePoint(a, i), y = NextCodePoint(b, j);
        if (x != y && qz::os::ToLowerUserLocale(x) != qz::os::ToLowerUserLocale(y)) return false;
    }
    return i == a.size() && j == b.size();
}

CProfile* CProfileManager::Find(const std::u16string& name) const
{
    for (const std::unique_ptr<CProfile>& p : m_Profiles)
        if (NamesEqualNoCase(p->GetName(), name)) return p.get();
    return nullptr;
}

void CProfileManager::Load()
{
    Clear();
    m_Settings = std::make_unique<qz::core::CSettings>();
    const std::string listPath = qz::misc::ToSystemPath(GetListPath(), "CProfileManager::Load");
    const std::string checksumPath = listPath + ".crc";
    const int32_t actual = StoredFileChecksum(GetListPath());
    int32_t stored = ReadChecksumFile(checksumPath).value_or(-1);
    if (stored != actual) {
        // A save stopped between renaming the list and its checksum: the new checksum waits in
        // its temporary file.
        const std::optional<int32_t> pending = ReadChecksumFile(checksumPath + ".tmp");
        if (pending && *pending == actual && qz::os::ReplaceFile(checksumPath + ".tmp", checksumPath)) {
            Log(qz::diag::LogWarning, "Finished an interrupted save of %s", listPath);
            stored = actual;
        }
    }
    for (const std::string& temp : {listPath + ".tmp", checksumPath + ".tmp"})
        if (qz::os::GetEntryKind(temp) == qz::os::PathKind::File) qz::os::RemoveFile(temp);
    if (stored != actual) {
        m_Corrupt = true;
        Log(qz::diag::LogError, "%s does not match its checksum file; its save files are set aside", listPath);
        SetAsideSaveFiles();
        return;
    }
    if (actual == -1) return; // no list (or an empty one): no profiles
    m_Settings->LoadXmlDirect(GetListPath());
    const qz::core::CSettingsGroup& root = m_Settings->GetChild("Profiles");
    for (const qz::core::CSettingsGroupPtr& child : root.GetChildren()) {
        if (!(child->GetId() == "profile")) continue;
        CreateProfile(qz::misc::Utf8ToWide(child->GetValue("name")), false)->Load(*child);
    }
    SetCurrentProfile(qz::misc::Utf8ToWide(root.GetValue("current_profile_name")));
}

void CProfileManager::SetAsideSaveFiles() const
{
    const std::string folder = m_SavesFolder.empty() ? std::string(".")
                                                     : qz::misc::ToSystemPath(m_SavesFolder, "CProfileManager::Load");
    std::vector<qz::os::FolderEntry> entries;
    if (folder.empty() || !qz::os::ListFolder(folder, entries)) return;
    const std::string aside = folder + "/corrupt";
    bool asideReady = false;
    for (const qz::os::FolderEntry& entry : entries) {
        const std::string path = folder + "/" + entry.name;
        // Only the save files themselves: no folder, no link that could lead elsewhere.
        if (!EndsWith(entry.name, ".sav") || qz::os::GetEntryKind(path) != qz::os::PathKind::File) continue;
        if (!asideReady) {
            std::string error;
            qz::os::CreateFolderTree(aside, error);
            if (qz::os::GetEntryKind(aside) != qz::os::PathKind::Folder) {
                Log(qz::diag::LogError, "Cannot make the folder %s; the save files stay", aside);
                return;
            }
            asideReady = true;
        }
        std::string target = aside + "/" + entry.name;
        for (int n = 1; qz::os::GetEntryKind(target) != qz::os::PathKind::Missing && n < 1000; ++n)
            target = aside + "/" + entry.name + "." + std::to_string(n);
        if (!qz::os::ReplaceFile(path, target)) Log(qz::diag::LogError, "Cannot move %s aside", path);
    }
}

bool CProfileManager::Save() const
{
    qz::misc::CXmlWriter writer(true);
    {
        qz::misc::CXmlElement root(writer, "Profiles");
        root.Attr("current_profile_name", m_Current ? m_Current->GetName() : std::u16string());
        for (const std::unique_ptr<CProfile>& p : m_Profiles) {
            qz::misc::CXmlElement element(root, "profile");
            p->Save(element);
        }
    }
    const std::string listPath = qz::misc::ToSystemPath(GetListPath(), "CProfileManager::Save");
    qz::misc::CAtomicFile list, checksum;
    if (listPath.empty() || !list.Open(listPath) || !writer.WriteTo(list) || !list.Sync()) {
        Log(qz::diag::LogError, "Cannot write %s; the saved profiles stay as they were", listPath);
        return false;
    }
    ReachStep(ListSynced);
    const int32_t crc = int32_t(qz::misc::CalcFileCRC(qz::misc::Utf8ToWide(list.TempPath())));
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%d", int(crc));
    if (!checksum.Open(listPath + ".crc") || !checksum.Write(text, size_t(length)) || !checksum.Sync()) {
        Log(qz::diag::LogError, "Cannot write the checksum of %s; the saved profiles stay as they were", listPath);
        return false;
    }
    ReachStep(ChecksumSynced);
    if (!list.Commit()) {
        Log(qz::diag::LogError, "Cannot replace %s; the saved profiles stay as they were", listPath);
        return false;
    }
    ReachStep(ListRenamed);
    if (!checksum.Commit()) {
        Log(qz::diag::LogError, "Cannot replace the checksum of %s", listPath);
        return false;
    }
    ReachStep(ChecksumRenamed);
    qz::misc::SetNamedFullAccess(GetListPath(), false);
    return true;
}

CProfile* CProfileManager::CreateProfile(const std::u16string& name, bool makeCurrent)
{
    m_Profiles.push_back(
        std::make_unique<CProfile>(name, qz::misc::AnsiToWide(qz::misc::CreateGUIDString()), this));
    CProfile* profile = m_Profiles.back().get();
    if (makeCurrent) SetCurrentProfile(unsigned(m_Profiles.size() - 1));
    return profile;
}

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
    if (CProfile* profile = Find(oldName)) profile->SetName(newName);
}

const CProfile* CProfileManager::GetProfile(unsigned int index) const
{
    if (index >= m_Profiles.size()) return nullptr;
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
        m_Current = m_Profiles.front().get();
    }
}

void CProfileManager::SetCurrentProfile(unsigned int index)
{
    if (index >= m_Profiles.size()) return;
    m_Current = std::next(m_Profiles.begin(), index)->get();
    SelectOptions(*m_Current);
}

void CProfileManager::Clear()
{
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
