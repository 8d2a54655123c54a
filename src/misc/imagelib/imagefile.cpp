#include "misc/imagelib/imagefile.h"

#include "core/game_pack.h"

namespace qz::misc::imagelib {

bool CImageFile::Open(const char* path)
{
    Close();
    if (!path || !*path)
        return false;
    uint32_t size = 0;
    const void* data = core::CGamePack::Instance().ReadFile(path, &size);
    if (!data)
        return false;
    m_Data = static_cast<const uint8_t*>(data);
    m_Size = size;
    return true;
}

void CImageFile::Close()
{
    if (m_Data)
        core::CGamePack::Instance().ReleaseFile(m_Data);
    m_Data = nullptr;
    m_Size = 0;
}

const uint8_t* CImageFile::Detach()
{
    const uint8_t* data = m_Data;
    m_Data = nullptr;
    m_Size = 0;
    return data;
}

void CImageFile::ReleaseData(const void* data)
{
    if (data)
        core::CGamePack::Instance().ReleaseFile(data);
}

bool IsLocalizedFile(const char* path) { return path && core::CGamePack::Instance().IsLocalized(path); }

void EnumDataFiles(const char* prefix, void (*callback)(void* user, const char* name), void* user)
{
    core::CGamePack::Instance().EnumFiles(prefix ? prefix : "", callback, user);
}

} // namespace qz::misc::imagelib
