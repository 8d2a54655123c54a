#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

// The records of the quest dump "properties/quest.bindump": fixed little-endian layouts shared by
// the converter that writes them and the reader that builds levels from them. The image is read
// in place from the pack's memory, so records are copied out with memcpy (no alignment is
// guaranteed) and every offset is relative to the record it belongs to.
namespace qe::dump {

static_assert(std::endian::native == std::endian::little, "the dump is read in place as little-endian");

constexpr uint32_t kMagic = 0xE9BCA601u;
constexpr const char* kDumpPath = "properties/quest.bindump";
constexpr const char* kXmlPath = "properties/quest.xml";

// The memory image of qz::String<char, 88>: length, capacity 88, hash (never 0), zero, then the
// text zero-terminated and zero-filled.
struct IdField {
    uint16_t Length;
    uint16_t Capacity;
    uint16_t Hash;
    uint16_t Zero;
    char Text[88];
};
static_assert(sizeof(IdField) == 96);

struct LevelRecord {
    IdField Id;
    uint16_t S1Length;
    uint16_t S2Length;
    int32_t SceneCount;
    int32_t LevelBytes; // from this record to the end of its last scene block
};
static_assert(sizeof(LevelRecord) == 108);

struct SceneRecord {
    IdField Id;
    int32_t Flags;
    float Size[2];
    float Offset[2];
    uint32_t ScriptLength;
    int32_t SceneBytes; // from this record to the end of its last area record
    uint16_t ObjectCount;
    uint16_t AreaCount;
};
static_assert(sizeof(SceneRecord) == 128);

enum Kind : uint16_t { KindOther = 0, KindGroup = 1, KindImage = 2, KindClip = 3, KindArea = 4 };

// Followed by the hint and the scripts s1..s4, then the record of its kind.
struct ObjectHeader {
    IdField Id;
    int32_t ObjectFlags;
    uint16_t ScriptLengths[4];
    uint16_t HintLength;
    uint16_t Kind;
};
static_assert(sizeof(ObjectHeader) == 112);

struct ImageRecord {
    IdField ImageId;
    uint16_t Color[4]; // red, green, blue, alpha
    float Position[2];
    float Size[2];
    float Angle;
};
static_assert(sizeof(ImageRecord) == 124);

struct ClipRecord {
    IdField ClipId;
    uint16_t Color[4];
    float Position[2];
    float Size[2];
    float Angle;
    int32_t UseAlpha; // only the lowest byte counts
};
static_assert(sizeof(ClipRecord) == 128);

struct GroupRecord {
    int32_t SubtreeBytes; // from this record to the end of the group's last child
    int32_t ChildCount;
};
static_assert(sizeof(GroupRecord) == 8);

// Behind an object header of kind 4; followed by its points.
struct AreaRecord {
    float Position[2];
    float Size[2];
    float Angle;
    int32_t PointCount;
};
static_assert(sizeof(AreaRecord) == 24);

struct PointRecord {
    float Offset[2];
};
static_assert(sizeof(PointRecord) == 8);

// Ids hold at most 87 bytes of text and their terminator.
constexpr size_t kMaxIdLength = 87;

// A string of `length` characters is stored with 1 to 4 zero bytes behind it, a multiple of 4;
// the empty string takes no bytes.
constexpr size_t StoredLength(size_t length)
{
    return length == 0 ? 0 : (length & ~size_t(3)) + 4;
}

} // namespace qe::dump
