#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

namespace qz::misc {

// Writes a file so that a crash or a full disk never leaves it half-written: the data goes to
// "<path>.tmp", every write is checked, and Commit flushes, syncs and renames it over the old
// file. Destroyed without a successful Commit, it removes the temporary file.
class CAtomicFile {
public:
    CAtomicFile() = default;
    ~CAtomicFile();
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    // `path` is a system (UTF-8) path. Binary mode.
    bool Open(const std::string& path);
    bool Write(const void* data, size_t size);
    bool Commit();
    // The two-step form, for files that must change together: Sync flushes, syncs and closes the
    // temporary file now; Commit later only renames it. A failed Sync removes the temporary file.
    bool Sync();
    // Renames a synced temporary file over the old one. Unlike Commit, a failed rename leaves the
    // temporary file on disk, for a later start that finishes the commit; either way the object
    // lets go of it.
    bool Rename();
    bool IsSynced() const { return m_Synced; }
    const std::string& TempPath() const { return m_TempPath; }
    // Drops the temporary file; the old file stays as it was.
    void Discard();
    bool IsOpen() const { return m_File != nullptr; }
    // Why the last step failed, in the system's words (empty while nothing failed).
    const std::string& Error() const { return m_Error; }

    // Tests only: a rename onto a target for which `fails` answers true fails as the system's
    // would (null: renames go through).
    using RenameFailure = bool (*)(const std::string& target);
    static void SetRenameFailureForTest(RenameFailure fails);

private:
    bool Fail();
    bool RenameOver();

    std::FILE* m_File = nullptr;
    std::string m_Path;
    std::string m_TempPath;
    std::string m_Error;
    bool m_Failed = false;
    bool m_Synced = false;
};

// A whole file in one go through CAtomicFile: false (and the old file untouched) when any step
// failed; `error` (when given) then says why.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string* error = nullptr);

} // namespace qz::misc
