/*
 * Parses clip descriptions from XML into finished clip records and packs those records into a dump
 * image. The XML reader drives OnElementStart, OnAttribute and OnElementEnd, and a ParseContext
 * builds one clip at a time in a 131072-byte scratch buffer. The ClipRecord sits at offset 0, and
 * each object is appended at the clip's current size. The object grows with its path points, key
 * points and sound points, and its end tag adds its size to the clip's. At the clip's end tag a
 * zero terminator is written and the bytes are copied into the map under the clip id, unless the
 * clip was rejected. BuildClipsImage then lays the map out as header, index and records, and sorts
 * the index by name.
 */
#include "misc/anim/clips_xml_builder.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "diag/log.h"
#include "diag/message.h"
#include "misc/number_parse.h"
#include "misc/string_conversion.h"
#include "misc/xml_reader.h"
#include "platforms/os/mapped_file.h"

namespace qz::misc::anim {

namespace {

using ObjectBase = CClipsLoader::ClipObjectBase;
using Header = CClipsLoader::Header;
using IndexEntry = CClipsLoader::IndexEntry;
constexpr const char* kChannel = "anim";

// ----- attribute values ---------------------------------------------------------------------------

// Decimal text in the C locale whatever the process locale is.
float ParseFloat(const char*& text)
{
    // The leading plus is skipped by hand because std::from_chars does not accept one.
    const char* start = text + (*text == '+' ? 1 : 0);
    const char* end = start + std::strlen(start);
    float value = 0.0f;
    const auto result = std::from_chars(start, end, value);
    // Text with no number at the start, such as "abc 5", has its word skipped and returns 0, so
    // the next call reads 5.
    if (result.ptr == start) {
        // Skip a word that is no number so the next number is still read.
        while (*text && *text != ' ' && *text != '\t' && *text != '\n' && *text != '\r') ++text;
        return 0.0f;
    }
    text = result.ptr;
    // Out-of-range text such as 1e99 still moves past its digits but yields 0.
    return result.ec == std::errc() ? value : 0.0f;
}

void ParseFloats(const char* text, float* out, int count)
{
    for (int i = 0; i < count; ++i) {
        while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r') ++text;
        // Numbers missing at the end read 0. "3 4" parsed for 8 floats gives 3, 4 and six zeros.
        out[i] = *text ? ParseFloat(text) : 0.0f;
    }
}

Vector<float> ParseVector(const char* text)
{
    float v[2];
    ParseFloats(text, v, 2);
    return {v[0], v[1]};
}

// The eight numbers are read as four x,y pairs in corner order. "0 0 10 0 10 5 0 5" gives corners
// (0,0), (10,0), (10,5) and (0,5).
Poly<4> ParsePoly(const char* text)
{
    float v[8];
    ParseFloats(text, v, 8);
    Poly<4> p;
    for (int i = 0; i < 4; ++i) p.Points[i] = Vector<float>(v[2 * i], v[2 * i + 1]);
    return p;
}

// Integers and packed colours are signed 32-bit decimals; out-of-range values clamp (so a colour
// written as 4294967295 reads 0x7FFFFFFF).
graphics::Color ParseColor(const char* text)
{
    return graphics::Color(uint32_t(ParseIntClamped(text)));
}

bool ParseBool(const char* text)
{
    // Only the exact lowercase text true is true; "1" and "True" both read false.
    return std::strcmp(text, "true") == 0;
}

template <int N>
void SetId(String<char, N>& s, const char* text)
{
    s.Assign(text);
    // The hash is computed here because ValidString refuses a non-empty string without one, and a
    // built image may later be saved and read back as a dump.
    if (!s.Empty()) s.UpdateHash();
}

// ----- the scratch record -------------------------------------------------------------------------

enum class Child { None, PathPoint, KeyPoint, SoundPoint };

struct ParseContext {
    const char* source = "";
    CClipsLoader::ClipMap* map = nullptr;
    // One clip record is assembled here, and Fits keeps every record within this buffer's size.
    std::vector<uint8_t> buffer = std::vector<uint8_t>(CClipsLoader::kScratchSize);
    bool clipOpen = false;
    bool rejected = false; // the open clip is dropped at its end
    int clipsStarted = 0;
    // This is the XML depth of the open clip's element; attributes and end tags are matched
    // against it.
    int clipDepth = -1;
    size_t objectOffset = 0; // 0: no object open
    int objectDepth = -1;
    // 0 path points, 1 key points, 2 sound points: children must come in this order.
    int phase = 0;
    Child child = Child::None;
    int childDepth = -1;
    void* childPtr = nullptr;

