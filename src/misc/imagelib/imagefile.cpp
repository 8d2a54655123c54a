/*
 * CImageFile holds the bytes of one data file read through the process-wide data-file source, and
 * gives them back to that source on Close or reopen. Detach hands the block to the caller instead,
 * who returns it later through ReleaseData. The remaining helpers ask the same source whether a
 * file is localised and list files by prefix.
 */
#include "misc/imagelib/imagefile.h"

#include <atomic>

#include "diag/log.h"
#include "misc/file_source.h"

namespace qz::misc::imagelib {

namespace {

// The data-file source, or null after one log line for the process.
IFileSource* Source()
{
    IFileSource* source = GetDataFileSource();
    static std::atomic<bool> reported{false};
    // exchange makes only the first failing call log the error, even when threads race.
    if (!source && !reported.exchange(true))
        diag::CLog::Instance().Write("graphics", diag::LogError, "no data file source: data files cannot be read");
    return source;
}

} // namespace

bool CImageFile::Open(const char* path)
{
    // Any block still held is released before a new one is read. After a failed Open the object
    // holds nothing.
    Close();
    if (!path || !*path)
        return false;
    IFileSource* source = Source();
    if (!source)
        return false;
    uint32_t size = 0;
    const void* data = source->ReadFile(path, &size);
    if (!data)
        return false;
    m_Data = static_cast<const uint8_t*>(data);
    m_Size = size;
    // The source is kept so Close returns the block to the source that gave it.
    m_Source = source;
    return true;
}

void CImageFile::Close()
{
    if (m_Data && m_Source)
        m_Source->ReleaseFile(m_Data);
    m_Data = nullptr;
    m_Size = 0;
    m_Source = nullptr;
}

const uint8_t* CImageFile::Detach()
{
    const uint8_t* data = m_Data;
    m_Data = nullptr;
    m_Size = 0;
    // The caller now owns the block, and Close will not release it.
    m_Source = nullptr;
    return data;
}

void CImageFile::ReleaseData(const void* data)
{
    if (!data)
        return;
    // Uses the current source without the one-time log, and does nothing when no source exists.
    if (IFileSource* source = GetDataFileSource())
        source->ReleaseFile(data);
}

bool IsLocalizedFile(const char* path)
{
    // A null path yields false without querying the source.
    IFileSource* source = path ? GetDataFileSource() : nullptr;
    return source && source->IsLocalized(path);
}

void EnumDataFiles(const char* prefix, void (*callback)(void* user, const char* name), void* user)
{
    if (IFileSource* source = Source())
        source->EnumFiles(prefix ? prefix : "", callback, user);
}

} // namespace qz::misc::imagelib
