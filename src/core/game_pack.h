#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

#include "core/file_data.h"
#include "misc/file_source.h"
#include "misc/string.h"
#include "misc/user_language.h"

namespace qz::core {

// One directory record of game.pack: a qz::String<char,112> record exactly as it lies in memory,
// then the data size and the data offset from the start of the file.
struct GamePackEntry {
    StringA112 Name;
    uint32_t Size;
    uint32_t Offset;
};
static_assert(sizeof(GamePackEntry) == 128);

struct GamePackHeader {
    char Magic[4]; // 'Q', 'Z', 'P', 0x01
    uint32_t Count;
    uint32_t FileSize;
};
static_assert(sizeof(GamePackHeader) == 12);

constexpr char kGamePackMagic[4] = {'Q', 'Z', 'P', 0x01};
constexpr const char* kLanguagesFolder = "!langs";

// Every data file is read through here: first "!langs/<code>/<path>", then the plain path, each
// inside game.pack and then on disk. Pack data is used in place; disk files are memory-mapped.
// Hand every pointer back with ReleaseFile. It is the file source of the foundation modules.
class CGamePack : public misc::IFileSource {
public:
    // The process-wide pack over game.pack in the working folder.
    static CGamePack& Instance();

    // A pack over <folder>/game.pack whose disk files are looked up under folder (the working
    // folder when empty). The language is settled here, from qz::misc::GetUserLanguage.
    explicit CGamePack(const std::string& folder);
    ~CGamePack() override;
    CGamePack(const CGamePack&) = delete;
    CGamePack& operator=(const CGamePack&) = delete;

    // Pointer to the file's bytes (size in *size), or null and one log line when it is nowhere.
    const void* ReadFile(const char* path, uint32_t* size = nullptr) override;
    // Fills data (not owned) and returns true, or returns false with data left empty.
    bool ReadFile(const char* path, CFileData& data);
    void ReleaseFile(const void* data) override;
    bool FileExists(const char* path) const override;
    bool IsLocalized(const char* path) const override;
    // Every pack entry under the prefix (all entries for an empty prefix); without a pack, the
    // files of the disk folder named by a non-empty prefix.
    void EnumFiles(const char* prefix, EnumCallback callback, void* user) const override;
    uint32_t GetFileSize(const void* data) const;
    // Offset and size of the pack entry (language entry first); -1 when there is none.
    int64_t GetEntryLocation(const char* path, uint32_t* size) const;
    bool IsOpen() const { return m_Base != nullptr; }
    void StartPrefetch();

    const char* GetLanguage() const { return m_Language; }
    bool IsLanguageSet() const { return m_LanguageSet; }

private:
    bool Validate(const uint8_t* base, size_t size) const;
    const GamePackEntry* Entries() const;
    const GamePackEntry* FindExact(const GamePackEntry* first, const GamePackEntry* last, const char* name) const;
    size_t FindPrefix(const char* prefix, const GamePackEntry** first, const GamePackEntry** last, EnumCallback callback,
                      void* user) const;
    bool SelectLanguageRange();
    // "!langs/<code>/<path>" as a pack name, or false when it does not fit a pack entry name.
    bool LanguagePackName(const std::string& path, std::string& out) const;
    const GamePackEntry* FindInPack(const std::string& path) const;
    std::string DiskPath(const std::string& path) const;
    std::string LanguageDiskPath(const std::string& path) const;
    bool DiskFileExists(const std::string& path) const;
    bool IsEmptyDiskFile(const std::string& path) const;

    std::string m_Folder;
    char m_Language[misc::kLanguageCodeSize] = {0};
    bool m_LanguageSet = false;
    const GamePackEntry* m_LanguageFirst = nullptr;
    const GamePackEntry* m_LanguageLast = nullptr;
    const uint8_t* m_Base = nullptr;
    size_t m_Size = 0;
    uint32_t m_Count = 0;
    std::thread m_Prefetch;
};

} // namespace qz::core