    CClipsLoader::ClipRecord* Clip() { return reinterpret_cast<CClipsLoader::ClipRecord*>(buffer.data()); }
    // Offset 0 always holds the ClipRecord, so it can never be an object's offset and serves as
    // "no object".
    ObjectBase* Object() { return objectOffset ? reinterpret_cast<ObjectBase*>(buffer.data() + objectOffset) : nullptr; }

    void Reject(const char* why)
    {
        // Only the first reason for a clip reaches the log through Reject; later failures in the
        // same clip stay silent because rejected is already set.
        if (!rejected)
            diag::CLog::Instance().Write(kChannel, diag::LogError, "Clip '%s' in '%s' skipped: %s", Clip()->id.c_str(),
                                         source, why);
        rejected = true;
        // Clearing the open object and child makes their later end tags fall through OnElementEnd
        // without adding any bytes.
        objectOffset = 0;
        child = Child::None;
        childPtr = nullptr;
    }
    // Room for `grow` more bytes in the current record, the clip's terminator included.
    bool Fits(size_t grow)
    {
        // Clip()->size leaves out the open object until its end tag, so that object's bytes are
        // added here.
        const size_t used = Clip()->size + (objectOffset ? Object()->size : 0);
        // The extra 4 bytes are the clip's terminator, reserved so the end tag can always write
        // it. With 130000 bytes used, growing by 2000 fails because 130000 + 2000 + 4 > 131072.
        if (used + grow + 4 <= buffer.size()) return true;
        Reject("the record is larger than 131072 bytes");
        return false;
    }
};

bool Is(const XmlSpan& name, std::string_view what)
{
    return name.View() == what;
}

int ObjectType(const XmlSpan& name)
{
    const std::string_view n = name.View();
    if (n == "image") return CClipsLoader::TypeImage;
    if (n == "text") return CClipsLoader::TypeText;
    if (n == "particle") return CClipsLoader::TypeParticle;
    if (n == "clip") return CClipsLoader::TypeClipView;
    if (n == "path") return CClipsLoader::TypePath;
    return 0;
}

void StartObject(ParseContext& ctx, int type, int depth)
{
    // A path starts with zero points, and its part grows with each p child.
    const size_t partSize = ObjectBase::TypePartSize(uint32_t(type), 0);
    if (!ctx.Fits(sizeof(ObjectBase) + partSize)) return;
    ctx.objectOffset = ctx.Clip()->size;
    ctx.objectDepth = depth;
    ctx.phase = 0;
    uint8_t* at = ctx.buffer.data() + ctx.objectOffset;
    // The base and type part are zeroed first, so reserved and padding bytes in the record hold
    // zero.
    std::memset(at, 0, sizeof(ObjectBase) + partSize);
    ObjectBase* o = new (at) ObjectBase{};
    new (&o->id) StringA88();
    new (&o->path) StringA88();
    // Objects start with the default Color, whereas key point colours start with all four channels
    // at zero.
    o->c = graphics::Color();
    o->type = uint32_t(type);
    uint8_t* part = at + sizeof(ObjectBase);
    switch (type) {
    case CClipsLoader::TypeImage: new (part) ObjectBase::ImagePart{}; break;
    case CClipsLoader::TypeClipView: new (part) ObjectBase::ClipViewPart{}; break;
    case CClipsLoader::TypeParticle: new (part) ObjectBase::ParticlePart{}; break;
    case CClipsLoader::TypeText: {
        auto* t = new (part) ObjectBase::TextPart{};
        t->backgroundColor = graphics::Color();
        break;
    }
    default: break;
    }
    // The object is not yet counted in the clip's size; OnElementEnd adds it when the object
    // closes.
    o->size = uint32_t(sizeof(ObjectBase) + partSize);
}

void StartChild(ParseContext& ctx, Child kind, int depth)
{
    ObjectBase* o = ctx.Object();
    // Children follow the phase order path, key, sound. A child of an earlier phase after a later
    // one rejects the clip, for example a p after a kp.
    const int phase = kind == Child::PathPoint ? 0 : kind == Child::KeyPoint ? 1 : 2;
    if (phase < ctx.phase) {
        ctx.Reject("path points, key points and sound points out of order");
        return;
    }
    ctx.phase = phase;
    uint8_t* base = ctx.buffer.data() + ctx.objectOffset;
    if (kind == Child::KeyPoint) {
        if (o->keyPointCount == 255) {
            diag::message::ShowA("ClipsLoader - clip can't have more than 255 keypoints, aborting");
            ctx.Reject("more than 255 key points");
            return;
        }
        if (!ctx.Fits(sizeof(KeyPoint))) return;
        // Key points sit after the type part, whose size already includes every path point. This
        // is why path points must all come first.
        auto* kp = reinterpret_cast<KeyPoint*>(base + sizeof(ObjectBase) + o->TypePartSize()) + o->keyPointCount;
        std::memset(static_cast<void*>(kp), 0, sizeof(KeyPoint));
        kp->c.Red = kp->c.Green = kp->c.Blue = kp->c.Alpha = 0;
        ++o->keyPointCount;
        o->size += sizeof(KeyPoint);
        ctx.childPtr = kp;
    } else if (kind == Child::SoundPoint) {
        if (o->soundPointCount == 255) {
            diag::message::ShowA("ClipsLoader - clip can't have more than 255 soundpoints, aborting");
            ctx.Reject("more than 255 sound points");
            return;
        }
        if (!ctx.Fits(sizeof(SoundPoint))) return;
        // SoundPoints is located from keyPointCount, which can no longer change because key points
        // cannot follow sound points.
        auto* sp = const_cast<SoundPoint*>(o->SoundPoints()) + o->soundPointCount;
        std::memset(static_cast<void*>(sp), 0, sizeof(SoundPoint));
        new (&sp->id) StringA88();
        ++o->soundPointCount;
        o->size += sizeof(SoundPoint);
        ctx.childPtr = sp;
    } else {
        auto* part = reinterpret_cast<ObjectBase::PathPart*>(base + sizeof(ObjectBase));
        if (part->count == 255) {
            diag::message::ShowA("ClipsLoader - path can't have more than 255 points, aborting");
            ctx.Reject("more than 255 path points");
            return;
        }
        if (!ctx.Fits(sizeof(CClipsLoader::PathPoint))) return;
        // Path points go right after the path part; the phase order guarantees that no key or
        // sound point lies there yet.
        auto* pp = const_cast<CClipsLoader::PathPoint*>(part->Points()) + part->count;
        *pp = CClipsLoader::PathPoint{};
        ++part->count;
        o->size += sizeof(CClipsLoader::PathPoint);
        ctx.childPtr = pp;
    }
    ctx.child = kind;
    // childDepth lets OnAttribute route attributes to this child and lets OnElementEnd recognise
    // the child's end tag.
    ctx.childDepth = depth;
}

void OnElementStart(void* context, XmlStackEntry* stack, int depth)
{
    auto& ctx = *static_cast<ParseContext*>(context);
    const XmlSpan& name = stack[depth].name;
    if (Is(name, "Clip")) {
        if (ctx.clipOpen) return; // a clip inside a clip is not a description
        // The new clip's header reuses the start of the scratch buffer; the previous clip has
        // already been copied into the map or dropped.
        std::memset(ctx.buffer.data(), 0, sizeof(CClipsLoader::ClipRecord));
        auto* clip = new (ctx.buffer.data()) CClipsLoader::ClipRecord{};
        new (&clip->id) StringA88();
        clip->size = sizeof(CClipsLoader::ClipRecord);
        ctx.clipOpen = true;
        // A rejection applies only to the clip that caused it.
        ctx.rejected = false;
        ++ctx.clipsStarted;
        ctx.clipDepth = depth;
        ctx.objectOffset = 0;
        ctx.child = Child::None;
        ctx.childPtr = nullptr;
        return;
    }
    // Elements outside a clip, or inside a rejected one, are ignored.
    if (!ctx.clipOpen || ctx.rejected) return;
    if (!ctx.objectOffset) {
        const int type = ObjectType(name);
        // Objects open only between other objects; a path only as a direct child of the clip.
        if (type && (type != CClipsLoader::TypePath || depth == ctx.clipDepth + 1)) StartObject(ctx, type, depth);
        return;
    }
    // Only direct children of the open object become points, one at a time; deeper elements and
    // elements nested in a point are ignored.
    if (ctx.child != Child::None || depth != ctx.objectDepth + 1) return;
    if (Is(name, "kp"))
        StartChild(ctx, Child::KeyPoint, depth);
    else if (Is(name, "sd"))
        StartChild(ctx, Child::SoundPoint, depth);
    else if (Is(name, "p") && ctx.Object()->type == CClipsLoader::TypePath)
        StartChild(ctx, Child::PathPoint, depth);
}

void ClipAttribute(CClipsLoader::ClipRecord& clip, std::string_view n, const char* v)
{
    // Any other clip attribute is ignored.
    if (n == "id") SetId(clip.id, v);
    else if (n == "x") ParseFloats(v, &clip.rect.x, 1);
    else if (n == "y") ParseFloats(v, &clip.rect.y, 1);
    else if (n == "w") ParseFloats(v, &clip.rect.width, 1);
    else if (n == "h") ParseFloats(v, &clip.rect.height, 1);
}

void KeyPointAttribute(KeyPoint& kp, std::string_view n, const char* v)
{
    // Unknown names are ignored, so a misspelt attribute keeps the zeroed default.
    if (n == "t") kp.t = ParseIntClamped(v);
    else if (n == "itpl") kp.itpl = ParseBool(v);
    else if (n == "p") kp.p = ParseVector(v);
    else if (n == "k") ParseFloats(v, &kp.k, 1);
    else if (n == "py") kp.py = ParsePoly(v);
    else if (n == "a") ParseFloats(v, &kp.a, 1);
    else if (n == "c") kp.c = ParseColor(v);
    else if (n == "fl") kp.fl = uint32_t(ParseIntClamped(v));
    else if (n == "cf") kp.cf = uint32_t(ParseIntClamped(v));
}

bool CommonAttribute(ObjectBase& o, std::string_view n, const char* v)
{
    if (n == "id") SetId(o.id, v);
    else if (n == "snap") o.snap = ParseBool(v);
    else if (n == "p") o.p = ParseVector(v);
    else if (n == "py") o.py = ParsePoly(v);
    else if (n == "a") ParseFloats(v, &o.a, 1);
    else if (n == "c") o.c = ParseColor(v);
    else if (n == "add_b") o.add_b = ParseBool(v);
    else if (n == "flip") o.flip = uint32_t(ParseIntClamped(v));
    else if (n == "uflags") o.uflags = uint32_t(ParseIntClamped(v));
    else if (n == "vis") o.vis = ParseBool(v);
    else if (n == "at") o.at = uint32_t(ParseIntClamped(v));
    else if (n == "ad") o.ad = uint32_t(ParseIntClamped(v));
    else if (n == "path") SetId(o.path, v);
    else return false;
    return true;
}

void TypeAttribute(ObjectBase& o, uint8_t* part, std::string_view n, const char* v)
{
    switch (o.type) {
    case CClipsLoader::TypeImage:
        if (n == "i_id") SetId(reinterpret_cast<ObjectBase::ImagePart*>(part)->imageId, v);
        break;
    case CClipsLoader::TypeClipView:
        if (n == "clip_id") SetId(reinterpret_cast<ObjectBase::ClipViewPart*>(part)->clipId, v);
        break;
    case CClipsLoader::TypeParticle: {
        auto* p = reinterpret_cast<ObjectBase::ParticlePart*>(part);
        if (n == "p_id") SetId(p->particleId, v);
        else if (n == "adv_time") p->advTime = ParseIntClamped(v);
        else if (n == "fix_emit") p->fixEmit = ParseBool(v);
        else if (n == "scale") p->scale = ParseBool(v);
        break;
    }
    case CClipsLoader::TypeText: {
        auto* t = reinterpret_cast<ObjectBase::TextPart*>(part);
        if (n == "ft") SetId(t->font, v);
        else if (n == "tx_fl") t->flags = uint32_t(ParseIntClamped(v));
        else if (n == "bnd") ParseFloats(v, &t->bounds.x, 4);
        else if (n == "bk") SetId(t->background, v);
        else if (n == "bk_c") t->backgroundColor = ParseColor(v);
        else if (n == "ins") ParseFloats(v, t->insets, 4);
        else if (n == "tx") SetId(t->text, v); // the ANSI code page is UTF-8 here
        break;
    }
    case CClipsLoader::TypePath:
        // Unlike the true/false flags, closed is read as an integer, so any nonzero number counts
        // as true.
        if (n == "closed") reinterpret_cast<ObjectBase::PathPart*>(part)->closed = ParseIntClamped(v) != 0;
        break;
    default: break;
    }
}

void OnAttribute(void* context, XmlStackEntry* stack, int depth, const XmlSpan& name, const XmlSpan& value, bool)
{
    auto& ctx = *static_cast<ParseContext*>(context);
    if (!ctx.clipOpen || ctx.rejected) return;
    // Attributes reach only the element being built: the clip's own tag, the open child, or the
    // open object while no child is open.
    const bool onClip = depth == ctx.clipDepth;
    const bool onChild = ctx.child != Child::None && depth == ctx.childDepth;
    const bool onObject = ctx.objectOffset && ctx.child == Child::None && depth == ctx.objectDepth;
    if (!onClip && !onChild && !onObject) return;
    // Longer values are skipped rather than cut, so a field gets either all of its text or keeps
    // its earlier value.
    if (value.size > CClipsLoader::kMaxAttributeLength) {
        diag::CLog::Instance().Write(kChannel, diag::LogError, "Clip attribute '%s' in '%s' is longer than %i bytes: ignored",
                                     std::string(name.View()).c_str(), ctx.source, int(CClipsLoader::kMaxAttributeLength));
        return;
    }
    char v[CClipsLoader::kMaxAttributeLength + 1];
    // The value is copied with a zero after it so the parse helpers can scan up to the terminator.
    if (value.size) std::memcpy(v, value.data, value.size);
    v[value.size] = 0;
    const std::string_view n = name.View();
    (void)stack;
    if (onClip) {
        ClipAttribute(*ctx.Clip(), n, v);
    } else if (onChild) {
        if (ctx.child == Child::KeyPoint) {
            KeyPointAttribute(*static_cast<KeyPoint*>(ctx.childPtr), n, v);
        } else if (ctx.child == Child::SoundPoint) {
            auto* sp = static_cast<SoundPoint*>(ctx.childPtr);
            if (n == "k") sp->key = ParseIntClamped(v);
            else if (n == "id") SetId(sp->id, v);
        } else {
            auto* pp = static_cast<CClipsLoader::PathPoint*>(ctx.childPtr);
            if (n == "p1") pp->p1 = ParseVector(v);
            else if (n == "p2") pp->p2 = ParseVector(v);
            else if (n == "a") pp->a = ParseVector(v);
        }
    } else {
        ObjectBase& o = *ctx.Object();
        if (!CommonAttribute(o, n, v))
            TypeAttribute(o, ctx.buffer.data() + ctx.objectOffset + sizeof(ObjectBase), n, v);
    }
}

void OnElementEnd(void* context, XmlStackEntry*, int depth)
{
    auto& ctx = *static_cast<ParseContext*>(context);
    if (!ctx.clipOpen) return;
    // A child's end tag only clears the child; its bytes were added to the object when it started.
    if (ctx.child != Child::None && depth == ctx.childDepth) {
        ctx.child = Child::None;
        ctx.childPtr = nullptr;
        return;
    }
    if (ctx.objectOffset && depth == ctx.objectDepth) {
        // The object now becomes part of the clip, and the next object starts right after it.
        if (!ctx.rejected) ctx.Clip()->size += ctx.Object()->size;
        ctx.objectOffset = 0;
        return;
    }
    // Any other end tag, such as one inside an ignored element, changes nothing.
    if (depth != ctx.clipDepth) return;
    ctx.clipOpen = false;
    if (ctx.rejected) return;
    CClipsLoader::ClipRecord* clip = ctx.Clip();
    // The zero size word ends the object list, as ValidClip requires; Fits has always left these 4
    // bytes free.
    std::memset(ctx.buffer.data() + clip->size, 0, 4);
    clip->size += 4;
    (*ctx.map)[std::string(clip->id.View())].assign(ctx.buffer.data(), ctx.buffer.data() + clip->size);
}

} // namespace

void ParseClipDescriptions(const char* data, size_t size, CClipsLoader::ClipMap& map, const char* source)
{
    auto ctx = std::make_unique<ParseContext>();
    ctx->source = source;
    ctx->map = &map;
    // The reader stops quietly where a file is cut or stops making sense: whatever it lost is
    // said here, with the file and, where one was open, the clip.
    if (!ParseXml(data, size, ctx.get(), &OnElementStart, &OnAttribute, nullptr, &OnElementEnd, nullptr, source))
        diag::CLog::Instance().Write(kChannel, diag::LogError, "Clip file '%s' is not XML: no clip read from it", source);
    else if (ctx->clipOpen)
        ctx->Reject("the file ends before the clip does");
    else if (ctx->clipsStarted == 0)
        diag::CLog::Instance().Write(kChannel, diag::LogError, "Clip file '%s' holds no clip", source);
}

bool ParseClipDescriptionFile(const std::u16string& path, CClipsLoader::ClipMap& map)
{
    const std::string name = WideToAnsi(path);
    os::MappedFile file;
    if (!os::MapFile(name, file)) {
        diag::CLog::Instance().Write(kChannel, diag::LogError, "Can't load clip: '%s'", name.c_str());
        return false;
    }
    // Every value is copied into the map's records, so unmapping right after parsing leaves
    // nothing pointing into the file.
    ParseClipDescriptions(static_cast<const char*>(file.data), file.size, map, name.c_str());
    os::UnmapFile(file);
    diag::CLog::Instance().Write(kChannel, diag::LogTrace, "Loaded clip: '%s'", name.c_str());
    return true;
}

CDumpBytes BuildClipsImage(CClipsLoader::ClipMap& map)
{
    // The size is exact: an 8-byte header, 100 bytes per index entry, and every record. Two clips
    // of 500 and 700 bytes give 8 + 200 + 1200 = 1408.
    size_t size = sizeof(Header) + sizeof(IndexEntry) * map.size();
    for (const auto& entry : map) size += entry.second.size();
    // calloc zeroes the image, so padding inside index entries holds zeros.
    auto* image = static_cast<uint8_t*>(std::calloc(1, size));
    if (!image) {
        diag::CLog::Instance().Write(kChannel, diag::LogError, "Out of memory for %u clips", unsigned(map.size()));
        return CDumpBytes();
    }
    auto* header = reinterpret_cast<Header*>(image);
    header->magic = CClipsLoader::kMagic;
    header->count = 0;
    auto* index = reinterpret_cast<IndexEntry*>(image + sizeof(Header));
    // Records start after the full index and follow in map order, that is, std::string order of
    // clip id.
    size_t offset = sizeof(Header) + sizeof(IndexEntry) * map.size();
    for (auto& entry : map) {
        IndexEntry& slot = index[header->count];
        new (&slot.name) StringA88(entry.first.c_str(), entry.first.size());
        // The name is hashed for the same reason as in SetId: a saved dump must pass ValidString.
        if (!slot.name.Empty()) slot.name.UpdateHash();
        slot.offset = uint32_t(offset);
        std::memcpy(image + offset, entry.second.data(), entry.second.size());
        offset += entry.second.size();
        ++header->count;
        // Each record's memory is freed as soon as it is copied into the image.
        std::vector<uint8_t>().swap(entry.second);
    }
    map.clear();
    // Sorting moves whole entries, so each name keeps its offset while the records stay in map
    // order.
    std::sort(index, index + header->count, [](const IndexEntry& a, const IndexEntry& b) {
        return StringA88::CompareElements(a.name.c_str(), b.name.c_str()) < 0;
    });
    // Adopt hands the calloc'd image over to CDumpBytes.
    return CDumpBytes::Adopt(image, size);
}

} // namespace qz::misc::anim
