/*
 * Holds one table of numbered UTF-16 strings as a single byte image: a header with a magic and a
 * count, an index of id and offset entries sorted by id, then the zero-terminated strings. Load
 * tries two prebuilt images, checked by IsValidImage, before LoadXml builds the same layout from
 * XML. Every image reaches m_Bytes through Adopt. GetString binary-searches the index,
 * FormatByStringsID expands $id references through it, and SaveBinaries writes the image plus a
 * copy with 32-bit units.
 */
#include "misc/string_table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "diag/log.h"
#include "diag/message.h"
#include "misc/atomic_file.h"
#include "misc/file_source.h"
#include "misc/string_conversion.h"
#include "misc/string_format.h"
#include "misc/value_text.h"
#include "misc/xml_reader.h"

namespace qz::misc {

namespace {

const char* kCorrupted = "strings.bindump is corrupted or contains wrong encoding.";

struct Parsed {
    int id;
    std::u16string text;
};

// currentId is -1 while no id attribute is waiting for its text; strings collects the pairs in
// document order.
struct ParseContext {
    int currentId = -1;
    std::vector<Parsed> strings;
};

bool IsIdName(const XmlSpan& name)
{
    return name.size == 2 && (name.data[0] == 'i' || name.data[0] == 'I') && (name.data[1] == 'd' || name.data[1] == 'D');
}

// Any attribute named id, on any element, sets the pending id; a later id replaces it if no text
// arrived in between.
void OnAttribute(void* context, XmlStackEntry*, int, const XmlSpan& name, const XmlSpan& value, bool)
{
    if (!IsIdName(name)) return;
    std::string text(value.data, value.size);
    static_cast<ParseContext*>(context)->currentId = AtoiClamped(text.c_str());
}

// The first text after an id takes that id and clears it, so later text without an id is skipped.
// An id whose value comes out as -1 cannot be told apart from no id, so its text is dropped.
void OnText(void* context, XmlStackEntry* stack, int depth, bool)
{
    auto* ctx = static_cast<ParseContext*>(context);
    if (ctx->currentId == -1) return;
    ctx->strings.push_back({ctx->currentId, Utf8ToWide(stack[depth].text.View())});
    ctx->currentId = -1;
}

StringTableHeader Header(const uint8_t* image)
{
    StringTableHeader h;
    std::memcpy(&h, image, sizeof h);
    return h;
}

StringTableIndexEntry IndexAt(const uint8_t* image, uint32_t i)
{
    StringTableIndexEntry e;
    std::memcpy(&e, image + sizeof(StringTableHeader) + size_t(i) * sizeof e, sizeof e);
    return e;
}

void ReportCorrupted()
{
    diag::message::ShowA("Error", kCorrupted);
}

} // namespace

CStringTable& CStringTable::Instance()
{
    static CStringTable table;
    return table;
}

CStringTable::~CStringTable()
{
    Free();
}

// Everything a lookup relies on: the count fits, the index is sorted, every offset points at an
// even position inside the strings area and every string ends with a zero before the image does.
bool CStringTable::IsValidImage(const void* data, size_t size, const char magic[4])
{
    auto* image = static_cast<const uint8_t*>(data);
    if (!image || size < sizeof(StringTableHeader)) return false;
    if (std::memcmp(Header(image).Magic, magic, 4) != 0) return false;
    uint64_t count = Header(image).Count;
    // This is computed in 64 bits, so a huge count cannot wrap past the size check.
    uint64_t stringsStart = sizeof(StringTableHeader) + count * sizeof(StringTableIndexEntry);
    if (stringsStart > size) return false;
    for (uint32_t i = 0; i < count; ++i) {
        StringTableIndexEntry e = IndexAt(image, i);
        // Ids must not decrease, but equal neighbours pass, so duplicate ids are accepted.
        if (i > 0 && IndexAt(image, i - 1).Id > e.Id) return false;
        if (e.Offset < stringsStart || e.Offset % 2 != 0 || e.Offset >= size) return false;
        bool terminated = false;
        // Scans two bytes at a time from the offset for a zero unit; a string that runs to the end
        // of the image fails.
        for (size_t p = e.Offset; p + 1 < size; p += 2) {
            if (image[p] == 0 && image[p + 1] == 0) {
                terminated = true;
                break;
            }
        }
        if (!terminated) return false;
    }
    return true;
}

bool CStringTable::LoadImage(const void* data, size_t size, const char magic[4])
{
    if (!IsValidImage(data, size, magic)) return false;
    // Validation comes before the copy, so a rejected image leaves the current table in place.
    CDumpBytes copy = CDumpBytes::Copy(data, size);
    if (copy.Empty()) return false;
    Adopt(std::move(copy));
    return true;
}

void CStringTable::Free()
{
    m_Bytes.Reset();
}

void CStringTable::Adopt(CDumpBytes bytes)
{
    // Strings are read as 16-bit units: an image at an odd address (possible inside the pack) is
    // copied so every lookup stays aligned.
    if (!bytes.Align(alignof(char16_t))) bytes.Reset();
    m_Bytes = std::move(bytes);
}

void CStringTable::Load()
{
    // Without a data source the table is emptied, and every lookup falls back to the
    // missing-string text.
    if (IFileSource* source = GetDataFileSource()) {
        Load(*source);
        return;
    }
    Free();
    diag::CLog::Instance().Write("StringTable", diag::LogError, "Failed to load StringTable data");
}

void CStringTable::Load(IFileSource& source)
{
    // Freeing first means that any path failing below leaves an empty table, not the previous one.
    Free();
    const char* magic = kStringTableDumpMagic;
    // If strings.bindump reads as empty, strings.xml.bin_utf16le is tried with the other magic. If
    // a file reads but fails validation, the message is shown and the XML is tried next, without
    // trying the second binary.
    CDumpBytes dump = ReadFileBytes(source, "properties/strings.bindump");
    if (dump.Empty()) {
        magic = kStringTableMagic;
        dump = ReadFileBytes(source, "properties/strings.xml.bin_utf16le");
    }
    if (!dump.Empty()) {
        if (IsValidImage(dump.Data(), dump.Size(), magic)) {
            Adopt(std::move(dump));
            return;
        }
        ReportCorrupted();
        dump.Reset();
    }

    const CDumpBytes xml = ReadFileBytes(source, "properties/strings.xml");
    if (xml.Empty() || !LoadXml(reinterpret_cast<const char*>(xml.Data()), xml.Size(), "properties/strings.xml")) {
        // Which file it was: the line below names none.
        if (xml.Empty())
            diag::CLog::Instance().Write("StringTable", diag::LogWarning,
                                         "properties/strings.xml cannot be read: every text shows its id");
        diag::CLog::Instance().Write("StringTable", diag::LogError, "Failed to load StringTable data");
    }
}

bool CStringTable::LoadXml(const char* data, size_t size, const char* source)
{
    ParseContext ctx;
    // Any failure returns before Adopt, so m_Bytes is left as it was.
    if (!ParseXml(data, size, &ctx, nullptr, OnAttribute, nullptr, nullptr, OnText, source)) return false;
    // stable_sort keeps duplicate ids in file order, and the binary search in GetString may land
    // on any one of them.
    std::stable_sort(ctx.strings.begin(), ctx.strings.end(), [](const Parsed& a, const Parsed& b) { return a.id < b.id; });

    size_t total = sizeof(StringTableHeader) + ctx.strings.size() * sizeof(StringTableIndexEntry);
    for (const Parsed& s : ctx.strings) total += (s.text.size() + 1) * 2;
    auto* image = static_cast<uint8_t*>(std::malloc(total));
    if (!image) return false;
    StringTableHeader header;
    std::memcpy(header.Magic, kStringTableMagic, 4);
    header.Count = static_cast<uint32_t>(ctx.strings.size());
    std::memcpy(image, &header, sizeof header);
    // Strings follow the index in sorted order, each at the running offset: with "ab" first and
    // "c" second, "c" starts 6 bytes after "ab", because each unit and each terminator take two
    // bytes.
    size_t offset = sizeof(StringTableHeader) + ctx.strings.size() * sizeof(StringTableIndexEntry);
    for (size_t i = 0; i < ctx.strings.size(); ++i) {
        const Parsed& s = ctx.strings[i];
        StringTableIndexEntry e{s.id, static_cast<uint32_t>(offset)};
        std::memcpy(image + sizeof header + i * sizeof e, &e, sizeof e);
        std::memcpy(image + offset, s.text.c_str(), (s.text.size() + 1) * 2);
        offset += (s.text.size() + 1) * 2;
    }
    Adopt(CDumpBytes::Adopt(image, total));
    return true;
}

uint32_t CStringTable::GetCount() const
{
    return Image() ? Header(Image()).Count : 0;
}

const char16_t* CStringTable::GetString(int id) const
{
    uint32_t count = GetCount();
    // The search relies on the index being sorted by id, which IsValidImage checks and LoadXml
    // ensures.
    size_t low = 0, high = count;
    while (low < high) {
        size_t middle = low + (high - low) / 2;
        StringTableIndexEntry e = IndexAt(Image(), static_cast<uint32_t>(middle));
        if (e.Id == id) return reinterpret_cast<const char16_t*>(Image() + e.Offset);
        if (id < e.Id)
            high = middle;
        else
            low = middle + 1;
    }
    // The fallback text lives in a per-thread buffer, and the next miss on the same thread
    // replaces it.
    thread_local char16_t missing[255];
    StringFormatW(missing, 255, u"String \"$%i\" has not found!", id);
    return missing;
}

std::u16string CStringTable::FormatByStringsID(const std::u16string& text) const
{
    std::u16string out;
    out.reserve(text.size());
    // A reference is "$" and the digits that follow it; more digits than an id holds name no string.
    const auto reference = [&](size_t first, size_t end) {
        // The loop stops once id passes INT32_MAX, so the int64_t peaks at INT32_MAX * 10 + 9 and
        // never overflows.
        int64_t id = 0;
        for (size_t k = first; k < end && id <= INT32_MAX; ++k) id = id * 10 + (text[k] - u'0');
        if (id <= INT32_MAX) out += GetString(static_cast<int>(id));
        else out += u"String \"$" + text.substr(first, end - first) + u"\" has not found!";
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c != u'$') {
            out += c;
        } else if (i + 1 < text.size() && text[i + 1] == u'$') {
            out += u'$';
            ++i;
        } else {
            // A "$" with no digits after it, including a trailing one, gives an empty range and so
            // id 0. The text "a$12b" gives "a", then string 12, then "b", and "$$" writes a single
            // "$".
            size_t end = i + 1;
            while (end < text.size() && text[end] >= u'0' && text[end] <= u'9') ++end;
            reference(i + 1, end);
            // Setting i to end - 1 lets the loop's ++i resume at the first character after the
            // digits.
            i = end - 1;
        }
    }
    return out;
}

