#include "graphics/textures_alpha.h"

#include <cstdlib>
#include <cstring>

#include "core/game_pack.h"
#include "diag/log.h"
#include "graphics/texture.h"
#include "graphics/texture_info.h"
#include "misc/imagelib/imagefile.h"

namespace qz::core {

namespace {

constexpr const char* kChannel = "textures_alpha";
constexpr size_t kHeaderSize = 8;

} // namespace

CTexturesAlpha& CTexturesAlpha::Instance()
{
    static CTexturesAlpha* instance = [] {
        auto* a = new CTexturesAlpha();
        a->Load();
        return a;
    }();
    return *instance;
}

CTexturesAlpha::~CTexturesAlpha() { Release(); }

void CTexturesAlpha::Release()
{
    if (m_Owned)
        std::free(const_cast<uint8_t*>(m_Data));
    else if (m_FromPack)
        misc::imagelib::CImageFile::ReleaseData(m_Data);
    m_Data = nullptr;
    m_Size = 0;
    m_Count = 0;
    m_FromPack = m_Owned = false;
}

bool CTexturesAlpha::Take(const uint8_t* data, size_t size)
{
    if (!data || size < 4 || std::memcmp(data, "APH", 3) != 0 || data[3] != kRevision) {
        diag::CLog::Instance().Write(kChannel, diag::LogError,
                                     "Textures alpha bindump is corrupted or has another version. Current revision: "
                                     "%u, bindump's revision%u",
                                     unsigned(kRevision), unsigned(data && size >= 4 ? data[3] : 0));
        return false;
    }
    uint32_t count = 0;
    if (size >= kHeaderSize)
        std::memcpy(&count, data + 4, 4);
    // The entry table must lie in the file and every id must end inside its record.
    bool sound = size >= kHeaderSize && uint64_t(count) * sizeof(AlphaMaskEntry) <= size - kHeaderSize;
    uint8_t* copy = nullptr;
    if (sound && reinterpret_cast<uintptr_t>(data) % 4 != 0) {
        copy = static_cast<uint8_t*>(std::malloc(size));
        if (!copy)
            return false;
        std::memcpy(copy, data, size);
    }
    const uint8_t* use = copy ? copy : data;
    const auto* entries = reinterpret_cast<const AlphaMaskEntry*>(use + kHeaderSize);
    for (uint32_t i = 0; sound && i < count; ++i) {
        const StringA88& id = entries[i].Id;
        sound = id.Length() < 88 && id.c_str()[id.Length()] == 0 && id.CachedHash() != 0;
    }
    if (!sound) {
        diag::CLog::Instance().Write(kChannel, diag::LogError,
                                     "Textures alpha bindump is corrupted or has another version. Current revision: "
                                     "%u, bindump's revision%u",
                                     unsigned(kRevision), unsigned(data[3]));
        std::free(copy);
        return false;
    }
    m_Data = use;
    m_Size = size;
    m_Count = count;
    m_Owned = copy != nullptr;
    return true;
}

bool CTexturesAlpha::Load()
{
    Release();
    if (!CGamePack::Instance().FileExists(kPath))
        return false;
    misc::imagelib::CImageFile file;
    if (!file.Open(kPath))
        return false;
    if (!Take(file.Data(), file.Size()))
        return false;
    if (m_Owned)
        return true; // a copy was taken; the file goes back with `file`
    m_FromPack = true;
    file.Detach();
    return true;
}

bool CTexturesAlpha::Attach(const void* data, size_t size)
{
    Release();
    return Take(static_cast<const uint8_t*>(data), size);
}

bool CTexturesAlpha::HitTest(const graphics::CTexture* texture, int x, int y) const
{
    if (!texture)
        return false;
    return HitTestByName(texture->GetDescriptor()->Id, x, y);
}

bool CTexturesAlpha::HitTestByName(const StringA88& id, int x, int y) const
{
    if (!m_Data || m_Count == 0)
        return false;
    const auto* entries = reinterpret_cast<const AlphaMaskEntry*>(m_Data + kHeaderSize);
    const AlphaMaskEntry* found = nullptr;
    int low = 0, high = int(m_Count) - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const AlphaMaskEntry& e = entries[middle];
        if (e.Id.Equals(id)) {
            found = &e;
            break;
        }
        if (std::strcmp(id.c_str(), e.Id.c_str()) < 0)
            high = middle - 1;
        else
            low = middle + 1;
    }
    if (!found)
        return false;
    if (found->Uniform)
        return found->UniformValue != 0;
    // Points outside the mask are not hit (an x beyond a row would land in the next row).
    if (x < 0 || y < 0 || x >= found->Width || y >= found->Height)
        return false;
    const uint32_t index = found->Layout == 1 ? uint32_t(y) * found->Width + uint32_t(x)
                                              : uint32_t(x) * found->Height + uint32_t(y);
    const uint64_t begin = found->RunOffset, end = begin + found->RunSize;
    if (end > m_Size)
        return false;
    uint64_t sum = 0;
    for (uint64_t at = begin; at + 2 <= end; at += 2) {
        uint16_t run;
        std::memcpy(&run, m_Data + at, 2);
        sum += run & 0x7FFF;
        if (sum > index)
            return (run & 0x8000) != 0;
    }
    return false;
}

} // namespace qz::core
