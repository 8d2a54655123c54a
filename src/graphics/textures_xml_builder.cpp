/*
 * Builds a texture-description dump image from XML through streaming callbacks. OnElementStart
 * opens surfaces, groups, images and parts; OnAttribute fills whichever of them is current;
 * OnElementEnd closes them and finishes each image with CompleteImage. A Builder carries that
 * state between callbacks: the open surface, a stack of open groups, the image and part being
 * filled, and the finished images keyed by id. BuildTexturesDump then sorts the surfaces by path,
 * lays out the header, tables, index and records in one calloc block, and turns indices into byte
 * offsets. An image finds its surface by path only among surfaces declared earlier in the
 * document.
 */
#include "graphics/textures_xml_builder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "diag/log.h"
#include "graphics/pvr.h"
#include "graphics/textures_bindump.h"
#include "misc/imagelib/imagelib.h"
#include "misc/number_parse.h"
#include "misc/xml_reader.h"

namespace qz::core {

namespace {

constexpr const char* kChannel = "texman";

bool ByteLess(const char* a, const char* b)
{
    return std::strcmp(a, b) < 0; // strcmp compares as unsigned char
}

// An image while it is being read: its record, its parts as pixel rectangles until CompleteImage
// normalizes them, and how many frame_delay and frame_map entries were given.
struct BuildImage {
    TextureInfo info;
    std::vector<TexturePart> parts;
    int group = -1;   // index into the group list
    int surface = -1; // index into the surface list (document order)
    int delayCount = 0;
    int mapCount = 0;
    bool hasMap = false;
};

// Parse state shared by the callbacks through the context pointer. image is heap-allocated from
// its start tag to its end tag, and part points into image->parts.
struct Builder {
    std::vector<SurfaceInfo> surfaces;
    std::vector<TextureGroupInfo> groups;
    // Parent index of each group, -1 at the top level, parallel to groups.
    std::vector<int> groupParent;
    // Indices of the groups currently open, innermost last.
    std::vector<int> groupStack;
    // Keyed by id, so a later image with the same id replaces the earlier one, and iteration
    // yields ids in byte order for the index.
    std::map<std::string, BuildImage> images;
    int currentSurface = -1;
    BuildImage* image = nullptr;
    TexturePart* part = nullptr;
    bool partsDropped = false;
    const char* xmlPath = "";
};

bool Is(const misc::XmlSpan& s, const char* text) { return s.View() == text; }

template <int N>
void AssignText(String<char, N>& dst, const misc::XmlSpan& value, const char* what)
{
    // N - 1 characters leave room for the terminator; with N = 88, a 100-character value keeps 87.
    // The warning quotes at most 200 characters.
    if (value.size > size_t(N - 1))
        diag::CLog::Instance().Write(kChannel, diag::LogWarning, "%s \"%.*s\" is cut to %d characters", what,
                                     int(std::min<size_t>(value.size, 200)), value.data, N - 1);
    dst.Assign(value.data, std::min(value.size, size_t(N - 1)));
    // The hash is stored so the string passes StringIsSound when the dump is read back.
    dst.UpdateHash();
}

template <int N>
void InitString(String<char, N>& s)
{
    s = String<char, N>();
    s.UpdateHash();
}

// The fields that take these numbers are narrower still and wrap them further.
int32_t ToInt(const misc::XmlSpan& v)
{
    // Copied to get a terminated string for the parser.
    std::string text(v.View());
    return misc::ParseIntWrapping(text.c_str());
}

// Comma- or blank-separated integers; at most max entries are kept.
std::vector<int32_t> ToList(const misc::XmlSpan& v, size_t max, bool& cut)
{
    std::vector<int32_t> out;
    std::string text(v.View());
    const char* p = text.c_str();
    cut = false;
    // Separators are skipped, then one number is read. For example, "10, 20 x 30" gives 10, 20,
    // 30, and the x is skipped one character at a time. Numbers past max set cut but are still
    // consumed.
    while (*p) {
        while (*p == ',' || *p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
            ++p;
        if (!*p)
            break;
        const char* end = nullptr;
        const int32_t value = misc::ParseIntWrapping(p, &end);
        if (end == p) { // not a number: skip the character
            ++p;
            continue;
        }
        p = end;
        if (out.size() < max)
            out.push_back(value);
        else
            cut = true;
    }
    return out;
}

// Takes value as a case-insensitive prefix of each name in turn and returns that name's position
// plus one. "Loop" gives 2, "back" matches "backward loop" for 4, and an empty value matches
// "once" for 1. Anything else gives AnimNone.
uint32_t AnimTypeOf(std::string_view value)
{
    static const char* const names[] = {"once", "loop", "pingpong", "backward loop", "backward pingpong"};
    for (int i = 0; i < 5; ++i) {
        const std::string_view name = names[i];
        if (value.size() > name.size())
            continue;
        bool same = true;
        for (size_t k = 0; k < value.size() && same; ++k) {
            char c = value[k];
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
            same = c == name[k];
        }
        if (same)
            return uint32_t(i + 1);
    }
    return TextureInfo::AnimNone;
}

// A path containing ".pvr" anywhere is read through the PVR header, which also gives the format;
// any other file gets format 1 and only its size.
bool ReadFileSize(const char* path, uint32_t& w, uint32_t& h, uint8_t& format)
{
    const std::string_view p(path);
    if (p.find(".pvr") != std::string_view::npos)
        return graphics::GetPvrInfo(path, &w, &h, &format);
    format = 1;
    return misc::imagelib::GetImageSize(path, w, h);
}

// A surface counts only as a direct child of surfaces at depth 2. Groups nest at any depth, with
// the innermost open group as the parent. A part counts only as a direct child of an open image.
void OnElementStart(void* context, misc::XmlStackEntry* stack, int depth)
{
    auto& b = *static_cast<Builder*>(context);
    const misc::XmlSpan& name = stack[depth].name;
    if (Is(name, "surface") && depth == 2 && Is(stack[1].name, "surfaces")) {
        SurfaceInfo s;
        // Zeroed because the records are later copied byte for byte into the image.
        std::memset(static_cast<void*>(&s), 0, sizeof(s));
        InitString(s.Path);
        b.surfaces.push_back(s);
        b.currentSurface = int(b.surfaces.size()) - 1;
    } else if (Is(name, "group")) {
        TextureGroupInfo g;
        std::memset(static_cast<void*>(&g), 0, sizeof(g));
        InitString(g.Id);
        b.groups.push_back(g);
        b.groupParent.push_back(b.groupStack.empty() ? -1 : b.groupStack.back());
        b.groupStack.push_back(int(b.groups.size()) - 1);
        stack[depth].user[0] = &b; // marks the element as a group for its end
    } else if (Is(name, "image")) {
        b.image = new BuildImage();
        std::memset(static_cast<void*>(&b.image->info), 0, sizeof(TextureInfo));
        InitString(b.image->info.Id);
        b.image->group = b.groupStack.empty() ? -1 : b.groupStack.back();
        // Flags inherited from the group at this point are set again from the group when the dump
        // is written, after all group attributes have been read.
        b.image->info.Flags = b.image->group >= 0 ? b.groups[size_t(b.image->group)].Flags : 0;
        // Both lists start empty, terminator first.
        b.image->info.FrameDelays[0] = -1;
        b.image->info.FrameMap[0] = 0xFF;
        b.part = nullptr;
    } else if (Is(name, "part") && b.image && depth > 0 && Is(stack[depth - 1].name, "image")) {
        // Past kMaxParts the part is dropped and b.part stays null; the loss is logged once after
        // parsing.
        if (b.image->parts.size() >= size_t(CTexturesBindump::kMaxParts)) {
            b.partsDropped = true;
            b.part = nullptr;
            stack[depth].user[0] = &b; // a dropped part still swallows its attributes
        } else {
            b.image->parts.push_back({0, 0, 0, 0});
            // Points into the vector; it is cleared at the part's end tag, before another push
            // could move the elements.
            b.part = &b.image->parts.back();
        }
    }
}

// An attribute goes to the first match in this order: an open surface (any attribute while a
// surface is open), then a part element, then the open image, then the innermost group.
void OnAttribute(void* context, misc::XmlStackEntry* stack, int depth, const misc::XmlSpan& name,
                 const misc::XmlSpan& value, bool)
{
    auto& b = *static_cast<Builder*>(context);
    const misc::XmlSpan& element = stack[depth].name;
    if (b.currentSurface >= 0) {
        SurfaceInfo& s = b.surfaces[size_t(b.currentSurface)];
        if (Is(name, "path")) {
            AssignText(s.Path, value, "surface path");
            // Non-PVR surfaces get format 1; a PVR path takes the format from its header when the
            // header can be read.
            s.Format = 1;
            if (s.Path.View().find(".pvr") != std::string_view::npos) {
                uint8_t format = 0;
                if (graphics::GetPvrInfo(s.Path.c_str(), nullptr, nullptr, &format))
                    s.Format = format;
            }
        } else if (Is(name, "width")) {
            s.Width = uint16_t(ToInt(value));
        } else if (Is(name, "height")) {
            s.Height = uint16_t(ToInt(value));
        }
        return;
    }
    if (Is(element, "part")) {
        if (b.part) {
            // Wrapped to 16 bits and kept in pixels; Right and Bottom hold width and height here
            // until CompleteImage turns them into edges.
            const float v = float(int16_t(ToInt(value)));
            if (Is(name, "rect_x")) b.part->Left = v;
            else if (Is(name, "rect_y")) b.part->Top = v;
            else if (Is(name, "rect_w")) b.part->Right = v;
            else if (Is(name, "rect_h")) b.part->Bottom = v;
        }
        return;
    }
    if (b.image) {
        TextureInfo& info = b.image->info;
        if (Is(name, "id")) {
            AssignText(info.Id, value, "image id");
        } else if (Is(name, "anim_type")) {
            info.AnimType = AnimTypeOf(value.View());
        } else if (Is(name, "cols")) {
            // Narrowed to 8 bits, so 300 columns becomes 44.
            info.Columns = uint8_t(ToInt(value));
        } else if (Is(name, "rows")) {
            info.Rows = uint8_t(ToInt(value));
        } else if (Is(name, "frame_delay") || Is(name, "frame_map")) {
            const bool delays = Is(name, "frame_delay");
            bool cut = false;
            // At most kMaxFrames entries are kept, and a terminator follows the list only when it
            // is shorter than that.
            const auto list = ToList(value, kMaxFrames, cut);
            if (cut)
                diag::CLog::Instance().Write(kChannel, diag::LogWarning,
                                             "image \"%s\": only %d entries of \"%s\" are kept", info.Id.c_str(),
                                             kMaxFrames, delays ? "frame_delay" : "frame_map");
            for (size_t i = 0; i < list.size(); ++i) {
                if (delays)
                    info.FrameDelays[i] = int16_t(list[i]);
                else
                    info.FrameMap[i] = uint8_t(list[i]);
            }
            if (list.size() < size_t(kMaxFrames)) {
                if (delays)
                    info.FrameDelays[list.size()] = -1;
                else
                    info.FrameMap[list.size()] = 0xFF;
            }
            if (delays) {
                b.image->delayCount = int(list.size());
            } else {
                b.image->mapCount = int(list.size());
                b.image->hasMap = true;
            }
        } else if (Is(name, "path")) {
            const std::string path(value.View());
            // Cleared first, so a repeated path attribute that matches nothing leaves the image
            // without a surface.
            b.image->surface = -1;
            for (size_t i = 0; i < b.surfaces.size(); ++i)
                if (b.surfaces[i].Path == path.c_str()) {
                    b.image->surface = int(i);
                    break;
                }
        }
        return;
    }
    if (Is(element, "group") && !b.groupStack.empty()) {
        TextureGroupInfo& g = b.groups[size_t(b.groupStack.back())];
        // Flags only record whether load_on_demand appears anywhere in the value.
        if (Is(name, "id"))
            AssignText(g.Id, value, "group id");
        else if (Is(name, "flags"))
            g.Flags = value.View().find("load_on_demand") != std::string_view::npos ? 1 : 0;
    }
}

// Turns pixel data into the stored record. If the first part has nonzero width and height, the
// parts are explicit: the first part gives the frame size, and all parts are divided by the
// surface size declared in the XML. Otherwise the image file is read for size and format, the
// surface record itself is updated, and the frame size is the surface split into cols by rows.
void CompleteImage(Builder& b, BuildImage& img)
{
    TextureInfo& info = img.info;
    auto& log = diag::CLog::Instance();
    SurfaceInfo& surface = b.surfaces[size_t(img.surface)];
    const bool explicitParts = !img.parts.empty() && img.parts[0].Right != 0 && img.parts[0].Bottom != 0;
    uint32_t W = surface.Width, H = surface.Height;
    if (explicitParts) {
        info.FrameWidth = uint16_t(img.parts[0].Right);
        info.FrameHeight = uint16_t(img.parts[0].Bottom);
        const float fw = W ? float(W) : 0.f, fh = H ? float(H) : 0.f;
        for (TexturePart& p : img.parts) {
            const float x = p.Left, y = p.Top, w = p.Right, h = p.Bottom;
            // A part at x 64, y 0, with size 32 by 32, on a 256 by 128 surface becomes 0.25, 0,
            // 0.375, 0.25; a surface of zero size gives an empty part.
            p = fw > 0 && fh > 0 ? TexturePart{x / fw, y / fh, (x + w) / fw, (y + h) / fh} : TexturePart{0, 0, 0, 0};
        }
    } else {
        img.parts.clear();
        uint32_t w = 0, h = 0;
        uint8_t format = 1;
        // A failed read is logged and leaves the surface at size 0, which yields no grid parts
        // below.
        if (!ReadFileSize(surface.Path.c_str(), w, h, format)) {
            log.Write(kChannel, diag::LogError, "Cannot load surface dimensions: \"%s\"", surface.Path.c_str());
            w = h = 0;
        }
        surface.Width = uint16_t(w);
        surface.Height = uint16_t(h);
        surface.Format = format;
        surface.Flags = surface.Path.View().find("!nearest") != std::string_view::npos ? 0x10 : 0;
        W = surface.Width;
        H = surface.Height;
        // Zero cols or rows are raised to 1 so the divisions below stay defined.
        if (info.Columns == 0 || info.Rows == 0) {
            log.Write(kChannel, diag::LogError, "image \"%s\": \"cols\" and \"rows\" must be at least 1",
                      info.Id.c_str());
            info.Columns = std::max<uint8_t>(info.Columns, 1);
            info.Rows = std::max<uint8_t>(info.Rows, 1);
        }
        // A 256 by 128 surface with 4 cols and 2 rows gives 64 by 64 frames.
        info.FrameWidth = uint16_t(W / info.Columns);
        info.FrameHeight = uint16_t(H / info.Rows);
    }

    // Animation needs more than one cell and an anim_type other than AnimNone; otherwise one still
    // frame is written.
    const bool animated = info.Columns * info.Rows > 1 && info.AnimType != TextureInfo::AnimNone;
    if (animated) {
        int frames = info.Columns * info.Rows;
        if (frames > kMaxFrames) {
            log.Write(kChannel, diag::LogError, "image \"%s\": %d frames, only %d are kept", info.Id.c_str(), frames,
                      kMaxFrames);
            // Cells beyond kMaxFrames are dropped.
            frames = kMaxFrames;
        }
        if (!explicitParts) {
            const float cw = float(W / info.Columns), ch = float(H / info.Rows);
            // Cells go row by row, so with 4 cols frame 5 is col 1, row 1. Cell sizes are whole
            // pixels, so leftover pixels at the right or bottom are not covered.
            for (int f = 0; f < frames && W && H; ++f) {
                const int col = f % info.Columns, row = f / info.Columns;
                img.parts.push_back({col * cw / float(W), row * ch / float(H), (col + 1) * cw / float(W),
                                     (row + 1) * ch / float(H)});
            }
        }
        // Missing delays repeat the last given one up to frames, or are 0 when none was given, and
        // slots past frames are zeroed. Delays 100,50 for 4 frames become 100,50,50,50,-1.
        const int given = img.delayCount;
        const int16_t last = given > 0 ? info.FrameDelays[given - 1] : 0;
        for (int f = given; f < kMaxFrames; ++f)
            info.FrameDelays[f] = f < frames ? last : 0;
        if (frames < kMaxFrames)
            info.FrameDelays[frames] = -1;
        info.FrameCount = uint8_t(frames);

        if (img.hasMap) {
            // Entries naming no frame would read beyond the delays and parts: drop them.
            int kept = 0;
            // Compacted in place, keeping the original order.
            for (int i = 0; i < img.mapCount; ++i)
                if (info.FrameMap[i] < frames)
                    info.FrameMap[kept++] = info.FrameMap[i];
            if (kept != img.mapCount)
                log.Write(kChannel, diag::LogError, "image \"%s\": frame_map entries beyond %d frames are dropped",
                          info.Id.c_str(), frames);
            img.mapCount = kept;
        }
        // With no usable map, one is derived from anim_type. For 4 frames: once and loop give 0 1
        // 2 3, backward loop gives 3 2 1 0, ping-pong gives 0 1 2 3 3 2, and backward ping-pong
        // gives 3 2 1 0 1 2. Two or fewer frames always play forward.
        if (!img.hasMap || img.mapCount == 0) {
            int n = 0;
            const uint32_t type = info.AnimType;
            if (frames <= 2 || type == TextureInfo::AnimOnce || type == TextureInfo::AnimLoop) {
                for (int f = 0; f < frames; ++f) info.FrameMap[n++] = uint8_t(f);
            } else if (type == TextureInfo::AnimBackwardLoop) {
                for (int f = frames - 1; f >= 0; --f) info.FrameMap[n++] = uint8_t(f);
            } else if (type == TextureInfo::AnimPingPong) {
                for (int f = 0; f < frames && n < kMaxFrames; ++f) info.FrameMap[n++] = uint8_t(f);
                for (int f = frames - 1; f >= 2 && n < kMaxFrames; --f) info.FrameMap[n++] = uint8_t(f);
            } else {
                for (int f = frames - 1; f >= 0 && n < kMaxFrames; --f) info.FrameMap[n++] = uint8_t(f);
                for (int f = 1; f <= frames - 2 && n < kMaxFrames; ++f) info.FrameMap[n++] = uint8_t(f);
            }
            img.mapCount = n;
        }
        // A full-length map has no terminator; MapLength gives its length either way.
        if (img.mapCount < kMaxFrames)
            info.FrameMap[img.mapCount] = 0xFF;
        info.MapLength = uint8_t(img.mapCount);
    } else {
        // A still image is one frame with delay 0; explicit parts are kept as given.
        info.FrameCount = 1;
        info.FrameDelays[0] = 0;
        info.FrameDelays[1] = -1;
        info.MapLength = 1;
        info.FrameMap[0] = 0;
        info.FrameMap[1] = 0xFF;
        if (!explicitParts)
            img.parts.assign(1, TexturePart{0, 0, 1, 1});
    }
    // Sums the delay of each map entry in play order, wrapping at 16 bits; delays 100,50 with map
    // 0 1 0 give 250.
    int16_t total = 0;
    for (int i = 0; i < info.MapLength; ++i)
        total = int16_t(total + info.FrameDelays[info.FrameMap[i]]);
    info.TotalTime = total;
    info.PartCount = uint16_t(img.parts.size());
}

// A group end pops the stack only for elements marked at their start. An image is stored only if
// it names a declared surface, and the heap BuildImage is freed either way.
void OnElementEnd(void* context, misc::XmlStackEntry* stack, int depth)
{
    auto& b = *static_cast<Builder*>(context);
    const misc::XmlSpan& name = stack[depth].name;
    if (Is(name, "surface") && depth == 2 && Is(stack[1].name, "surfaces")) {
        b.currentSurface = -1;
    } else if (Is(name, "group") && stack[depth].user[0] == &b) {
        if (!b.groupStack.empty())
            b.groupStack.pop_back();
    } else if (Is(name, "part")) {
        b.part = nullptr;
    } else if (Is(name, "image") && b.image) {
        BuildImage* img = b.image;
        b.image = nullptr;
        if (img->surface < 0) {
            diag::CLog::Instance().Write(kChannel, diag::LogError, "image \"%s\" names no declared surface",
                                         img->info.Id.c_str());
        } else {
            CompleteImage(b, *img);
            // Stored under the id as truncated by AssignText.
            b.images[std::string(img->info.Id.c_str())] = std::move(*img);
        }
        delete img;
    }
}

} // namespace

// Returns empty bytes if the layout would exceed kScratchSize or the allocation fails. calloc
// zeroes the block, so any byte not written below is 0.
misc::CDumpBytes BuildTexturesDump(const char* xml, size_t xmlSize, const char* source)
{
    Builder b;
    b.xmlPath = source;
    misc::ParseXml(xml, xmlSize, &b, OnElementStart, OnAttribute, nullptr, OnElementEnd, nullptr, source);
    // Frees an image still open when parsing stopped, such as one left unclosed at the end of the
    // document.
    delete b.image;
    b.image = nullptr;
    if (b.partsDropped)
        diag::CLog::Instance().Write(kChannel, diag::LogError, "\"%s\": parts beyond %d per image are dropped", source,
                                     CTexturesBindump::kMaxParts);

    // Surfaces sorted by path; images keep naming theirs through the remapped index.
    std::vector<int> order(b.surfaces.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    // The stable sort keeps document order among equal paths.
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        return ByteLess(b.surfaces[size_t(x)].Path.c_str(), b.surfaces[size_t(y)].Path.c_str());
    });
    std::vector<uint32_t> surfaceOffset(b.surfaces.size());
    // Maps each surface's document index to the offset of its sorted slot; surfaces b.png, a.png
    // get offsets 16 + sizeof(SurfaceInfo) and 16.
    for (size_t pos = 0; pos < order.size(); ++pos)
        surfaceOffset[size_t(order[pos])] = uint32_t(16 + pos * sizeof(SurfaceInfo));

