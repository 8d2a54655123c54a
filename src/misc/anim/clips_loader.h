#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "misc/color.h"
#include "misc/dump_bytes.h"
#include "misc/poly.h"
#include "misc/rect.h"
#include "misc/string.h"
#include "misc/vector.h"

namespace qz::core {
class CGamePack;
}

namespace qz::misc::anim {

// The clip store: every clip description in one memory image, read whole from
// properties/clips.bindump or built from the XML descriptions. Clip objects point straight into
// it, so the records below are the file format: sizes and offsets never change.
class CClipsLoader {
public:
    static constexpr uint32_t kMagic = 0x01504C43; // "CLP", version 1 in the top byte
    static constexpr int kVersion = 1;
    static constexpr const char* kDumpPath = "properties/clips.bindump";
    static constexpr const char* kXmlPath = "properties/clips.xml";
    // One clip record is built in a scratch area of this size.
    static constexpr size_t kScratchSize = 131072;
    static constexpr size_t kMaxAttributeLength = 1023;
    // A clip view that reaches its own clip again would load without end: nesting stops here.
    static constexpr int kMaxClipDepth = 16;

    enum ObjectTypes { TypePath = 1, TypeImage = 2, TypeParticle = 3, TypeClipView = 4, TypeText = 5 };

    struct PathPoint {
        Vector<float> p1; // outgoing control
        Vector<float> p2; // incoming control
        Vector<float> a;  // anchor
    };

    struct ClipObjectBase {
        struct KeyPoint {
            int32_t t;
            Vector<float> p;
            float k;
            Poly<4> py;
            float a;
            graphics::Color c;
            uint32_t fl;
            uint32_t cf;
            bool itpl;
            uint8_t reserved[3];
        };
        struct SoundPoint {
            int32_t key;
            StringA88 id;
        };
        struct PathPart {
            bool closed;
            uint8_t count;
            uint8_t reserved[2];
            const PathPoint* Points() const { return reinterpret_cast<const PathPoint*>(this + 1); }
        };
        struct ImagePart {
            StringA88 imageId;
        };
        struct ParticlePart {
            StringA88 particleId;
            int32_t advTime;
            bool fixEmit;
            bool scale;
            uint8_t reserved[2];
        };
        struct ClipViewPart {
            StringA88 clipId;
        };
        struct TextPart {
            StringA88 font;
            uint32_t flags;
            Rect<float> bounds;
            StringA88 background;
            graphics::Color backgroundColor;
            float insets[4]; // left, top, right, bottom
            StringA56 text;
        };

        uint32_t size;
        uint32_t type;
        StringA88 id;
        Vector<float> p;
        Poly<4> py;
        float a;
        graphics::Color c;
        uint32_t flip;
        uint32_t uflags;
        uint32_t at;
        uint32_t ad;
        StringA88 path;
        bool snap;
        bool add_b;
        bool vis;
        uint8_t keyPointCount;
        uint8_t soundPointCount;
        uint8_t reserved[3];

        // Size of the type part (the path part grows with its points); 0 for an unknown type.
        static size_t TypePartSize(uint32_t type, unsigned pathPoints);
        size_t TypePartSize() const;
        const uint8_t* TypePart() const { return reinterpret_cast<const uint8_t*>(this) + sizeof(ClipObjectBase); }
        template <class T>
        const T* Part() const { return reinterpret_cast<const T*>(TypePart()); }
        const KeyPoint* KeyPoints() const { return reinterpret_cast<const KeyPoint*>(TypePart() + TypePartSize()); }
        const SoundPoint* SoundPoints() const
        {
            return reinterpret_cast<const SoundPoint*>(KeyPoints() + keyPointCount);
        }
        const ClipObjectBase* Next() const
        {
            return reinterpret_cast<const ClipObjectBase*>(reinterpret_cast<const uint8_t*>(this) + size);
        }
    };

    struct ClipRecord {
        uint32_t size;
        StringA88 id;
        Rect<float> rect;
        // Object records follow; the list ends with a record of size 0.
        const ClipObjectBase* FirstObject() const { return reinterpret_cast<const ClipObjectBase*>(this + 1); }
    };

