/*
 * Implements CAtomicFile's write-to-a-temporary-file-then-replace protocol on top of the C stdio
 * calls and the os helpers for syncing, removing and replacing files.
 */
#include "misc/atomic_file.h"

#include <cerrno>

#include "platforms/os/folders.h"

namespace qz::misc {

namespace {

// The test hook consulted by each rename; null lets renames through.
CAtomicFile::RenameFailure g_RenameFailure = nullptr;

} // namespace

void CAtomicFile::SetRenameFailureForTest(RenameFailure fails)
{
    g_RenameFailure = fails;
}

CAtomicFile::~CAtomicFile()
{
    Discard();
}

bool CAtomicFile::Fail()
{
    // Keeps the system's error text, and m_Failed makes later Write and Sync calls refuse.
    // Returning false lets callers write return Fail().
    m_Error = os::LastErrorText();
    m_Failed = true;
    return false;
}

bool CAtomicFile::Open(const std::string& path)
{
    // Opening again drops any earlier temporary file and state first.
    Discard();
    m_Error.clear();
    if (path.empty()) {
        m_Error = "no path";
        return false;
    }
    m_Path = path;
    m_TempPath = path + ".tmp";
    m_File = std::fopen(m_TempPath.c_str(), "wbe");
    if (!m_File) return Fail();
    return true;
}

bool CAtomicFile::Write(const void* data, size_t size)
{
    if (!m_File || m_Failed) return false;
    // A zero-size write succeeds without touching the file.
    if (size && std::fwrite(data, 1, size, m_File) != size) return Fail();
    return true;
}

bool CAtomicFile::Sync()
{
    if (m_Synced) return true;
    if (!m_File || m_Failed) {
        Discard();
        return false;
    }
    bool ok = os::SyncFile(m_File);
    if (!ok) Fail();
    // The file is closed even when syncing failed, and the first failure's text is the one kept.
    if (std::fclose(m_File) != 0 && ok) ok = Fail();
    m_File = nullptr;
    if (!ok) {
        os::RemoveFile(m_TempPath);
        m_TempPath.clear();
        return false;
    }
    m_Synced = true;
    return true;
}

bool CAtomicFile::RenameOver()
{
    if (g_RenameFailure && g_RenameFailure(m_Path)) {
        // Sets errno as a real failing rename would, so Fail has a system error to report.
        errno = EIO;
        return Fail();
    }
    return os::ReplaceFile(m_TempPath, m_Path) || Fail();
}

bool CAtomicFile::Commit()
{
    if (!Sync()) return false;
    const bool ok = RenameOver();
    // Unlike Rename, Commit removes the temporary file on failure. Clearing the temp path
    // afterwards stops Discard, and so the destructor, from removing anything, including a file
    // already renamed into place.
    if (!ok) os::RemoveFile(m_TempPath);
    m_TempPath.clear();
    m_Synced = false;
    return ok;
}

bool CAtomicFile::Rename()
{
    if (!m_Synced) return false;
    const bool ok = RenameOver();
    m_TempPath.clear();
    m_Synced = false;
    return ok;
}

void CAtomicFile::Discard()
{
    if (m_File) {
        std::fclose(m_File);
        m_File = nullptr;
    }
    if (!m_TempPath.empty()) os::RemoveFile(m_TempPath);
    m_TempPath.clear();
    m_Failed = false;
    m_Synced = false;
}

bool WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string* error)
{
    CAtomicFile file;
    const bool ok = file.Open(path) && file.Write(data, size) && file.Commit();
    if (!ok && error) *error = file.Error();
    return ok;
}

} // namespace qz::misc
