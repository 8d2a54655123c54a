/*
 * Holds the process-wide clip store and checks dump images before using them in place. Load reads
 * the bindump from the game pack when present and copies it to 4-byte alignment if needed. It
 * keeps the dump only if the magic matches and IsValidImage accepts every index entry, clip record
 * and object record; otherwise it shows an error and the store stays empty. When there is no dump,
 * Load parses the XML descriptions and builds an image through the XML builder. FindClip looks
 * names up in the sorted index and returns pointers into the image, and only a built image can be
 * saved back as a dump.
 */
#include "misc/anim/clips_loader.h"

#include <cstring>
#include <utility>
#include <vector>

#include "core/game_pack.h"
#include "misc/file_source.h"
#include "diag/log.h"
#include "diag/message.h"
#include "misc/anim/clips_xml_builder.h"
#include "misc/atomic_file.h"
#include "misc/file_system.h"
#include "misc/sorted_find.h"

namespace qz::misc::anim {

namespace {

using ObjectBase = CClipsLoader::ClipObjectBase;
constexpr const char* kChannel = "anim";

// ----- dump checks --------------------------------------------------------------------------------

template <int N>
bool ValidString(const String<char, N>& s)
{
    // A string read from the dump must state its own capacity N, be shorter than N and have a zero
    // at its length, so reading it never leaves the field.
    if (s.CapacityField() != N || s.Length() >= size_t(N) || s.c_str()[s.Length()] != 0) return false;
    // The image is read in place and may be read-only: a name must already carry its hash.
    if (s.Empty()) return true;
    // A non-empty string needs a nonzero stored hash equal to a fresh hash of its text, so a stale
    // or zeroed hash is refused.
    return s.CachedHash() != 0 && s.CachedHash() == String<char, N>::Hash(s.c_str(), s.Length());
}

// Flags are C++ bools read in place: any byte but 0 and 1 is refused.
bool ValidBool(const bool& flag)
{
    uint8_t byte;
    // The raw byte is copied out because reading a bool object that holds something other than 0
    // or 1 is not defined by the language.
    std::memcpy(&byte, &flag, 1);
    return byte <= 1;
}

bool ValidObject(const ObjectBase& o, size_t room)
{
    // The declared size must cover the fixed base, fit in the room left before the clip's
    // terminator, and keep the next record 4-byte aligned.
    if (o.size < sizeof(ObjectBase) || o.size > room || o.size % 4) return false;
    if (!ValidString(o.id) || !ValidString(o.path)) return false;
    if (!ValidBool(o.snap) || !ValidBool(o.add_b) || !ValidBool(o.vis)) return false;
    unsigned pathPoints = 0;
    if (o.type == CClipsLoader::TypePath) {
        // The path point count lives in the type part, so the 4-byte path part must lie inside the
        // record before the count is read.
        if (o.size < sizeof(ObjectBase) + 4) return false;
        pathPoints = o.Part<ObjectBase::PathPart>()->count;
        if (!ValidBool(o.Part<ObjectBase::PathPart>()->closed)) return false;
    }
    // An unknown type gives 0 and is refused here.
    const size_t part = ObjectBase::TypePartSize(o.type, pathPoints);
    if (!part) return false;
    // Every byte must be accounted for: the 276-byte base, the type part, 72 bytes per key point
    // and 100 per sound point. A path with 3 points and 2 key points gives 276 + (4 + 72) + 144 =
    // 496.
    const size_t expected = sizeof(ObjectBase) + part + sizeof(KeyPoint) * o.keyPointCount +
                            sizeof(SoundPoint) * o.soundPointCount;
    if (expected != o.size) return false;
    switch (o.type) {
    case CClipsLoader::TypeImage:
        if (!ValidString(o.Part<ObjectBase::ImagePart>()->imageId)) return false;
        break;
    case CClipsLoader::TypeClipView:
        if (!ValidString(o.Part<ObjectBase::ClipViewPart>()->clipId)) return false;
        break;
    case CClipsLoader::TypeParticle: {
        const auto* p = o.Part<ObjectBase::ParticlePart>();
        if (!ValidString(p->particleId) || !ValidBool(p->fixEmit) || !ValidBool(p->scale)) return false;
        break;
    }
    case CClipsLoader::TypeText: {
        const auto* t = o.Part<ObjectBase::TextPart>();
        if (!ValidString(t->font) || !ValidString(t->background) || !ValidString(t->text)) return false;
        break;
    }
    default: break;
    }
    // KeyPoints and SoundPoints locate their arrays through TypePartSize, which the size check
    // above has already matched against the record.
    for (int i = 0; i < o.keyPointCount; ++i)
        if (!ValidBool(o.KeyPoints()[i].itpl)) return false;
    for (int i = 0; i < o.soundPointCount; ++i)
        if (!ValidString(o.SoundPoints()[i].id)) return false;
    return true;
}

bool ValidClip(const uint8_t* image, size_t size, uint32_t offset)
{
    // The clip must start 4-byte aligned and leave room for its header plus a 4-byte terminator.
    // The offset > size test comes first so that size - offset cannot wrap.
    if (offset % 4 || offset > size || size - offset < sizeof(CClipsLoader::ClipRecord) + 4) return false;
    const auto* clip = reinterpret_cast<const CClipsLoader::ClipRecord*>(image + offset);
    if (clip->size % 4 || clip->size < sizeof(CClipsLoader::ClipRecord) + 4 || clip->size > size - offset) return false;
    if (!ValidString(clip->id)) return false;
    size_t pos = sizeof(CClipsLoader::ClipRecord);
    const uint8_t* record = image + offset;
    for (;;) {
        if (clip->size - pos < 4) return false;
        uint32_t objectSize;
        std::memcpy(&objectSize, record + pos, 4);
        // A zero size word ends the list and must be the clip's last 4 bytes; any trailing bytes
        // are refused.
        if (objectSize == 0) return pos + 4 == clip->size;
        const size_t room = clip->size - pos - 4; // the terminator stays after the last object
        if (room < sizeof(ObjectBase)) return false;
        if (!ValidObject(*reinterpret_cast<const ObjectBase*>(record + pos), room)) return false;
        // objectSize is the same word ValidObject checked as o.size, at least 276 and a multiple
        // of 4, so pos always advances and the loop ends.
        pos += objectSize;
    }
}

} // namespace

size_t CClipsLoader::ClipObjectBase::TypePartSize(uint32_t type, unsigned pathPoints)
{
    switch (type) {
    case TypePath: return sizeof(PathPart) + sizeof(PathPoint) * pathPoints;
    case TypeImage: return sizeof(ImagePart);
    case TypeParticle: return sizeof(ParticlePart);
    case TypeClipView: return sizeof(ClipViewPart);
    case TypeText: return sizeof(TextPart);
    default: return 0;
    }
}

size_t CClipsLoader::ClipObjectBase::TypePartSize() const
{
    // The point count is read from the record itself, so this gives the right size only once the
    // path part is in place.
    return TypePartSize(type, type == TypePath ? Part<PathPart>()->count : 0);
}

CClipsLoader& CClipsLoader::Instance()
{
    // Clip objects read the store until the process ends.
    static CClipsLoader* store = new CClipsLoader();
    return *store;
}

CClipsLoader::~CClipsLoader()
{
    Release();
}

void CClipsLoader::Release()
{
    m_Bytes.Reset();
    m_Built = false;
}

bool CClipsLoader::IsValidImage(const void* data, size_t size)
{
    // Records are read in place through struct pointers, so the image must be 4-byte aligned as
    // well as long enough for the header.
    if (!data || size < sizeof(Header) || reinterpret_cast<uintptr_t>(data) % 4) return false;
    const auto* image = static_cast<const uint8_t*>(data);
    const auto* header = reinterpret_cast<const Header*>(image);
    if (header->magic != kMagic) return false;
    // The product is computed in 64 bits so a huge count cannot wrap. A count of 1000 gives 8 +
    // 100000 bytes.
    const uint64_t indexEnd = sizeof(Header) + uint64_t(header->count) * sizeof(IndexEntry);
    if (indexEnd > size) return false;
    const auto* index = reinterpret_cast<const IndexEntry*>(image + sizeof(Header));
    for (uint32_t i = 0; i < header->count; ++i) {
        // Every clip offset must lie past the index, so no record can overlap the index.
        if (!ValidString(index[i].name) || index[i].offset < indexEnd) return false;
        if (!ValidClip(image, size, index[i].offset)) return false;
    }
    return true;
}

bool CClipsLoader::Attach(const void* data, size_t size)
{
    // The previous image is released first, so a refused image leaves the store empty.
    Release();
    if (!IsValidImage(data, size)) return false;
    // The bytes are borrowed and m_Built stays false, so SaveBindump refuses to write them.
    m_Bytes = CDumpBytes::Borrow(data, size);
    return true;
}

bool CClipsLoader::Load()
{
    return Load(core::CGamePack::Instance());
}

bool CClipsLoader::Load(core::CGamePack& pack)
{
    Release();
    // A missing dump and an empty one both take the XML path.
    CDumpBytes file = pack.FileExists(kDumpPath) ? misc::ReadFileBytes(pack, kDumpPath) : CDumpBytes();
    if (!file.Empty()) {
        uint32_t magic = 0;
        // The magic is copied out before alignment; it only feeds the check and the error message.
        if (file.Size() >= 4) std::memcpy(&magic, file.Data(), 4);
        // Records hold floats read in place: an unaligned pack entry is read from a copy.
        if (!file.Align(4)) {
            diag::CLog::Instance().Write(kChannel, diag::LogError, "Out of memory for '%s'", kDumpPath);
        } else if (magic == kMagic && IsValidImage(file.Data(), file.Size())) {
            m_Bytes = std::move(file);
        } else {
            // A dump whose records do not hold together is as unusable as one of another version.
            diag::message::ShowFormat("Error",
                                      "'properties/clips.bindump' has wrong format version or is corrupted.\n"
                                      "Supported format: %i, format in bindump: %i",
                                      kVersion, int(magic >> 24));
        }
    } else {
        ClipMap map;
        // The per-clip files are searched only when the single XML file cannot be loaded.
        if (!LoadClipFile(u"properties/clips.xml", map)) {
            std::vector<std::u16string> files;
            FindFiles(files, u"clips/*.xml");
            diag::CLog::Instance().Write(kChannel, diag::LogTrace, "Found %i clips", int(files.size()));
            for (const std::u16string& path : files) {
                const size_t slash = path.find_last_of(u"/\\");
                const std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
                // groups.xml is skipped by its bare name, whichever separator the path uses.
                if (name == u"groups.xml") continue;
                LoadClipFile(path, map);
            }
        }
        // BuildImage empties the map. An empty map still yields a header-only image of 8 bytes.
        BuildImage(map);
    }
    diag::CLog::Instance().Write(kChannel, diag::LogInfo, "Clips loaded");
    return true;
}

void CClipsLoader::BuildImage(ClipMap& map)
{
    Release();
    // On out-of-memory, BuildClipsImage returns empty bytes but m_Built is still set.
    // SaveBindumpAs then refuses the write through its Empty check.
    m_Bytes = BuildClipsImage(map);
    m_Built = true;
}

const CClipsLoader::ClipRecord* CClipsLoader::FindClip(const StringA88& name) const
{
    const uint32_t count = GetClipCount();
    // An empty store or an empty name returns null before Index is read.
    if (!count || name.Empty()) return nullptr;
    // The lookup relies on the index order that BuildClipsImage sets with StringA88's element
    // comparison.
    const IndexEntry* entry = SortedFind(Index(), count, name, &IndexEntry::name);
    // For a loaded dump, IsValidImage has checked the offset; for a built image, BuildClipsImage
    // set it.
    return entry ? reinterpret_cast<const ClipRecord*>(m_Bytes.Data() + entry->offset) : nullptr;
}

bool CClipsLoader::SaveBindump() const
{
    return SaveBindumpAs(kDumpPath);
}

bool CClipsLoader::SaveBindumpAs(const std::string& path) const
{
    // Only an image built from XML is written. A loaded or attached dump returns false.
    if (!m_Built || m_Bytes.Empty()) return false;
    if (!WriteFileAtomically(path, m_Bytes.Data(), m_Bytes.Size())) {
        diag::CLog::Instance().Write(kChannel, diag::LogError, "Can't write clips dump: '%s'", path.c_str());
        return false;
    }
    return true;
}

void CClipsLoader::ParseClipXml(const char* data, size_t size, ClipMap& map, const char* source)
{
    ParseClipDescriptions(data, size, map, source);
}

bool CClipsLoader::LoadClipFile(const std::u16string& path, ClipMap& map)
{
    return ParseClipDescriptionFile(path, map);
}

} // namespace qz::misc::anim
