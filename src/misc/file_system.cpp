/*
 * Wide-path helpers. Path arithmetic (PathCombine, PathAppend) is pure text work through Canonical
 * and never touches the disk. Queries and file access first pass through ToSystemPath, which
 * checks the path, converts it to UTF-8 and resolves it with os::ResolvePath; on bad input it logs
 * and returns empty, so each caller only tests for emptiness. FindFiles splits a resolved pattern
 * into a folder and a mask and filters the folder listing with a Windows-style wildcard match.
 */
#include "misc/file_system.h"

#include <algorithm>

#include "diag/log.h"
#include "misc/string_conversion.h"
#include "platforms/os/folders.h"

namespace qz::misc {

namespace {

const char* const kChannel = "misc";

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

bool IsRooted(const std::u16string& path)
{
    if (path.empty()) return false;
    if (IsSeparator(path[0])) return true;
    // A drive letter, as Windows-made data may still carry.
    return path.size() >= 2 && path[1] == u':' &&
           ((path[0] >= u'a' && path[0] <= u'z') || (path[0] >= u'A' && path[0] <= u'Z'));
}

// Folds "." and ".." and doubled separators; '/' between components. ".." never climbs above
// the root of a rooted path; a relative path keeps its leading "..".
std::u16string Canonical(const std::u16string& path)
{
    // Only a leading separator makes the result rooted; a drive letter is kept as an ordinary
    // component.
    const bool rooted = !path.empty() && IsSeparator(path[0]);
    const bool trailing = path.size() > 1 && IsSeparator(path.back());
    std::vector<std::u16string> parts;
    size_t pos = 0;
    // Looping while pos <= size also visits the empty piece after a trailing separator, which is
    // skipped; pos = end + 1 then passes size and ends the loop. For example, "a/./b/../c/" keeps
    // a, drops ".", pushes b, pops it for "..", keeps c, and gives "a/c/".
    while (pos <= path.size()) {
        size_t end = pos;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        std::u16string part = path.substr(pos, end - pos);
        if (part.empty() || part == u".") {
        } else if (part == u"..") {
            // ".." cancels the previous real component. On a rooted path it is dropped at the root
            // ("/.." gives "/"), while a relative path keeps it ("../x" stays "../x").
            if (!parts.empty() && parts.back() != u"..")
                parts.pop_back();
            else if (!rooted)
                parts.push_back(part);
        } else {
            parts.push_back(std::move(part));
        }
        pos = end + 1;
    }
    std::u16string out = rooted ? u"/" : u"";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += u'/';
        out += parts[i];
    }
    // A trailing separator survives only when something is left to carry it.
    if (trailing && !parts.empty()) out += u'/';
    return out;
}

void LogBad(const char* caller, const char* what)
{
    diag::CLog::Instance().Write(kChannel, diag::LogError, "%s: %s", caller, what);
}


char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Windows-style wildcard match over UTF-8 names: '*' any run, '?' one character, no case.
bool Match(const char* name, const char* mask)
{
    const char* starName = nullptr;
    const char* starMask = nullptr;
    while (*name) {
        if (*mask == '*') {
            // Remembers where the star matched, so a later mismatch can retry with the star
            // swallowing one more character.
            starMask = ++mask;
            starName = name;
            continue;
        }
        if (*mask == '?' || (*mask && LowerAscii(*mask) == LowerAscii(*name))) {
            if (*mask == '?')
                while ((static_cast<unsigned char>(name[1]) & 0xC0) == 0x80) ++name;
            ++name;
            ++mask;
            continue;
        }
        // With no star to fall back on, the mismatch is final. Otherwise the last star takes one
        // more name character and matching resumes after it.
        if (!starMask) return false;
        mask = starMask;
        name = ++starName;
    }
    while (*mask == '*') ++mask;
    return *mask == 0;
}

bool MatchMask(const std::string& name, const std::string& mask)
{
    if (Match(name.c_str(), mask.c_str())) return true;
    // "*.*" and "name.*" also match names without an extension, as on Windows.
    if (mask.size() >= 2 && mask.compare(mask.size() - 2, 2, ".*") == 0 && name.find('.') == std::string::npos)
        return Match(name.c_str(), mask.substr(0, mask.size() - 2).c_str());
    return false;
}

} // namespace

