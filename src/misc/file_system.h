#pragma once
#include <cstdio>
#include <string>
#include <vector>

// Path and folder helpers over wide (UTF-16) paths. Paths reach the system as UTF-8 through
// qz::os::ResolvePath, so '\' separators and differences of case in the game's data still find
// their files. Bad input (an empty path, text that is not valid UTF-16) gives false or an empty
// result and one line on the "misc" log channel; nothing aborts.
namespace qz::misc {

bool PathFileExists(const std::u16string& path);
bool CheckExistPath(const std::u16string& path);

// Joins folder and file ('/' between them) and folds "." and ".." components; a rooted file
// stands alone. Both empty is bad input.
bool PathCombine(std::u16string& out, const std::u16string& folder, const std::u16string& file);
// False for a path that starts at the root ('/', '\' or a drive letter); bad input gives false.
bool PathIsRelative(const std::u16string& path);
// Appends `more` with one separator between, as PathCombine does; grows the string as needed.
bool PathAppend(std::u16string& path, const std::u16string& more);
// PathAppend on a copy; empty on bad input.
std::u16string AppendPath(const std::u16string& path, const std::u16string& more);

// Pointer to the last '.' of the file name, or to the terminating zero when it has none; null
// for null.
const char16_t* FindExtension(const char16_t* path);
// Pointer to the last component (a trailing separator stays with it); null for null.
const char16_t* FindFileName(const char16_t* path);

// Cuts the last component: a/b/c.txt gives a/b, c.txt gives the empty path; a path that ends
// with a separator, or has fewer than two characters, is left alone and gives false.
bool RemoveFileSpec(std::u16string& path);
bool RemoveFileSpec(char16_t* path);

bool GetCurrentDir(std::u16string& out);
// Buffer form: false (buffer emptied) when the folder does not fit in `capacity` characters.
bool GetCurrentDir(char16_t* buffer, size_t capacity);
bool SetCurrentDir(const std::u16string& path);

// True when the folder and its missing parents were created; false when it already existed or
// could not be created (the latter is logged).
bool CreateDirectories(const std::u16string& path);

// The user's application-data folder ($XDG_DATA_HOME, else ~/.local/share).
std::u16string GetAppDataFolder();

// Appends folder + name of every entry matching the pattern's last component ('*' and '?',
// case-insensitive, "*.*" matches every name) to the list. "." and ".." are never listed.
void FindFiles(std::vector<std::u16string>& list, const std::u16string& pattern);
void FindFilesByMask(std::vector<std::u16string>& list, const std::u16string& pattern);

// Calls the callback with folder + '/' + name for every file (not folder) in the folder.
using EnumFolderFilesCallback = void (*)(void* user, const char* path);
void EnumFolderFiles(const char* folder, EnumFolderFilesCallback callback, void* user);

// Kept for callers that opened the data folder to every user: the folder keeps the user's own
// permissions (opening it to all users is unsafe). True when the path exists.
bool SetNamedFullAccess(const std::u16string& path, bool inherit);

// C library wrappers. Modes are fopen's; Windows' "t" (text) is accepted and means nothing here.
std::FILE* OpenFileW(const std::u16string& path, const char* mode);
std::FILE* OpenFileA(const char* path, const char* mode);
// 0 when the file exists with the access asked (0 existence, 2 write, 4 read, 6 both), else -1.
int AccessW(const std::u16string& path, int mode);
int AccessA(const char* path, int mode);
bool DeleteFile(const std::u16string& path);

// The UTF-8 path that file access uses for a wide path (separators and case resolved); empty,
// with one log line naming `caller`, on bad input.
std::string ToSystemPath(const std::u16string& path, const char* caller);

} // namespace qz::misc
