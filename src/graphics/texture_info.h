#pragma once
// Record layouts of the texture dump (properties/resources.bindump). The dump is a little-endian
// memory image used in place, so every record has a fixed size and offsets instead of pointers.
#include <cstddef>
#include <cstdint>

#include "misc/string.h"

namespace qz::core {

constexpr char kTexturesBindumpMagic[4] = {'T', 'E', 'X', 1};
constexpr uint8_t kTexturesBindumpRevision = 1;
constexpr int kMaxFrames = 32;

struct TexturesBindumpHeader {
    char Magic[4];
    uint32_t SurfaceCount;
    uint32_t GroupCount;
    uint32_t ImageCount;
};
static_assert(sizeof(TexturesBindumpHeader) == 16);

struct SurfaceInfo {
    StringA120 Path;
    uint16_t Width;
    uint16_t Height;
    uint16_t Format; // surface format code; the low byte is used
    uint16_t Flags;  // 0x10 when the path asks for "!nearest"
};
static_assert(sizeof(SurfaceInfo) == 136);

struct TextureGroupInfo {
    StringA88 Id;
    uint32_t Flags;        // 1: "load_on_demand"
    uint32_t ParentOffset; // 0 at the top
};
static_assert(sizeof(TextureGroupInfo) == 104);

struct TextureIndexEntry {
    StringA88 Id;
    uint32_t InfoOffset;
    uint32_t GroupOffset;
};
static_assert(sizeof(TextureIndexEntry) == 104);

struct TexturePart {
    float Left, Top, Right, Bottom;
};
static_assert(sizeof(TexturePart) == 16);

// An image: its frames are parts of one surface. PartCount parts follow the record.
struct TextureInfo {
    enum AnimTypes { AnimNone = 0, AnimOnce = 1, AnimLoop = 2, AnimPingPong = 3, AnimBackwardLoop = 4,
                     AnimBackwardPingPong = 5 };
    enum { FlagLoadOnDemand = 1, FlagSharedRecord = 2 };

    StringA88 Id;
    uint32_t AnimType;
    uint32_t Flags;
    uint16_t FrameWidth;
    uint16_t FrameHeight;
    int16_t FrameDelays[kMaxFrames];
    uint8_t FrameMap[kMaxFrames];
    uint32_t GroupOffset;
    uint32_t SurfaceOffset;
    uint8_t Columns;
    uint8_t Rows;
    uint8_t FrameCount;
    uint8_t MapLength;
    int16_t TotalTime;
    uint16_t PartCount;

    TexturePart* Parts() { return reinterpret_cast<TexturePart*>(this + 1); }
    const TexturePart* Parts() const { return reinterpret_cast<const TexturePart*>(this + 1); }
    size_t RecordSize() const { return sizeof(TextureInfo) + sizeof(TexturePart) * PartCount; }

    // A record of its own (not in a dump) with one part (0, 0, 1, 1), one frame of delay 0.
    static TextureInfo* CreateSingle(uint16_t frameWidth, uint16_t frameHeight);
    static TextureInfo* Clone(const TextureInfo* other);
    static void Free(TextureInfo* info);
};
static_assert(sizeof(TextureInfo) == 220);
static_assert(offsetof(TextureInfo, FrameDelays) == 108 && offsetof(TextureInfo, FrameMap) == 172);
static_assert(offsetof(TextureInfo, GroupOffset) == 204 && offsetof(TextureInfo, Columns) == 212);
static_assert(offsetof(TextureInfo, TotalTime) == 216 && offsetof(TextureInfo, PartCount) == 218);

} // namespace qz::core