std::u16string CStringTable::FormatByStringsID(const std::string& text) const
{
    // Narrow text is UTF-8 here; invalid UTF-8 converts to empty and so expands to an empty
    // string.
    return FormatByStringsID(AnsiToWide(text));
}

std::u16string CStringTable::FormatByStringsID(const char* text) const
{
    return text ? FormatByStringsID(std::string(text)) : std::u16string();
}

size_t CStringTable::GetStringLen(const std::u16string& text) const
{
    return FormatByStringsID(text).size();
}

bool CStringTable::SaveBinaries(const std::string& folder) const
{
    if (!Image()) return false;
    auto pathOf = [&](const char* name) { return folder.empty() ? std::string(name) : folder + "/" + name; };
    bool ok = true;

    std::string path16 = pathOf("strings.xml.bin_utf16le");
    // The held image is written unchanged, whichever source it came from. A failed write is
    // logged, and the 32-bit file is still attempted.
    if (!WriteFileAtomically(path16, Image(), m_Bytes.Size())) {
        diag::CLog::Instance().Write("StringTable", diag::LogError, "Cannot write \"%s\"", path16.c_str());
        ok = false;
    }

    // The 32-bit twin: the same index with offsets recomputed, each unit widened.
    uint32_t count = GetCount();
    size_t indexEnd = sizeof(StringTableHeader) + size_t(count) * sizeof(StringTableIndexEntry);
    std::vector<uint8_t> image(indexEnd);
    StringTableHeader header;
    std::memcpy(header.Magic, kStringTable32Magic, 4);
    header.Count = count;
    std::memcpy(image.data(), &header, sizeof header);
    for (uint32_t i = 0; i < count; ++i) {
        StringTableIndexEntry e = IndexAt(Image(), i);
        // Each new offset is the output size so far, since strings are appended in index order.
        StringTableIndexEntry wide{e.Id, static_cast<uint32_t>(image.size())};
        std::memcpy(image.data() + sizeof header + size_t(i) * sizeof wide, &wide, sizeof wide);
        // Copies units up to and including the zero unit. Every held image ends each string with
        // one, because IsValidImage checks for it and LoadXml writes it.
        for (size_t p = e.Offset;; p += 2) {
            uint16_t unit;
            std::memcpy(&unit, Image() + p, 2);
            uint32_t widened = unit;
            const auto* bytes = reinterpret_cast<const uint8_t*>(&widened);
            image.insert(image.end(), bytes, bytes + 4);
            if (unit == 0) break;
        }
    }
    std::string path32 = pathOf("strings.xml.bin_utf32le");
    if (!WriteFileAtomically(path32, image.data(), image.size())) {
        diag::CLog::Instance().Write("StringTable", diag::LogError, "Cannot write \"%s\"", path32.c_str());
        ok = false;
    }
    return ok;
}

void CLocalString::Assign(const std::u16string& source)
{
    m_Source = source;
    // The expansion uses the table as loaded at this moment, so a later load does not change
    // m_Translated.
    m_Translated = CStringTable::Instance().FormatByStringsID(source);
}

} // namespace qz::misc