std::string ToSystemPath(const std::u16string& path, const char* caller)
{
    if (path.empty()) {
        LogBad(caller, "empty path");
        return {};
    }
    // A zero character would silently cut the narrow path short at that point.
    if (path.find(u'\0') != std::u16string::npos) {
        LogBad(caller, "path holds a zero character");
        return {};
    }
    std::string narrow = WideToUtf8(path);
    // The path is not empty here, so an empty conversion can only mean failure.
    if (narrow.empty()) return {}; // the conversion has logged why
    return os::ResolvePath(narrow);
}

bool PathFileExists(const std::u16string& path)
{
    std::string sys = ToSystemPath(path, "PathFileExists");
    return !sys.empty() && os::PathExists(sys);
}

bool CheckExistPath(const std::u16string& path)
{
    std::string sys = ToSystemPath(path, "CheckExistPath");
    return !sys.empty() && os::PathExists(sys);
}

bool PathCombine(std::u16string& out, const std::u16string& folder, const std::u16string& file)
{
    if (folder.empty() && file.empty()) {
        LogBad("PathCombine", "empty folder and file");
        out.clear();
        return false;
    }
    // Example: folder "data" with file "../save/x.sav" folds to "save/x.sav". A rooted file such
    // as "/x" ignores the folder.
    if (file.empty())
        out = Canonical(folder);
    else if (folder.empty() || IsRooted(file))
        out = Canonical(file);
    else
        out = Canonical(folder + u'/' + file);
    return true;
}

bool PathIsRelative(const std::u16string& path)
{
    if (path.empty()) {
        LogBad("PathIsRelative", "empty path");
        return false;
    }
    return !IsRooted(path);
}

bool PathAppend(std::u16string& path, const std::u16string& more)
{
    if (path.empty() && more.empty()) {
        LogBad("PathAppend", "empty path and addition");
        return false;
    }
    size_t skip = 0;
    while (skip < more.size() && IsSeparator(more[skip])) ++skip;
    std::u16string tail = more.substr(skip);
    // When nothing is left to append, the path is only folded; an empty path with "///" gives an
    // empty path and true.
    if (tail.empty()) {
        path = Canonical(path);
        return true;
    }
    path = path.empty() ? Canonical(tail) : Canonical(path + u'/' + tail);
    return true;
}

std::u16string AppendPath(const std::u16string& path, const std::u16string& more)
{
    std::u16string out = path;
    // AppendPath returns empty only when both inputs are empty.
    if (!PathAppend(out, more)) return {};
    return out;
}

const char16_t* FindFileName(const char16_t* path)
{
    if (!path) {
        LogBad("FindFileName", "no path");
        return nullptr;
    }
    const char16_t* name = path;
    for (const char16_t* p = path; *p; ++p) {
        // A separator or ':' moves the name start only when a real character follows it, so "a/b/"
        // gives "b/" and "C:x" gives "x".
        if ((IsSeparator(*p) || *p == u':') && p[1] && !IsSeparator(p[1])) name = p + 1;
    }
    return name;
}

const char16_t* FindExtension(const char16_t* path)
{
    if (!path) {
        LogBad("FindExtension", "no path");
        return nullptr;
    }
    const char16_t* dot = nullptr;
    const char16_t* p = path;
    for (; *p; ++p) {
        // A separator or a space forgets an earlier dot: "a.b/c" has no extension, "a.b c" has
        // none, and "file.tar.gz" gives ".gz".
        if (IsSeparator(*p) || *p == u' ')
            dot = nullptr;
        else if (*p == u'.')
            dot = p;
    }
    return dot ? dot : p;
}

