/*
 * Wraps POSIX calls for files and folders: locating the data and temporary folders, the current
 * folder, stat-based kinds, creating a folder tree, sorted listings, access checks, removal, and
 * durable sync and rename. ResolvePath builds on ListFolder to match path components
 * case-insensitively. Functions taking a path string treat an empty one as failure or Missing,
 * except ListFolder, which lists the current folder.
 */
#include "platforms/os/folders.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qz::os {

namespace {

std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// HOME comes first, then the password entry of the real user ID; an entry that does not fit the
// 4096-byte buffer makes getpwuid_r fail, giving an empty result.
std::string HomeFolder()
{
    std::string home = Env("HOME");
    if (!home.empty()) return home;
    struct passwd pw;
    struct passwd* result = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &pw, buffer, sizeof buffer, &result) == 0 && result && result->pw_dir)
        return result->pw_dir;
    return {};
}

// Lowers ASCII letters only, so bytes of multi-byte UTF-8 characters must match exactly.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

} // namespace

std::string DataFolder()
{
    std::string xdg = Env("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored.
    if (!xdg.empty() && xdg[0] == '/') return xdg;
    std::string home = HomeFolder();
    if (home.empty()) return {};
    // HOME "/home/u" gives "/home/u/.local/share".
    if (home.back() != '/') home += '/';
    return home + ".local/share";
}

std::string TempFolder()
{
    std::string tmp = Env("TMPDIR");
    if (!tmp.empty()) return tmp;
    return "/tmp";
}

bool GetCurrentFolder(std::string& out)
{
    // The buffer starts at PATH_MAX and doubles on ERANGE; from 4096 the last attempt uses 2 MiB,
    // because the limit is checked before each doubling.
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        if (getcwd(buffer.data(), buffer.size())) {
            out = buffer.data();
            return true;
        }
        if (errno != ERANGE || buffer.size() > (1u << 20)) return false;
        buffer.resize(buffer.size() * 2);
    }
}

bool SetCurrentFolder(const std::string& path)
{
    return !path.empty() && chdir(path.c_str()) == 0;
}

PathKind GetPathKind(const std::string& path)
{
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0) return PathKind::Missing;
    if (S_ISDIR(st.st_mode)) return PathKind::Folder;
    if (S_ISREG(st.st_mode)) return PathKind::File;
    return PathKind::Other;
}

PathKind GetEntryKind(const std::string& path)
{
    struct stat st;
    // lstat describes a symbolic link itself, where GetPathKind's stat follows it.
    if (path.empty() || lstat(path.c_str(), &st) != 0) return PathKind::Missing;
    if (S_ISDIR(st.st_mode)) return PathKind::Folder;
    if (S_ISREG(st.st_mode)) return PathKind::File;
    return PathKind::Other;
}

CreateResult CreateFolderTree(const std::string& path, std::string& error)
{
    if (path.empty()) {
        error = "empty path";
        return CreateResult::Failed;
    }
    PathKind kind = GetPathKind(path);
    if (kind == PathKind::Folder) return CreateResult::Existed;
    if (kind != PathKind::Missing) {
        error = "exists and is not a folder";
        return CreateResult::Failed;
    }
    // Create each missing component from the top down.
    size_t pos = 0;
    while (pos != std::string::npos) {
        // Searching from pos + 1 keeps a leading '/' inside the first part: "/a/b" tries "/a" and
        // then the whole "/a/b" once find returns npos.
        pos = path.find('/', pos + 1);
        std::string part = path.substr(0, pos);
        if (part.empty() || part == "/") continue;
        // EEXIST is accepted so parts that already exist, or appear meanwhile, do not fail.
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            error = LastErrorText();
            return CreateResult::Failed;
        }
    }
    // Since EEXIST was accepted for every part, this confirms that the full path really is a
    // folder.
    if (GetPathKind(path) != PathKind::Folder) {
        error = "a component is not a folder";
        return CreateResult::Failed;
    }
    return CreateResult::Created;
}

