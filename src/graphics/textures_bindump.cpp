/*
 * Holds the texture descriptions as one byte image: a header, then the surface, group and index
 * tables, then one TextureInfo record per image with its parts after it. Every cross-reference in
 * the image is a byte offset from its start. Load prefers the dump file from the game pack and
 * otherwise builds an image from the XML. TakeFile checks the magic, aligns the bytes and runs
 * Validate over every offset and string before keeping an image, so the accessors can later read
 * records in place without further checks. m_Built marks an image built here, which is the only
 * kind SaveAs writes.
 */
#include "graphics/textures_bindump.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "core/game_pack.h"
#include "misc/file_source.h"
#include "diag/log.h"
#include "graphics/textures_xml_builder.h"
#include "misc/atomic_file.h"
#include "misc/sorted_find.h"

namespace qz::core {

namespace {

constexpr const char* kChannel = "texman";

// Called for any rejected image, a bad magic included; the revision is byte 3 of the image, or 0
// when fewer than four bytes exist.
void LogRevision(uint8_t revision)
{
    diag::CLog::Instance().Write(kChannel, diag::LogError,
                                 "Textures bindump is corrupted or has another version. Current revision: %u, "
                                 "bindump's revision%u",
                                 unsigned(kTexturesBindumpRevision), unsigned(revision));
}

// A fixed string read from a dump: its terminator must lie inside the record and its hash must be
// stored, so comparisons neither run past it nor write into the (possibly read-only) data.
template <int N>
bool StringIsSound(const String<char, N>& s)
{
    return s.Length() < size_t(N) && s.c_str()[s.Length()] == 0 && s.CachedHash() != 0;
}

} // namespace

// ----- records owned outside a dump --------------------------------------------------------------

TextureInfo* TextureInfo::CreateSingle(uint16_t frameWidth, uint16_t frameHeight)
{
    // One block holds the record and exactly one part, the layout that RecordSize and Parts()
    // read, and it must be released with Free, which matches this operator new.
    void* memory = ::operator new(sizeof(TextureInfo) + sizeof(TexturePart));
    // Zeroing first leaves every unset delay, map entry, offset and flag at 0, so entry 0 of the
    // delay and map lists is frame 0 with delay 0.
    std::memset(memory, 0, sizeof(TextureInfo) + sizeof(TexturePart));
    auto* info = static_cast<TextureInfo*>(memory);
    // The id is constructed in place over the zeroed bytes and hashed, so it is an empty string
    // with its hash stored, like the ids Validate accepts.
    new (&info->Id) StringA88();
    info->Id.UpdateHash();
    info->FrameWidth = frameWidth;
    info->FrameHeight = frameHeight;
    // Index 1 ends the one-entry delay and map lists with the same -1 and 0xFF terminators the
    // builder writes.
    info->FrameDelays[1] = -1;
    info->FrameMap[1] = 0xFF;
    info->FrameCount = 1;
    info->MapLength = 1;
    info->PartCount = 1;
    // The single part covers the whole surface in normalized coordinates.
    info->Parts()[0] = {0, 0, 1, 1};
    return info;
}

TextureInfo* TextureInfo::Clone(const TextureInfo* other)
{
    if (!other)
        return nullptr;
    // RecordSize covers the record plus its parts, so the parts are copied too; the copy is raw
    // bytes and must be released with Free.
    void* memory = ::operator new(other->RecordSize());
    std::memcpy(memory, other, other->RecordSize());
    return static_cast<TextureInfo*>(memory);
}

void TextureInfo::Free(TextureInfo* info) { ::operator delete(info); }

// ----- the holder --------------------------------------------------------------------------------

CTexturesBindump& CTexturesBindump::Instance()
{
    // Never released: the textures refer into it for the whole run, exit included.
    static auto* instance = new CTexturesBindump();
    return *instance;
}

CTexturesBindump::~CTexturesBindump() { Release(); }

// Afterwards HasData is false, so the table accessors return null and the counts return 0 until
// another image is taken.
void CTexturesBindump::Release()
{
    m_Bytes.Reset();
    m_Built = false;
}

const SurfaceInfo* CTexturesBindump::Surfaces() const
{
    return HasData() ? At<SurfaceInfo>(sizeof(TexturesBindumpHeader)) : nullptr;
}

const TextureGroupInfo* CTexturesBindump::Groups() const
{
    // Groups follow the surfaces, counted from byte 16 as Validate does; with 3 surfaces the group
    // table starts at 16 + 3 * sizeof(SurfaceInfo).
    return HasData() ? At<TextureGroupInfo>(uint32_t(16 + sizeof(SurfaceInfo) * SurfaceCount())) : nullptr;
}

const TextureIndexEntry* CTexturesBindump::Index() const
{
    return HasData() ? At<TextureIndexEntry>(uint32_t(16 + sizeof(SurfaceInfo) * SurfaceCount() +
                                                      sizeof(TextureGroupInfo) * GroupCount()))
                     : nullptr;
}

const TextureIndexEntry* CTexturesBindump::Find(const StringA88& id) const
{
    // Needs the index sorted by id, which the builder produces from std::map order; with no data
    // the count passed is 0.
    return misc::SortedFind(Index(), ImageCount(), id, &TextureIndexEntry::Id);
}

// Proves, before any record is read in place, that the three tables fit in size, that every stored
// offset hits the start of a record in the table it names, that each string is sound, and that
// frame counts and map entries are in range. Sums are taken in 64 bits so large counts cannot wrap
// below size. The caller checks first that a full header is present.
bool CTexturesBindump::Validate(const uint8_t* data, size_t size) const
{
    const auto* h = reinterpret_cast<const TexturesBindumpHeader*>(data);
    const uint64_t surfacesEnd = 16 + uint64_t(sizeof(SurfaceInfo)) * h->SurfaceCount;
    const uint64_t groupsEnd = surfacesEnd + uint64_t(sizeof(TextureGroupInfo)) * h->GroupCount;
    const uint64_t indexEnd = groupsEnd + uint64_t(sizeof(TextureIndexEntry)) * h->ImageCount;
    if (indexEnd > size)
        return false;
    auto isSurface = [&](uint32_t off) {
        // A surface offset must land exactly on a record start; if SurfaceInfo were 100 bytes, 116
        // would pass and 150 would fail.
        return off >= 16 && off < surfacesEnd && (off - 16) % sizeof(SurfaceInfo) == 0;
    };
    auto isGroup = [&](uint32_t off) {
        // Offset 0 stands for no group and is accepted alongside exact group-record starts.
        return off == 0 || (off >= surfacesEnd && off < groupsEnd && (off - surfacesEnd) % sizeof(TextureGroupInfo) == 0);
    };
    const auto* surfaces = reinterpret_cast<const SurfaceInfo*>(data + 16);
    for (uint32_t i = 0; i < h->SurfaceCount; ++i)
        if (!StringIsSound(surfaces[i].Path))
            return false;
    const auto* groups = reinterpret_cast<const TextureGroupInfo*>(data + surfacesEnd);
    for (uint32_t i = 0; i < h->GroupCount; ++i)
        if (!StringIsSound(groups[i].Id) || !isGroup(groups[i].ParentOffset))
            return false;
    const auto* index = reinterpret_cast<const TextureIndexEntry*>(data + groupsEnd);
    for (uint32_t i = 0; i < h->ImageCount; ++i) {
        const TextureIndexEntry& e = index[i];
        if (!StringIsSound(e.Id) || !isGroup(e.GroupOffset))
            return false;
        // The record must lie past all tables on a 4-byte boundary, and its fixed part must fit
        // before RecordSize, which reads the part count from it, is trusted.
        if (e.InfoOffset < indexEnd || e.InfoOffset % 4 != 0 || uint64_t(e.InfoOffset) + sizeof(TextureInfo) > size)
            return false;
        const auto* info = reinterpret_cast<const TextureInfo*>(data + e.InfoOffset);
        if (uint64_t(e.InfoOffset) + info->RecordSize() > size)
            return false;
        if (!StringIsSound(info->Id) || !isGroup(info->GroupOffset) || !isSurface(info->SurfaceOffset))
            return false;
        if (info->FrameCount > kMaxFrames || info->MapLength > kMaxFrames)
            return false;
        // Every map entry must name an existing frame, because the map is used to index the frame
        // delays.
        for (int m = 0; m < info->MapLength; ++m)
            if (info->FrameMap[m] >= info->FrameCount)
                return false;
    }
    return true;
}

// Order matters here: the magic is checked on the raw bytes, alignment may copy them, and Validate
// then runs on the aligned data, which is why bytes.Data() is read again.
bool CTexturesBindump::TakeFile(misc::CDumpBytes bytes)
{
    const uint8_t* raw = bytes.Data();
    const size_t size = bytes.Size();
    if (!raw || size < 4 || std::memcmp(raw, kTexturesBindumpMagic, 4) != 0) {
        LogRevision(raw && size >= 4 ? raw[3] : 0);
        return false;
    }
    const uint8_t revision = raw[3];
    // Records are read in place and need 4-byte alignment; a pack entry may not give it.
    if (!bytes.Align(4))
        return false;
    if (size < sizeof(TexturesBindumpHeader) || !Validate(bytes.Data(), size)) {
        LogRevision(revision);
        return false;
    }
    // Kept only after every check has passed, and marked as not built so Save refuses to write it
    // back.
    m_Bytes = std::move(bytes);
    m_Built = false;
    return true;
}

bool CTexturesBindump::Attach(const void* data, size_t size)
{
    // The previous image is dropped first, so a failed attach leaves the holder empty.
    Release();
    return TakeFile(misc::CDumpBytes::Borrow(data, size));
}

bool CTexturesBindump::Load()
{
    Release();
    CGamePack& pack = CGamePack::Instance();
    if (pack.FileExists(kDumpPath)) {
        // The file stays where the pack put it (a mapping) for the rest of the run, unless it had
        // to be copied.
        misc::CDumpBytes file = misc::ReadFileBytes(pack, kDumpPath);
        // An empty or unreadable file falls through to the XML; a file that is read but fails the
        // checks does not.
        if (!file.Empty()) {
            if (TakeFile(std::move(file)))
                return true;
            // The line above names no file.
            diag::CLog::Instance().Write("texman", diag::LogWarning, "%s cannot be read: no image is declared",
                                         kDumpPath);
            return false;
        }
    }
    return ParseXml(kXmlPath);
}

bool CTexturesBindump::ParseXml(const char* path)
{
    Release();
    const misc::CDumpBytes xml = misc::ReadFileBytes(CGamePack::Instance(), path);
    if (xml.Empty()) {
        diag::CLog::Instance().Write("texman", diag::LogWarning, "%s cannot be read: no image is declared", path);
        return false;
    }
    misc::CDumpBytes image = BuildTexturesDump(reinterpret_cast<const char*>(xml.Data()), xml.Size(), path);
    if (image.Empty())
        return false;
    m_Bytes = std::move(image);
    // Images built here are owned by the holder and do not go through Validate.
    m_Built = true;
    return true;
}

bool CTexturesBindump::Save() const { return SaveAs(kDumpPath); }

bool CTexturesBindump::SaveAs(const std::string& path) const
{
    // Only images built from the XML are written; a dump taken from the pack or attached from
    // memory is refused.
    if (!m_Built || m_Bytes.Empty())
        return false;
    if (!misc::WriteFileAtomically(path, m_Bytes.Data(), m_Bytes.Size())) {
        diag::CLog::Instance().Write("texman", diag::LogError, "Can't write textures dump: '%s'", path.c_str());
        return false;
    }
    return true;
}

bool DumpTextures()
{
    // Uses its own holder, leaving the shared instance untouched; Save succeeds only when Load had
    // to build the image from the XML.
    CTexturesBindump holder;
    if (!holder.Load())
        return false;
    const bool ok = holder.Save();
    holder.Release();
    return ok;
}

} // namespace qz::core