bool RemoveFileSpec(char16_t* path)
{
    if (!path) {
        LogBad("RemoveFileSpec", "no path");
        return false;
    }
    // Paths of fewer than two characters are left alone and give false.
    if (!path[0] || !path[1]) return false;
    size_t length = 0;
    while (path[length]) ++length;
    bool seenName = false;
    // The scan stops before index 0, so a separator there is never cut at. "/a" falls through and
    // becomes the empty path, and "a/b/c.txt" is cut at its last '/' to "a/b".
    for (size_t i = length - 1; i > 0; --i) {
        if (IsSeparator(path[i])) {
            // A separator met before any name character means a trailing separator, which is left
            // alone with false.
            if (!seenName) return false;
            path[i] = 0;
            return true;
        }
        seenName = true;
    }
    path[0] = 0;
    return true;
}

bool RemoveFileSpec(std::u16string& path)
{
    if (path.size() < 2) return false;
    std::u16string copy = path;
    // Gives the char16_t form a writable copy that ends in an explicit zero. Assigning from
    // c_str() afterwards takes the text only up to the zero written at the cut.
    copy.push_back(0);
    if (!RemoveFileSpec(copy.data())) return false;
    path.assign(copy.c_str());
    return true;
}

bool GetCurrentDir(std::u16string& out)
{
    std::string folder;
    if (!os::GetCurrentFolder(folder)) {
        diag::CLog::Instance().Write(kChannel, diag::LogError, "GetCurrentDir: %s", os::LastErrorText().c_str());
        out.clear();
        return false;
    }
    out = Utf8ToWide(folder);
    return !out.empty();
}

bool GetCurrentDir(char16_t* buffer, size_t capacity)
{
    if (!buffer || capacity == 0) {
        LogBad("GetCurrentDir", "no buffer");
        return false;
    }
    buffer[0] = 0;
    std::u16string folder;
    if (!GetCurrentDir(folder)) return false;
    // The terminator needs one slot, so a capacity of 10 holds at most 9 characters.
    if (folder.size() >= capacity) {
        diag::CLog::Instance().Write(kChannel, diag::LogError, "GetCurrentDir: folder longer than %zu characters",
                                     capacity - 1);
        return false;
    }
    std::copy(folder.begin(), folder.end(), buffer);
    buffer[folder.size()] = 0;
    return true;
}

bool SetCurrentDir(const std::u16string& path)
{
    std::string sys = ToSystemPath(path, "SetCurrentDir");
    if (sys.empty()) return false;
    if (!os::SetCurrentFolder(sys)) {
        diag::CLog::Instance().Write(kChannel, diag::LogError, "SetCurrentDir: cannot enter %s: %s", sys.c_str(),
                                     os::LastErrorText().c_str());
        return false;
    }
    return true;
}

bool CreateDirectories(const std::u16string& path)
{
    std::string sys = ToSystemPath(path, "CreateDirectories");
    if (sys.empty()) return false;
    std::string error;
    switch (os::CreateFolderTree(sys, error)) {
    case os::CreateResult::Created: return true;
    // An existing folder gives false without a log line, so callers cannot tell it apart from a
    // logged failure by the result alone.
    case os::CreateResult::Existed: return false;
    case os::CreateResult::Failed: break;
    }
    diag::CLog::Instance().Write(kChannel, diag::LogError, "CreateDirectories: cannot create %s: %s", sys.c_str(),
                                 error.c_str());
    return false;
}

std::u16string GetAppDataFolder()
{
    std::string folder = os::DataFolder();
    if (folder.empty()) {
        LogBad("GetAppDataFolder", "neither XDG_DATA_HOME nor a home folder is known");
        return {};
    }
    return Utf8ToWide(folder);
}

void FindFiles(std::vector<std::u16string>& list, const std::u16string& pattern)
{
    std::string sys = ToSystemPath(pattern, "FindFiles");
    if (sys.empty()) return;
    std::string folder, mask;
    size_t slash = sys.rfind('/');
    if (slash == std::string::npos) {
        mask = sys;
    } else {
        // The folder keeps its trailing '/' so that folder + entry.name below forms a full path.
        // With no '/' the current folder is listed and bare names are returned.
        folder = sys.substr(0, slash + 1);
        mask = sys.substr(slash + 1);
    }
    // A pattern that ends in a separator has no mask and lists nothing.
    if (mask.empty()) return;
    std::vector<os::FolderEntry> entries;
    if (!os::ListFolder(folder.empty() ? std::string(".") : folder, entries)) return;
    for (const os::FolderEntry& entry : entries) {
        // Returned paths use the resolved system spelling, not the caller's.
        if (MatchMask(entry.name, mask)) list.push_back(Utf8ToWide(folder + entry.name));
    }
}