    const uint64_t surfacesEnd = 16 + uint64_t(sizeof(SurfaceInfo)) * b.surfaces.size();
    const uint64_t groupsEnd = surfacesEnd + uint64_t(sizeof(TextureGroupInfo)) * b.groups.size();
    const uint64_t indexEnd = groupsEnd + uint64_t(sizeof(TextureIndexEntry)) * b.images.size();
    uint64_t total = indexEnd;
    for (const auto& [id, img] : b.images)
        total += sizeof(TextureInfo) + sizeof(TexturePart) * img.parts.size();
    if (total > CTexturesBindump::kScratchSize) {
        diag::CLog::Instance().Write(kChannel, diag::LogError,
                                     "\"%s\": the texture descriptions need %llu bytes, more than %u", source,
                                     static_cast<unsigned long long>(total), unsigned(CTexturesBindump::kScratchSize));
        return misc::CDumpBytes();
    }
    // Group -1 becomes offset 0, the no-group value that Validate accepts.
    auto groupOffset = [&](int g) { return g < 0 ? 0u : uint32_t(surfacesEnd + size_t(g) * sizeof(TextureGroupInfo)); };

    auto* out = static_cast<uint8_t*>(std::calloc(1, size_t(total)));
    if (!out)
        return misc::CDumpBytes();
    TexturesBindumpHeader header;
    std::memcpy(header.Magic, kTexturesBindumpMagic, 4);
    header.SurfaceCount = uint32_t(b.surfaces.size());
    header.GroupCount = uint32_t(b.groups.size());
    header.ImageCount = uint32_t(b.images.size());
    std::memcpy(out, &header, sizeof(header));
    for (size_t i = 0; i < b.surfaces.size(); ++i)
        std::memcpy(out + surfaceOffset[i], &b.surfaces[i], sizeof(SurfaceInfo));
    for (size_t g = 0; g < b.groups.size(); ++g) {
        // Parent indices become offsets here, now that every group's position is known.
        b.groups[g].ParentOffset = groupOffset(b.groupParent[g]);
        std::memcpy(out + groupOffset(int(g)), &b.groups[g], sizeof(TextureGroupInfo));
    }
    // std::map orders ids by byte value, which is the index order.
    uint64_t at = indexEnd;
    size_t n = 0;
    // Records are laid back to back after the index, each info followed by its parts, and index
    // entry n points to the nth record.
    for (auto& [id, img] : b.images) {
        img.info.GroupOffset = groupOffset(img.group);
        // Flags are taken again from the group, whose attributes are now complete.
        img.info.Flags = img.group >= 0 ? b.groups[size_t(img.group)].Flags : 0;
        img.info.SurfaceOffset = surfaceOffset[size_t(img.surface)];
        std::memcpy(out + at, &img.info, sizeof(TextureInfo));
        if (!img.parts.empty())
            std::memcpy(out + at + sizeof(TextureInfo), img.parts.data(), img.parts.size() * sizeof(TexturePart));
        TextureIndexEntry e;
        std::memset(static_cast<void*>(&e), 0, sizeof(e));
        // The id is copied raw, hash included, into the index entry.
        std::memcpy(static_cast<void*>(&e.Id), &img.info.Id, sizeof(StringA88));
        e.InfoOffset = uint32_t(at);
        e.GroupOffset = img.info.GroupOffset;
        std::memcpy(out + groupsEnd + n * sizeof(TextureIndexEntry), &e, sizeof(e));
        at += sizeof(TextureInfo) + img.parts.size() * sizeof(TexturePart);
        ++n;
    }
    return misc::CDumpBytes::Adopt(out, size_t(total));
}

} // namespace qz::core
