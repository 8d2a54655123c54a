#pragma once
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// File-system calls of the host system. Paths are UTF-8; the game's own path rules (separators,
// case-insensitive lookup) live in ResolvePath.
namespace qz::os {

// The user's data folder: $XDG_DATA_HOME, else ~/.local/share. Empty when neither can be found.
std::string DataFolder();
// The temporary folder: $TMPDIR, else /tmp.
std::string TempFolder();

bool GetCurrentFolder(std::string& out);
bool SetCurrentFolder(const std::string& path);

enum class PathKind { Missing, File, Folder, Other };
PathKind GetPathKind(const std::string& path);
// The entry itself, without following a symbolic link (a link is Other).
PathKind GetEntryKind(const std::string& path);
inline bool PathExists(const std::string& path) { return GetPathKind(path) != PathKind::Missing; }

enum class CreateResult { Created, Existed, Failed };
// Creates the folder and every missing parent; `error` gets the reason of a failure.
CreateResult CreateFolderTree(const std::string& path, std::string& error);

struct FolderEntry {
    std::string name;
    bool isFolder = false;
};
// Entries of a folder in name order, without "." and "..".
bool ListFolder(const std::string& path, std::vector<FolderEntry>& out);

// access(): mode bits 2 = write, 4 = read, 0 = existence only. 0 on success, -1 otherwise.
int Access(const std::string& path, int mode);
bool RemoveFile(const std::string& path);
// Flushes the stream and forces its data to disk.
bool SyncFile(std::FILE* file);
// Renames over the target and makes the rename durable.
bool ReplaceFile(const std::string& from, const std::string& to);

// Text of the last system error (errno).
std::string LastErrorText();

// The game's data was written for a case-insensitive file system with '\' separators: turns every
// '\' into '/', and when the exact path does not exist, finds each missing component by a
// case-insensitive match in its folder. Components that do not exist at all are kept as given, so
// the result also serves to create a file. Empty for an empty path or one holding a zero byte.
std::string ResolvePath(std::string_view path);

} // namespace qz::os
