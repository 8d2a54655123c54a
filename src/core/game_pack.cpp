/*
 * Serves game files from one read-only mapped pack, falls back to files on disk, and puts a
 * per-language layer in front of both. The constructor maps and validates the pack, then picks the
 * user's language and locates its block of names in the sorted directory. Lookups search that
 * block before the whole directory, and disk reads try the language folder before the base folder.
 * Pack data is handed out as pointers into the mapping and disk data as separate mappings;
 * ReleaseFile tells the two apart by address.
 */
#include "core/game_pack.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/mapped_file_table.h"
#include "diag/log.h"
#include "misc/file_system.h"
#include "platforms/os/folders.h"

namespace qz::core {

namespace {

// Every name record must carry this capacity, and each name must be shorter than it to leave room
// for the terminator.
constexpr size_t kNameCapacity = 112;
constexpr size_t kPageSize = 4096;

std::string NormalizeSeparators(const char* path)
{
    // A null path becomes empty. Backslashes become forward slashes to match the slash-joined
    // names built below.
    std::string s = path ? path : "";
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

bool StartsWith(const GamePackEntry& e, const char* prefix, size_t length)
{
    // The length check comes first, so memcmp never reads past the end of a shorter name.
    return e.Name.Length() >= length && std::memcmp(e.Name.c_str(), prefix, length) == 0;
}

} // namespace

void CFileData::Release()
{
    // Owned buffers came from malloc. Anything else goes back to the pack, which ignores pointers
    // inside its mapping and unmaps the rest.
    if (Data) {
        if (Owned)
            std::free(const_cast<void*>(Data));
        else
            CGamePack::Instance().ReleaseFile(Data);
    }
    Data = nullptr;
    Size = 0;
    Owned = false;
}

CGamePack& CGamePack::Instance()
{
    static CGamePack pack("");
    return pack;
}

CGamePack::CGamePack(const std::string& folder) : m_Folder(folder)
{
    size_t size = 0;
    // A missing pack leaves m_Base null, and every lookup then goes to disk.
    const void* base = misc::MapFileA(DiskPath("game.pack").c_str(), &size);
    if (base) {
        if (Validate(static_cast<const uint8_t*>(base), size)) {
            m_Base = static_cast<const uint8_t*>(base);
            m_Size = size;
            m_Count = reinterpret_cast<const GamePackHeader*>(base)->Count;
        } else {
            diag::CLog::Instance().Write("gamepack", diag::LogError, "game.pack is invalid");
            misc::UnmapFile(base);
        }
    }

    char code[misc::kLanguageCodeSize];
    // An empty code counts the same as no preferred language.
    if (misc::GetUserLanguage(code) && code[0]) {
        diag::CLog::Instance().Write("gamepack", diag::LogInfo, "User preferred language: %s", code);
        std::memcpy(m_Language, code, sizeof code);
        m_LanguageSet = true;
        // If the pack has no names under the full code, the part before the dash is tried, so
        // en-US falls back to en. The shortened code then also names the disk folder, and
        // m_LanguageSet stays true even if neither block is found. Without a pack the full code is
        // kept.
        if (m_Base && !SelectLanguageRange()) {
            if (char* dash = std::strchr(m_Language, '-')) {
                *dash = 0;
                SelectLanguageRange();
            }
        }
    } else {
        diag::CLog::Instance().Write("gamepack", diag::LogInfo, "GetCurrentUserPreferredLanguage() returned false");
    }
}

CGamePack::~CGamePack()
{
    // The prefetch thread reads the mapping, so it is joined before the mapping is released.
    if (m_Prefetch.joinable()) m_Prefetch.join();
    if (m_Base) misc::UnmapFile(m_Base);
}

// The pack is mapped read-only and read in place, so everything the lookups rely on is checked
// once here: header, directory bounds, each name record (length, terminator, capacity, stored
// hash), each data range and its size word, and the sort order the binary search needs.
bool CGamePack::Validate(const uint8_t* base, size_t size) const
{
    if (size < sizeof(GamePackHeader)) return false;
    const auto* header = reinterpret_cast<const GamePackHeader*>(base);
    if (std::memcmp(header->Magic, kGamePackMagic, 4) != 0) return false;
    // The recorded size must equal the mapped size exactly, so a truncated or padded file fails.
    if (header->FileSize != size) return false;
    uint64_t directoryEnd = sizeof(GamePackHeader) + uint64_t(header->Count) * sizeof(GamePackEntry);
    if (directoryEnd > size) return false;
    const auto* entries = reinterpret_cast<const GamePackEntry*>(base + sizeof(GamePackHeader));
    for (uint32_t i = 0; i < header->Count; ++i) {
        const GamePackEntry& e = entries[i];
        size_t length = e.Name.Length();
        if (e.Name.CapacityField() != kNameCapacity || length >= kNameCapacity) return false;
        const char* text = e.Name.c_str();
        if (text[length] != 0 || std::memchr(text, 0, length) != nullptr) return false;
        if (e.Name.CachedHash() == 0 || e.Name.CachedHash() != StringA112::Hash(text, length)) return false;
        // Each data range must start after the directory plus its 4-byte size word and must end
        // inside the file, with the end computed in 64 bits. For example, a directory ending at
        // 1000 needs Offset to be at least 1004.
        if (e.Offset < directoryEnd + 4 || uint64_t(e.Offset) + e.Size > size) return false;
        uint32_t sizeWord;
        std::memcpy(&sizeWord, base + e.Offset - 4, 4);
        if (sizeWord != e.Size) return false;
        // Names must be strictly increasing, which also rejects duplicates; the binary search and
        // the prefix scan depend on this order.
        if (i > 0 && StringA112::CompareElements(entries[i - 1].Name.c_str(), text) >= 0) return false;
    }
    return true;
}

const GamePackEntry* CGamePack::Entries() const
{
    return reinterpret_cast<const GamePackEntry*>(m_Base + sizeof(GamePackHeader));
}

const GamePackEntry* CGamePack::FindExact(const GamePackEntry* first, const GamePackEntry* last, const char* name) const
{
    if (first >= last || std::strlen(name) >= kNameCapacity) return nullptr;
    StringA112 key(name);
    key.UpdateHash();
    size_t low = 0;
    size_t high = static_cast<size_t>(last - first);
    while (low < high) {
        // The search works on the half-open range [low, high). With 5 entries the first probe is
        // index 2, and a key sorting above that entry moves low to 3.
        size_t middle = low + (high - low) / 2;
        const GamePackEntry& e = first[middle];
        if (e.Name.Equals(key)) return &e;
        if (StringA112::CompareElements(e.Name.c_str(), key.c_str()) > 0)
            high = middle;
        else
            low = middle + 1;
    }
    return nullptr;
}

size_t CGamePack::FindPrefix(const char* prefix, const GamePackEntry** first, const GamePackEntry** last,
                             EnumCallback callback, void* user) const
{
    *first = *last = nullptr;
    // Returns 0 with both ends null when there is no pack or no match; SelectLanguageRange reads
    // that as no language block.
    if (!m_Base || m_Count == 0) return 0;
    const GamePackEntry* entries = Entries();
    size_t length = std::strlen(prefix);
    // First entry not below the prefix: a sorted directory keeps all names that start with it
    // together from there on.
    const GamePackEntry* it = std::lower_bound(entries, entries + m_Count, prefix,
        [](const GamePackEntry& e, const char* p) { return StringA112::CompareElements(e.Name.c_str(), p) < 0; });
    const GamePackEntry* end = it;
    // The callback sees each match as the scan passes it. For example, with entries sorted a,
    // sounds/x, sounds/y, t, the prefix sounds/ starts at sounds/x, stops at t and returns 2.
    while (end < entries + m_Count && StartsWith(*end, prefix, length)) {
        if (callback) callback(user, end->Name.c_str());
        ++end;
    }
    if (end == it) return 0;
    *first = it;
    *last = end;
    return static_cast<size_t>(end - it);
}

bool CGamePack::SelectLanguageRange()
{
    std::string prefix = std::string(kLanguagesFolder) + "/" + m_Language + "/";
    // The trailing slash keeps the code en from matching a folder such as eng.
    return FindPrefix(prefix.c_str(), &m_LanguageFirst, &m_LanguageLast, nullptr, nullptr) > 0;
}

bool CGamePack::LanguagePackName(const std::string& path, std::string& out) const
{
    out = std::string(kLanguagesFolder) + "/" + m_Language + "/" + path;
    // The composed name plus its terminator must stay below the capacity: 110 characters pass and
    // 111 do not.
    return out.size() + 1 < kNameCapacity;
}

const GamePackEntry* CGamePack::FindInPack(const std::string& path) const
{
    if (!m_Base) return nullptr;
    // The language block is searched first, so a localized entry wins over the base entry for the
    // same path.
    if (m_LanguageSet && m_LanguageFirst) {
        std::string name;
        if (LanguagePackName(path, name)) {
            if (const GamePackEntry* e = FindExact(m_LanguageFirst, m_LanguageLast, name.c_str())) return e;
        }
    }
    return FindExact(Entries(), Entries() + m_Count, path.c_str());
}

std::string CGamePack::DiskPath(const std::string& path) const
{
    return m_Folder.empty() ? path : m_Folder + "/" + path;
}

std::string CGamePack::LanguageDiskPath(const std::string& path) const
{
    return DiskPath(std::string(kLanguagesFolder) + "/" + m_Language + "/" + path);
}

bool CGamePack::DiskFileExists(const std::string& path) const
{
    std::string resolved = os::ResolvePath(path);
    std::error_code ec;
    return !resolved.empty() && std::filesystem::is_regular_file(resolved, ec);
}

bool CGamePack::IsEmptyDiskFile(const std::string& path) const
{
    const std::string resolved = os::ResolvePath(path);
    std::error_code error;
    // When file_size fails it returns its error value and sets error, so error is checked as well
    // as the zero.
    return !resolved.empty() && std::filesystem::is_regular_file(resolved, error) &&
           std::filesystem::file_size(resolved, error) == 0 && !error;
}

const void* CGamePack::ReadFile(const char* rawPath, uint32_t* size)
{
    if (size) *size = 0;
    std::string path = NormalizeSeparators(rawPath);
    if (const GamePackEntry* e = FindInPack(path)) {
        if (size) *size = e->Size;
        // A pack hit returns a pointer straight into the mapping; nothing is copied.
        return m_Base + e->Offset;
    }
    size_t mapped = 0;
    const void* data = nullptr;
    if (m_LanguageSet) data = misc::MapFileA(LanguageDiskPath(path).c_str(), &mapped);
    if (!data) data = misc::MapFileA(DiskPath(path).c_str(), &mapped);
    if (!data) {
        // An empty file cannot be mapped: it is there, and damaged, not missing.
        const bool empty = (m_LanguageSet && IsEmptyDiskFile(LanguageDiskPath(path))) || IsEmptyDiskFile(DiskPath(path));
        if (empty)
            diag::CLog::Instance().Write("gamepack", diag::LogWarning, "File \"%s\" is empty", path.c_str());
        else
            diag::CLog::Instance().Write("gamepack", diag::LogInfo, "File \"%s\" not found", path.c_str());
        return nullptr;
    }
    // Sizes are reported in 32 bits, so a larger mapping is released and refused.
    if (mapped > UINT32_MAX) {
        diag::CLog::Instance().Write("gamepack", diag::LogError, "File \"%s\" is too large", path.c_str());
        misc::UnmapFile(data);
        return nullptr;
    }
    if (size) *size = static_cast<uint32_t>(mapped);
    return data;
}

bool CGamePack::ReadFile(const char* path, CFileData& data)
{
    // The value is reset first, so a failed read leaves it empty. Owned stays false, so Release
    // sends the buffer back through ReleaseFile.
    data = CFileData{};
    uint32_t size = 0;
    const void* p = ReadFile(path, &size);
    if (!p) return false;
    data.Data = p;
    data.Size = size;
    return true;
}

void CGamePack::ReleaseFile(const void* data)
{
    if (!data) return;
    auto* p = static_cast<const uint8_t*>(data);
    // Pack pointers lie strictly inside the mapping, past the header and directory, and are left
    // alone. Anything else is a disk mapping from ReadFile and is unmapped.
    if (m_Base && p > m_Base && p < m_Base + m_Size) return;
    misc::UnmapFile(data);
}

bool CGamePack::FileExists(const char* rawPath) const
{
    std::string path = NormalizeSeparators(rawPath);
    if (FindInPack(path)) return true;
    if (m_LanguageSet && DiskFileExists(LanguageDiskPath(path))) return true;
    return DiskFileExists(DiskPath(path));
}

bool CGamePack::IsLocalized(const char* rawPath) const
{
    if (!m_LanguageSet) return false;
    std::string path = NormalizeSeparators(rawPath);
    if (m_Base) {
        std::string name;
        if (m_LanguageFirst && LanguagePackName(path, name) && FindExact(m_LanguageFirst, m_LanguageLast, name.c_str()))
            return true;
        // Found only as a base entry in the pack, so the file counts as not localized and disk is
        // never checked.
        if (FindExact(Entries(), Entries() + m_Count, path.c_str())) return false;
    }
    // Reached when there is no pack, or when the pack has neither a language entry nor a base
    // entry for the path.
    return DiskFileExists(LanguageDiskPath(path));
}

void CGamePack::EnumFiles(const char* rawPrefix, EnumCallback callback, void* user) const
{
    std::string prefix = NormalizeSeparators(rawPrefix);
    if (m_Base) {
        // With a pack, only pack names are listed and disk is never scanned; an empty prefix lists
        // every entry.
        if (prefix.empty()) {
            for (uint32_t i = 0; i < m_Count; ++i)
                if (callback) callback(user, Entries()[i].Name.c_str());
            return;
        }
        const GamePackEntry* first;
        const GamePackEntry* last;
        FindPrefix(prefix.c_str(), &first, &last, callback, user);
        return;
    }
    if (!prefix.empty() && callback) misc::EnumFolderFiles(DiskPath(prefix).c_str(), callback, user);
}

uint32_t CGamePack::GetFileSize(const void* data) const
{
    auto* p = static_cast<const uint8_t*>(data);
    if (m_Base && p > m_Base && p < m_Base + m_Size) {
        uint32_t size;
        // Pack data is preceded by the 4-byte size word that Validate checked against the entry.
        std::memcpy(&size, p - 4, 4);
        return size;
    }
    return static_cast<uint32_t>(misc::GetMappedFileSize(data));
}

int64_t CGamePack::GetEntryLocation(const char* rawPath, uint32_t* size) const
{
    if (size) *size = 0;
    const GamePackEntry* e = FindInPack(NormalizeSeparators(rawPath));
    if (!e) return -1;
    if (size) *size = e->Size;
    return e->Offset;
}

void CGamePack::StartPrefetch()
{
    if (!m_Base || m_Prefetch.joinable()) return;
    const uint8_t* base = m_Base;
    size_t size = m_Size;
    // The thread captures copies of the base and size, not this. The volatile sink keeps each page
    // read from being optimized away.
    m_Prefetch = std::thread([base, size] {
        volatile uint8_t sink = 0;
        for (size_t offset = 0; offset < size; offset += kPageSize) sink = sink + base[offset];
        (void)sink;
    });
}

} // namespace qz::core