    struct IndexEntry {
        StringA88 name;
        uint32_t offset;
    };

    struct Header {
        uint32_t magic;
        uint32_t count;
    };

    // Clip id -> one finished clip record.
    using ClipMap = std::map<std::string, std::vector<uint8_t>>;

    static CClipsLoader& Instance();

    CClipsLoader() = default;
    ~CClipsLoader();
    CClipsLoader(const CClipsLoader&) = delete;
    CClipsLoader& operator=(const CClipsLoader&) = delete;

    // The dump through the game pack when present, else the XML; always true.
    bool Load();
    bool Load(core::CGamePack& pack);
    // Writes an image built from the XML to properties/clips.bindump ("--create-dumps").
    bool SaveBindump() const;
    bool SaveBindumpAs(const std::string& path) const;
    const ClipRecord* FindClip(const StringA88& name) const;
    // Parses one XML description file (memory-mapped from disk) into the map. The XML builder
    // (clips_xml_builder.h) does the parsing and the image building for these three.
    static bool LoadClipFile(const std::u16string& path, ClipMap& map);
    // Parses description text; `source` names it in log lines.
    static void ParseClipXml(const char* data, size_t size, ClipMap& map, const char* source);

    // Takes the image built from a map (owned).
    void BuildImage(ClipMap& map);
    // Uses a dump image in place (not owned; it must outlive the store) after checking it whole.
    bool Attach(const void* data, size_t size);
    // Every offset, size, count and string of a dump lies inside it and agrees with its record.
    static bool IsValidImage(const void* data, size_t size);
    void Release();

    const uint8_t* Data() const { return m_Bytes.Data(); }
    size_t Size() const { return m_Bytes.Size(); }
    // True for an image built here from the XML (the one SaveBindump writes).
    bool IsOwned() const { return m_Built; }
    uint32_t GetClipCount() const
    {
        return m_Bytes.Empty() ? 0 : reinterpret_cast<const Header*>(m_Bytes.Data())->count;
    }
    const IndexEntry* Index() const { return reinterpret_cast<const IndexEntry*>(m_Bytes.Data() + sizeof(Header)); }

private:
    // A pack file held in place (handed back to its pack), an unaligned one copied, an attached
    // image, or one built here.
    CDumpBytes m_Bytes;
    bool m_Built = false;
};

using KeyPoint = CClipsLoader::ClipObjectBase::KeyPoint;
using SoundPoint = CClipsLoader::ClipObjectBase::SoundPoint;

static_assert(sizeof(StringA88) == 96 && sizeof(StringA56) == 64);
static_assert(sizeof(CClipsLoader::PathPoint) == 24);
static_assert(sizeof(KeyPoint) == 72);
static_assert(sizeof(SoundPoint) == 100);
static_assert(sizeof(CClipsLoader::ClipObjectBase) == 276);
static_assert(sizeof(CClipsLoader::ClipObjectBase::PathPart) == 4);
static_assert(sizeof(CClipsLoader::ClipObjectBase::ImagePart) == 96);
static_assert(sizeof(CClipsLoader::ClipObjectBase::ParticlePart) == 104);
static_assert(sizeof(CClipsLoader::ClipObjectBase::ClipViewPart) == 96);
static_assert(sizeof(CClipsLoader::ClipObjectBase::TextPart) == 300);
static_assert(sizeof(CClipsLoader::ClipRecord) == 116);
static_assert(sizeof(CClipsLoader::IndexEntry) == 100);
static_assert(sizeof(CClipsLoader::Header) == 8);
static_assert(offsetof(CClipsLoader::ClipObjectBase, path) == 172);
static_assert(offsetof(CClipsLoader::ClipObjectBase, snap) == 268);
static_assert(offsetof(KeyPoint, itpl) == 68);
static_assert(offsetof(CClipsLoader::ClipObjectBase::TextPart, text) == 236);

} // namespace qz::misc::anim
