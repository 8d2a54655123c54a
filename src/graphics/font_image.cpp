/*
 * Builds a font image from an XML properties file and reads such images in place. Parsing is
 * streamed through callbacks that share a Builder. The element-start callback tags each element as
 * Char, Font or other. The attribute callback fills either the current glyph or the header. The
 * tag-end callback commits each glyph into a map by code. BuildFontImage then lays out one block:
 * the header, then the glyph records sorted by code, then the kerning lists each glyph points to.
 * ValidateFontImage checks a block from elsewhere so the binary-search lookups can use it
 * directly.
 */
#include "graphics/font_image.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <strings.h>

#include "misc/number_parse.h"
#include "misc/sorted_find.h"
#include "misc/string_conversion.h"
#include "misc/xml_reader.h"

namespace qz::graphics {

namespace {

// Attribute values are read through a buffer of this size; longer ones are outside the format.
constexpr size_t kValueBuffer = 32768;

// Reads up to `count` numbers as a scanf list would ("%i" with base 0, "%hi" with base 10 and
// 16-bit wrap); the ones that are missing stay as they were.
template <class T>
void ReadNumbers(const char* text, int base, T* out, int count)
{
    const char* p = text;
    for (int i = 0; i < count; ++i) {
        const char* end = nullptr;
        const int32_t v = misc::ParseIntWrapping(p, &end, base);
        // Stops at the first position where no number parses; "1 2 3" with count 4 fills three
        // slots and leaves the fourth unchanged.
        if (end == p) return;
        out[i] = T(v);
        p = end;
    }
}

// Compares the name found in the file with a keyword over the length of the name found.
bool NameIs(const misc::XmlSpan& name, const char* keyword)
{
    // Case-insensitive, and a name shorter than the keyword matches its prefix, so the order of
    // tests matters: in OnAttribute, "P" is taken as Padding before PixHeight is tried.
    return name.size <= std::strlen(keyword) && ::strncasecmp(name.data, keyword, name.size) == 0;
}

struct Builder {
    FontImageHeader header{};
    // current is not cleared between Char elements, so an attribute that a Char omits keeps the
    // previous Char's value.
    FontChar current{};
    std::map<uint16_t, FontChar> glyphs;
    std::u16string kernPairs, kernData;
    bool tooLong = false;
};

// Stored in the stack entry's pointer-sized user slot, hence the intptr_t base.
enum ElementKind : intptr_t { OtherElement = 0, CharElement = 1, FontElement = 2 };

void OnElementStart(void*, misc::XmlStackEntry* stack, int depth)
{
    misc::XmlStackEntry& e = stack[depth];
    ElementKind kind = NameIs(e.name, "Char") ? CharElement : NameIs(e.name, "Font") ? FontElement : OtherElement;
    e.user[0] = reinterpret_cast<void*>(kind);
}

void OnAttribute(void* context, misc::XmlStackEntry* stack, int depth, const misc::XmlSpan& name,
                 const misc::XmlSpan& rawValue, bool)
{
    auto* b = static_cast<Builder*>(context);
    // The kind recorded by OnElementStart for the element that owns these attributes.
    const auto kind = ElementKind(reinterpret_cast<intptr_t>(stack[depth].user[0]));
    if (kind == OtherElement) return;
    // Parsing continues; BuildFontImage reports ValueTooLong once the parse is done.
    if (rawValue.size >= kValueBuffer) {
        b->tooLong = true;
        return;
    }
    // Copied to get a terminated string for the C-style number parsers.
    const std::string value(rawValue.View());
    const char* v = value.c_str();
    if (kind == CharElement) {
        FontChar& g = b->current;
        if (NameIs(name, "Rect")) {
            int16_t r[4] = {0, 0, 0, 0};
            ReadNumbers(v, 10, r, 4);
            g.X = r[0];
            g.Y = r[1];
            g.W = int16_t(r[2] - r[0]);
            g.H = int16_t(r[3] - r[1] + 1);
        } else if (NameIs(name, "Width")) {
            const double d = std::atof(v);
            // Truncated as a 32-bit integer would be; what does not fit reads as 0.
            g.Width = (std::isfinite(d) && std::fabs(d) < 2147483648.0) ? uint16_t(int32_t(d)) : 0;
        } else if (NameIs(name, "Code")) {
            // Only the first UTF-16 unit of the decoded value is kept; an empty value gives code
            // 0.
            const std::u16string code = misc::Utf8ToWide(value);
            g.Code = code.empty() ? 0 : uint16_t(code[0]);
        }
        return;
    }
    FontImageHeader& h = b->header;
    if (NameIs(name, "Padding")) {
        int p[4] = {0, 0, 0, 0};
        // Base 0 accepts prefixed forms, such as "0x10" for 16.
        ReadNumbers(v, 0, p, 4);
        h.PaddingLeft = p[0];
        h.PaddingTop = p[1];
        h.PaddingRight = p[2];
        h.PaddingBottom = p[3];
    } else if (NameIs(name, "Space")) {
        h.SpaceWidth = misc::ParseIntClamped(v);
    } else if (NameIs(name, "PixHeight")) {
        // Depends on attribute order: the padding is subtracted only if Padding came earlier.
        // PixHeight 40 with top 2 and bottom 3 stores 35; a later Baseline of 30 then stores 35 -
        // 30 = 5.
        h.PixHeight = int32_t(int64_t(misc::ParseIntClamped(v)) - h.PaddingTop - h.PaddingBottom);
    } else if (NameIs(name, "Baseline")) {
        h.Baseline = int32_t(int64_t(h.PixHeight) - misc::ParseIntClamped(v));
    } else if (NameIs(name, "SymbolGap")) {
        h.SymbolGap = misc::ParseIntClamped(v);
    } else if (NameIs(name, "LineGap")) {
        h.LineGap = misc::ParseIntClamped(v);
    } else if (NameIs(name, "KernPairs")) {
        b->kernPairs = misc::Utf8ToWide(value);
    } else if (NameIs(name, "KernData")) {
        b->kernData = misc::Utf8ToWide(value);
    }
}

void OnStartTagEnd(void* context, misc::XmlStackEntry* stack, int depth)
{
    auto* b = static_cast<Builder*>(context);
    // Committed when the start tag closes, so a later Char with the same code replaces an earlier
    // one.
    if (ElementKind(reinterpret_cast<intptr_t>(stack[depth].user[0])) == CharElement)
        b->glyphs[b->current.Code] = b->current;
}

} // namespace

FontBuildResult BuildFontImage(const char* xml, size_t size, int textureWidth, int textureHeight,
                               std::vector<uint8_t>& image, const char* source)
{
    Builder b;
    if (!misc::ParseXml(xml, size, &b, &OnElementStart, &OnAttribute, &OnStartTagEnd, nullptr, nullptr, source))
        return FontBuildResult::NotXml;
    if (b.tooLong) return FontBuildResult::ValueTooLong;

    // Kerning: values by current code, then by preceding code.
    std::map<uint16_t, std::map<uint16_t, int16_t>> kerning;
    size_t pairsRead = 0;
    if (!b.kernPairs.empty()) {
        std::vector<std::u16string> pairs, values;
        boost::split(pairs, b.kernPairs, boost::is_any_of(u" \t\r\n"), boost::token_compress_on);
        boost::split(values, b.kernData, boost::is_any_of(u" \t\r\n"), boost::token_compress_on);
        // Extra values are dropped, and pairs without a value get an empty string.
        values.resize(pairs.size());
        for (size_t i = 0; i < pairs.size(); ++i) {
            // Pairs shorter than two units are skipped and not counted; longer ones use only their
            // first two units.
            if (pairs[i].size() < 2) continue;
            ++pairsRead;
            const std::string number = misc::WideToAnsi(values[i]);
            // A pair "AV" lands in kerning['V']['A']: the second unit is the current glyph and the
            // first is the preceding one. A repeated pair overwrites the earlier one.
            kerning[pairs[i][1]][pairs[i][0]] = int16_t(misc::ParseIntClamped(number.c_str()));
        }
    }

    // The synthesized space and line break replace any glyphs of those codes from the file.
    for (auto& [code, g] : b.glyphs) {
        // A texture of width 256 with X 64 and W 16 gives U1 0.25 and U2 0.3125. A zero or
        // negative texture size gives 0.
        const float w = float(textureWidth), h = float(textureHeight);
        g.U1 = w > 0 ? float(g.X) / w : 0.f;
        g.V1 = h > 0 ? float(g.Y) / h : 0.f;
        g.U2 = w > 0 ? float(g.X + g.W) / w : 0.f;
        g.V2 = h > 0 ? float(g.Y + g.H) / h : 0.f;
    }
    FontChar space{};
    space.Code = 32;
    space.Width = uint16_t(b.header.SpaceWidth);
    b.glyphs[32] = space;
    // Kerning lists of the replaced codes are dropped with them.
    kerning.erase(32);
    FontChar lineBreak{};
    lineBreak.Code = 10;
    b.glyphs[10] = lineBreak;
    kerning.erase(10);

    const size_t n = b.glyphs.size();
    // Space is reserved for pairsRead entries; duplicates and erased lists write fewer, leaving
    // zero bytes at the end. Five glyphs and two pairs give 48 + 180 + 8 = 236 bytes.
    const size_t total = sizeof(FontImageHeader) + sizeof(FontChar) * n + sizeof(KerningEntry) * pairsRead;
    image.assign(total, 0);
    FontImageHeader header = b.header;
    header.Magic = kFontImageMagic;
    header.Size = uint32_t(total);
    header.GlyphCount = uint32_t(n);
    std::memcpy(image.data(), &header, sizeof header);

    size_t glyphAt = sizeof(FontImageHeader);
    // The kerning area begins right after the last glyph record.
    size_t kernAt = glyphAt + sizeof(FontChar) * n;
    // Both maps iterate in ascending key order, which gives the sorted records and sorted kerning
    // lists that the validation and the lookups require.
    for (auto& [code, g] : b.glyphs) {
        FontChar record = g;
        record.KerningCount = 0;
        record.KerningOffset = 0;
        auto k = kerning.find(code);
        if (k != kerning.end()) {
            record.KerningCount = uint32_t(k->second.size());
            record.KerningOffset = uint32_t(kernAt);
            for (auto [previous, value] : k->second) {
                const KerningEntry entry{previous, value};
                std::memcpy(image.data() + kernAt, &entry, sizeof entry);
                kernAt += sizeof entry;
            }
        }
        std::memcpy(image.data() + glyphAt, &record, sizeof record);
        glyphAt += sizeof record;
    }
    return FontBuildResult::Ok;
}

bool ValidateFontImage(const void* data, size_t size, std::string* reason)
{
    auto fail = [&](const char* why) {
        if (reason) *reason = why;
        return false;
    };
    if (!data || size < sizeof(FontImageHeader)) return fail("shorter than its header");
    // The records are read in place as structs, so the block must be aligned to them.
    if (reinterpret_cast<uintptr_t>(data) % alignof(FontChar) != 0) return fail("not aligned");
    const FontImageHeader* h = FontHeader(data);
    if (h->Magic != kFontImageMagic) return fail("wrong magic");
    if (h->Size != size) return fail("size field differs from the data size");
    const size_t glyphEnd = sizeof(FontImageHeader) + size_t(h->GlyphCount) * sizeof(FontChar);
    // Comparing GlyphCount with size / sizeof first keeps the multiplication from overflowing.
    if (h->GlyphCount > size / sizeof(FontChar) || glyphEnd > size) return fail("glyph records past the end");
    const FontChar* glyphs = FontGlyphs(data);
    for (uint32_t i = 0; i < h->GlyphCount; ++i) {
        const FontChar& g = glyphs[i];
        // Codes must strictly increase, which also rules out duplicates.
        if (i > 0 && glyphs[i - 1].Code >= g.Code) return fail("glyph records out of order");
        if (g.KerningCount == 0) continue;
        // The list must lie after the glyph records and be aligned; its count is checked by
        // division so the product cannot overflow.
        if (g.KerningOffset < glyphEnd || g.KerningOffset > size || g.KerningOffset % alignof(KerningEntry) != 0 ||
            g.KerningCount > (size - g.KerningOffset) / sizeof(KerningEntry))
            return fail("kerning list outside the image");
        const auto* k = reinterpret_cast<const KerningEntry*>(static_cast<const uint8_t*>(data) + g.KerningOffset);
        for (uint32_t j = 1; j < g.KerningCount; ++j)
            if (k[j - 1].Previous >= k[j].Previous) return fail("kerning list out of order");
    }
    return true;
}

const FontChar* FindFontGlyph(const void* image, uint16_t code)
{
    if (!image) return nullptr;
    // Binary search on Code, relying on the order that BuildFontImage writes and ValidateFontImage
    // checks.
    return misc::SortedFind(FontGlyphs(image), FontHeader(image)->GlyphCount, code, &FontChar::Code);
}

int FindFontKerning(const void* image, const FontChar* glyph, uint16_t previous)
{
    if (!image || !glyph || glyph->KerningCount == 0) return 0;
    const auto* k = reinterpret_cast<const KerningEntry*>(static_cast<const uint8_t*>(image) + glyph->KerningOffset);
    const KerningEntry* found = misc::SortedFind(k, glyph->KerningCount, previous, &KerningEntry::Previous);
    return found ? found->Value : 0;
}

} // namespace qz::graphics