void FindFilesByMask(std::vector<std::u16string>& list, const std::u16string& pattern)
{
    FindFiles(list, pattern);
}

void EnumFolderFiles(const char* folder, EnumFolderFilesCallback callback, void* user)
{
    if (!folder || !folder[0] || !callback) {
        LogBad("EnumFolderFiles", !callback ? "no callback" : "empty folder");
        return;
    }
    std::string prefix = folder;
    // The callback receives the caller's spelling plus the name, while the listing itself uses the
    // resolved folder; entries that are folders are skipped.
    if (prefix.back() != '/' && prefix.back() != '\\') prefix += '/';
    std::string sys = os::ResolvePath(prefix);
    std::vector<os::FolderEntry> entries;
    if (sys.empty() || !os::ListFolder(sys, entries)) return;
    for (const os::FolderEntry& entry : entries) {
        if (entry.isFolder) continue;
        std::string path = prefix + entry.name;
        callback(user, path.c_str());
    }
}

bool SetNamedFullAccess(const std::u16string& path, bool inherit)
{
    std::string sys = ToSystemPath(path, "SetNamedFullAccess");
    // Only existence is checked; no permissions are changed and `inherit` is not read.
    if (sys.empty()) return false;
    if (!os::PathExists(sys)) {
        diag::CLog::Instance().Write(kChannel, diag::LogWarning, "SetNamedFullAccess: %s does not exist", sys.c_str());
        return false;
    }
    return true;
}

namespace {

// fopen's mode without Windows' text flag or encoding suffix; empty when there is no r, w or a.
std::string CleanMode(const char* mode)
{
    if (!mode || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a')) return {};
    std::string out(1, mode[0]);
    for (const char* p = mode + 1; *p && *p != ','; ++p)
        if (*p == '+' || *p == 'b' || *p == 'x') out += *p;
    out += 'e'; // close on exec
    return out;
}

std::FILE* OpenResolved(const std::string& sys, const char* mode, const char* caller)
{
    std::string clean = CleanMode(mode);
    if (clean.empty()) {
        diag::CLog::Instance().Write(kChannel, diag::LogError, "%s: bad mode for %s", caller, sys.c_str());
        return nullptr;
    }
    return std::fopen(sys.c_str(), clean.c_str());
}

} // namespace

std::FILE* OpenFileW(const std::u16string& path, const char* mode)
{
    std::string sys = ToSystemPath(path, "OpenFileW");
    if (sys.empty()) return nullptr;
    return OpenResolved(sys, mode, "OpenFileW");
}

std::FILE* OpenFileA(const char* path, const char* mode)
{
    if (!path || !path[0]) {
        LogBad("OpenFileA", "empty path");
        return nullptr;
    }
    // The narrow path skips ToSystemPath's zero-character and UTF-16 checks and is only resolved.
    return OpenResolved(os::ResolvePath(path), mode, "OpenFileA");
}

int AccessW(const std::u16string& path, int mode)
{
    std::string sys = ToSystemPath(path, "AccessW");
    // The -1 for bad input matches the failure value of the access-style result.
    return sys.empty() ? -1 : os::Access(sys, mode);
}

int AccessA(const char* path, int mode)
{
    if (!path || !path[0]) {
        LogBad("AccessA", "empty path");
        return -1;
    }
    return os::Access(os::ResolvePath(path), mode);
}

bool DeleteFile(const std::u16string& path)
{
    std::string sys = ToSystemPath(path, "DeleteFile");
    return !sys.empty() && os::RemoveFile(sys);
}

} // namespace qz::misc