bool ListFolder(const std::string& path, std::vector<FolderEntry>& out)
{
    DIR* dir = opendir(path.empty() ? "." : path.c_str());
    if (!dir) return false;
    std::vector<FolderEntry> entries;
    while (struct dirent* e = readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        FolderEntry entry;
        entry.name = e->d_name;
        // Some file systems report DT_UNKNOWN, and links report DT_LNK; for these, fstatat on the
        // open directory follows the entry to decide. Other types stay non-folders.
        if (e->d_type == DT_DIR) {
            entry.isFolder = true;
        } else if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            struct stat st;
            entry.isFolder = fstatat(dirfd(dir), e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        entries.push_back(std::move(entry));
    }
    closedir(dir);
    // The order is byte-wise, so "B" sorts before "a".
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    // Entries are appended to `out`, not replacing it; `out` is untouched when the folder cannot
    // be opened.
    out.insert(out.end(), entries.begin(), entries.end());
    return true;
}

int Access(const std::string& path, int mode)
{
    int how = F_OK;
    // Mode 6, for example, checks existence, write and read together.
    if (mode & 2) how |= W_OK;
    if (mode & 4) how |= R_OK;
    return (!path.empty() && access(path.c_str(), how) == 0) ? 0 : -1;
}

bool RemoveFile(const std::string& path)
{
    return !path.empty() && unlink(path.c_str()) == 0;
}

bool SyncFile(std::FILE* file)
{
    if (!file) return false;
    if (std::fflush(file) != 0) return false;
    // fflush moves the stdio buffer to the kernel; fsync then forces it to the device.
    return fsync(fileno(file)) == 0;
}

bool ReplaceFile(const std::string& from, const std::string& to)
{
    if (from.empty() || to.empty()) return false;
    // rename replaces an existing target in one step; the folder sync below only adds durability.
    if (std::rename(from.c_str(), to.c_str()) != 0) return false;
    // Make the new directory entry durable as well.
    std::string folder = ".";
    size_t slash = to.rfind('/');
    // "/a" gives "/", "dir/f" gives "dir", and "f" gives "."; failures to open or sync the folder
    // are ignored once the rename has succeeded.
    if (slash != std::string::npos) folder = slash == 0 ? "/" : to.substr(0, slash);
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
    return true;
}

std::string LastErrorText()
{
    // Call this right after the failing call, before anything else can change errno.
    return std::strerror(errno);
}

std::string ResolvePath(std::string_view input)
{
    // An embedded zero byte would cut the path short when it is passed as a C string.
    if (input.empty() || input.find('\0') != std::string_view::npos) return {};
    std::string path(input);
    std::replace(path.begin(), path.end(), '\\', '/');
    struct stat st;
    // An existing path comes back with only its separators changed.
    if (stat(path.c_str(), &st) == 0) return path;

    // Walk the components; the first one with no exact or case-insensitive match ends the search.
    std::string result;
    size_t pos = 0;
    if (path[0] == '/') {
        result = "/";
        pos = 1;
    }
    bool searching = true;
    // The loop runs to path.size() inclusive so the last component is handled; empty parts from
    // "//" add nothing.
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string::npos) end = path.size();
        std::string_view part(path.data() + pos, end - pos);
        if (!part.empty()) {
            std::string candidate = result;
            if (!candidate.empty() && candidate.back() != '/') candidate += '/';
            std::string exact = candidate + std::string(part);
            // After one component has no match, later ones are appended as given without lookups;
            // "." and ".." are always kept literally. For example, "Data\Maps\x.BIN" with
            // "data/maps" on disk but no such file gives "data/maps/x.BIN".
            if (searching && part != "." && part != ".." && stat(exact.c_str(), &st) != 0) {
                std::vector<FolderEntry> entries;
                std::string folder = candidate.empty() ? std::string(".") : candidate;
                bool found = false;
                if (ListFolder(folder, entries)) {
                    for (const FolderEntry& e : entries) {
                        // The first case-insensitive match in name order wins when several names
                        // differ only in case.
                        if (EqualNoCase(e.name, part)) {
                            exact = candidate + e.name;
                            found = true;
                            break;
                        }
                    }
                }
                if (!found) searching = false;
            }
            result = std::move(exact);
        }
        if (end == path.size()) break;
        pos = end + 1;
    }
    // Keep a trailing separator the caller gave.
    if (path.size() > 1 && path.back() == '/' && (result.empty() || result.back() != '/')) result += '/';
    return result;
}

} // namespace qz::os
