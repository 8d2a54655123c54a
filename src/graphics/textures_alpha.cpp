/*
 * CTexturesAlpha keeps a file of one-bit alpha masks, loaded from the game pack on first use or
 * attached from memory, after checking its magic, revision, table size and each entry's id. A
 * lookup finds the entry by id with SortedFind, then walks its 16-bit runs, each holding a length
 * in the low 15 bits and the hit bit in the top bit, until the running total passes the point's
 * index. TextureAlphaHit uses these masks when they are loaded and otherwise reads the alpha of
 * the texture's pixel, loading its CPU buffer when no pixel is reachable.
 */
#include "graphics/textures_alpha.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "core/game_pack.h"
#include "misc/file_source.h"
#include "diag/log.h"
#include "graphics/texture.h"
#include "graphics/texture_info.h"
#include "misc/sorted_find.h"

namespace qz::core {

namespace {

constexpr const char* kChannel = "textures_alpha";
constexpr size_t kHeaderSize = 8;

} // namespace

CTexturesAlpha& CTexturesAlpha::Instance()
{
    // Loaded once at first use; a missing or rejected file leaves the instance empty, so IsLoaded
    // is false.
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
    m_Bytes.Reset();
    m_Count = 0;
}

bool CTexturesAlpha::Take(misc::CDumpBytes bytes)
{
    const uint8_t* data = bytes.Data();
    const size_t size = bytes.Size();
    // Bytes 0 to 2 hold the magic and byte 3 the revision; the log reads the revision only when
    // four bytes exist.
    if (!data || size < 4 || std::memcmp(data, "APH", 3) != 0 || data[3] != kRevision) {
        diag::CLog::Instance().Write(kChannel, diag::LogError,
                                     "Textures alpha bindump is corrupted or has another version. Current revision: "
                                     "%u, bindump's revision%u",
                                     unsigned(kRevision), unsigned(data && size >= 4 ? data[3] : 0));
        return false;
    }
    const uint8_t revision = data[3];
    uint32_t count = 0;
    if (size >= kHeaderSize)
        std::memcpy(&count, data + 4, 4);
    // The entry table must lie in the file and every id must end inside its record.
    bool sound = size >= kHeaderSize && uint64_t(count) * sizeof(AlphaMaskEntry) <= size - kHeaderSize;
    // Align may move the bytes, so entries are read from bytes.Data() afterwards, not from data.
    if (sound && !bytes.Align(4))
        return false;
    const auto* entries = reinterpret_cast<const AlphaMaskEntry*>(bytes.Data() + kHeaderSize);
    for (uint32_t i = 0; sound && i < count; ++i) {
        const StringA88& id = entries[i].Id;
        // An id passes only if its length fits the 88-byte field, a terminator sits at that length
        // and its stored hash is nonzero.
        sound = id.Length() < 88 && id.c_str()[id.Length()] == 0 && id.CachedHash() != 0;
    }
    if (!sound) {
        diag::CLog::Instance().Write(kChannel, diag::LogError,
                                     "Textures alpha bindump is corrupted or has another version. Current revision: "
                                     "%u, bindump's revision%u",
                                     unsigned(kRevision), unsigned(revision));
        return false;
    }
    m_Bytes = std::move(bytes);
    m_Count = count;
    return true;
}

bool CTexturesAlpha::Load()
{
    Release();
    CGamePack& pack = CGamePack::Instance();
    if (!pack.FileExists(kPath))
        return false;
    // Kept where the pack put it for the rest of the run, unless it had to be copied.
    misc::CDumpBytes file = misc::ReadFileBytes(pack, kPath);
    if (file.Empty())
        return false;
    return Take(std::move(file));
}

bool CTexturesAlpha::Attach(const void* data, size_t size)
{
    Release();
    return Take(misc::CDumpBytes::Borrow(data, size));
}

bool CTexturesAlpha::HitTest(const graphics::CTexture* texture, int x, int y) const
{
    if (!texture)
        return false;
    return HitTestByName(texture->GetDescriptor()->Id, x, y);
}

bool CTexturesAlpha::HitTestByName(const StringA88& id, int x, int y) const
{
    if (m_Bytes.Empty() || m_Count == 0)
        return false;
    const auto* entries = reinterpret_cast<const AlphaMaskEntry*>(m_Bytes.Data() + kHeaderSize);
    const AlphaMaskEntry* found = misc::SortedFind(entries, m_Count, id, &AlphaMaskEntry::Id);
    if (!found)
        return false;
    if (found->Uniform)
        return found->UniformValue != 0;
    // Points outside the mask are not hit (an x beyond a row would land in the next row).
    if (x < 0 || y < 0 || x >= found->Width || y >= found->Height)
        return false;
    // Rows give y*Width+x, columns x*Height+y: point (3,2) is index 23 with Width 10 in rows and
    // 17 with Height 5 in columns.
    const uint32_t index = found->Layout == 1 ? uint32_t(y) * found->Width + uint32_t(x)
                                              : uint32_t(x) * found->Height + uint32_t(y);
    const uint64_t begin = found->RunOffset, end = begin + found->RunSize;
    if (end > m_Bytes.Size())
        return false;
    uint64_t sum = 0;
    // Runs of 5 clear then 3 set: index 4 ends in the first run and misses, index 6 reaches a sum
    // of 8 in the second run and hits.
    for (uint64_t at = begin; at + 2 <= end; at += 2) {
        uint16_t run;
        std::memcpy(&run, m_Bytes.Data() + at, 2);
        sum += run & 0x7FFF;
        if (sum > index)
            return (run & 0x8000) != 0;
    }
    // Indices past the last run miss.
    return false;
}

bool TextureAlphaHit(graphics::CTexture* texture, float tx, float ty, int frameTime)
{
    // A texel position beyond the int range (or not a number) lies outside every texture.
    if (!texture || !(std::fabs(tx) < 1e9f) || !(std::fabs(ty) < 1e9f)) return false;
    // Truncates toward zero, so 12.9 reads texel 12.
    const int x = static_cast<int>(tx), y = static_cast<int>(ty);
    const CTexturesAlpha& masks = CTexturesAlpha::Instance();
    // Loaded masks decide alone: an image without a mask entry is never hit.
    if (masks.IsLoaded()) return masks.HitTest(texture, x, y);
    const int frame = texture->GetFrameByTime(frameTime);
    const uint32_t* pixel = texture->GetPixelPtr(x, y, frame);
    if (!pixel) {
        // The buffer is created and loaded only when the first read finds no pixel; a point
        // outside the frame still gives null and misses.
        texture->CreateBuffer();
        texture->LoadBuffer();
        pixel = texture->GetPixelPtr(x, y, frame);
    }
    return pixel && (*pixel >> 24) != 0;
}

} // namespace qz::core
