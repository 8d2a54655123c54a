#pragma once
// Where foundation code reads data files from. The game pack (core::CGamePack) is the source the
// program uses: the string table is handed one, the image files read through the data-file
// source that core installs at start-up (core/game_pack_registration.cpp).
#include <cstdint>

namespace qz::misc {

class IFileSource {
public:
    using EnumCallback = void (*)(void* user, const char* name);

    virtual ~IFileSource() = default;
    // Pointer to the file's bytes (size in *size), or null and one log line when it is nowhere.
    // Hand every pointer back with ReleaseFile.
    virtual const void* ReadFile(const char* path, uint32_t* size = nullptr) = 0;
    virtual void ReleaseFile(const void* data) = 0;
    virtual bool FileExists(const char* path) const = 0;
    // True when the file has a version in the current language folder.
    virtual bool IsLocalized(const char* path) const = 0;
    // Calls back with the name of every file under the prefix.
    virtual void EnumFiles(const char* prefix, EnumCallback callback, void* user) const = 0;
};

// The source of the reads that are not handed one. Null (the default in a program without core)
// makes them fail.
void SetDataFileSource(IFileSource* source);
IFileSource* GetDataFileSource();

} // namespace qz::misc
