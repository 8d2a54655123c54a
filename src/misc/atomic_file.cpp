#include "misc/atomic_file.h"

#include "platforms/os/folders.h"

namespace qz::misc {

CAtomicFile::~CAtomicFile()
{
    Discard();
}

bool CAtomicFile::Open(const std::string& path)
{
    Discard();
    if (path.empty()) return false;
    m_Path = path;
    m_TempPath = path + ".tmp";
    m_File = std::fopen(m_TempPath.c_str(), "wbe");
    m_Failed = m_File == nullptr;
    return m_File != nullptr;
}

bool CAtomicFile::Write(const void* data, size_t size)
{
    if (!m_File || m_Failed) return false;
    if (size && std::fwrite(data, 1, size, m_File) != size) m_Failed = true;
    return !m_Failed;
}

bool CAtomicFile::Sync()
{
    if (m_Synced) return true;
    if (!m_File || m_Failed) {
        Discard();
        return false;
    }
    bool ok = os::SyncFile(m_File);
    ok = std::fclose(m_File) == 0 && ok;
    m_File = nullptr;
    if (!ok) {
        os::RemoveFile(m_TempPath);
        m_TempPath.clear();
        return false;
    }
    m_Synced = true;
    return true;
}

bool CAtomicFile::Commit()
{
    if (!Sync()) return false;
    bool ok = os::ReplaceFile(m_TempPath, m_Path);
    if (!ok) os::RemoveFile(m_TempPath);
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

bool WriteFileAtomically(const std::string& path, const void* data, size_t size)
{
    CAtomicFile file;
    return file.Open(path) && file.Write(data, size) && file.Commit();
}

} // namespace qz::misc
