#pragma once
// Where foundation code reads data files from. The game pack (core::CGamePack) is the source the
// program uses: the string table is handed one, the image files read through the data-file
// source that core installs at start-up (core/game_pack_registration.cpp).
#include <cstdint>

#include "misc/dump_bytes.h"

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

// The file's bytes lent by the source: the holder hands them back through source.ReleaseFile.
// Empty for a null or empty path (nothing logged) and for a file the source does not have (logged
// by the source).
CDumpBytes ReadFileBytes(IFileSource& source, const char* path);

// The source of the reads that are not handed one. Null (the default in a program without core)
// makes them fail.
void SetDataFileSource(IFileSource* source);
IFileSource* GetDataFileSource();

} // namespace qz::misc
