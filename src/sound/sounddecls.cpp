/*
 * Loads the table of sound declarations into one image: a header with a four-byte tag and a record
 * count, followed by fixed-size SoundDecl records. Load prefers the dump read from the game pack;
 * after checking its tag, size and string fields, it borrows that memory. Failing that, it parses
 * the XML with callbacks into records and copies them into a malloc'd image it owns, which
 * WriteBindump can save as the dump. GetCount and GetRecord read both kinds of image alike.
 * Records are handled as raw bytes throughout and moved with memcpy.
 */
#include "sound/sounddecls.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "core/game_pack.h"
#include "diag/log.h"
#include "misc/atomic_file.h"
#include "misc/number_parse.h"
#include "misc/xml_reader.h"

namespace qz::sound {

namespace {

const char* kDumpPath = "properties/sounds.bindump";
const char* kXmlPath = "properties/sounds.xml";
// Attribute values longer than this are cut to this many bytes.
constexpr size_t kMaxValue = 1023;

// The leading decimal number of a text (sign, fraction and exponent allowed); 0 without one.
float LeadingFloat(const char* text)
{
    // Only blanks, tabs and line ends are skipped, and then one '+'; from_chars itself accepts
    // neither.
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r')
        ++text;
    const bool plus = *text == '+';
    if (plus)
        ++text;
    // After a '+', a '-' is refused, so "+-1" gives 0. "+1.5e2" gives 150, and "." gives 0 through
    // the failed parse.
    if (!((*text >= '0' && *text <= '9') || *text == '.' || (!plus && *text == '-')))
        return 0.0f;
    float value = 0.0f;
    const char* end = text + std::strlen(text);
    const auto result = std::from_chars(text, end, value, std::chars_format::general);
    // For example, "1e40" parses out of range and gives 3.4e38.
    if (result.ec == std::errc::result_out_of_range) {
        // Keep the sign, saturate the size: no infinities in the records.
        return text[0] == '-' ? -3.4e38f : 3.4e38f;
    }
    // Text after the number is ignored, so "2.5dB" gives 2.5.
    return result.ec == std::errc() ? value : 0.0f;
}

// The leading decimal integer of a text, clamped to 32 bits; 0 without one. Only blanks, tabs and
// line ends are skipped, then one '+': what follows must be a digit or '-' (strtoll would also skip
// form feeds, vertical tabs, and blanks or a sign after the '+').
int32_t LeadingInt(const char* text)
{
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r')
        ++text;
    if (*text == '+')
        ++text;
    if (!((*text >= '0' && *text <= '9') || *text == '-'))
        return 0;
    return misc::ParseIntClamped(text);
}

template <int N>
bool StringFieldIsSound(const String<char, N>& s)
{
    // Checked through the raw bytes: a dump from elsewhere is only bytes.
    uint16_t length, capacity;
    // The layout read is a 16-bit length at offset 0, a 16-bit capacity at offset 2 and the text
    // at offset 8; memcpy avoids unaligned reads.
    std::memcpy(&length, &s, 2);
    std::memcpy(&capacity, reinterpret_cast<const char*>(&s) + 2, 2);
    // The capacity must equal the template size, and the length must leave room for the
    // terminator.
    if (capacity != N || length >= N)
        return false;
    const char* text = reinterpret_cast<const char*>(&s) + 8;
    // The text must end exactly at its length: a zero at text[length] and none before it.
    return text[length] == 0 && std::memchr(text, 0, length) == nullptr;
}

bool Is(const misc::XmlSpan& span, const char* name) { return span.View() == name; }

} // namespace

// Parser state: records in document order, and inSound while inside a sound element. groupFlags is
// a stack with one entry per open sound_group, so with nested groups each sound takes the
// innermost group's flag.
struct SoundDeclsParser {
    std::vector<SoundDecl> records;
    bool inSound = false;
    std::vector<int32_t> groupFlags;

    static void OnElementStart(void* context, misc::XmlStackEntry* stack, int depth)
    {
        auto* self = static_cast<SoundDeclsParser*>(context);
        const misc::XmlSpan& name = stack[depth].name;
        if (Is(name, "sound")) {
            // Each sound element starts a record with InitRecord's defaults, which its attributes
            // then overwrite.
            self->records.emplace_back();
            CSoundDecls::InitRecord(self->records.back());
            self->inSound = true;
        } else if (Is(name, "sound_group")) {
            // A new group is not load-on-demand until its flags attribute says so.
            self->groupFlags.push_back(0);
        }
    }

    static void OnAttribute(void* context, misc::XmlStackEntry* stack, int depth, const misc::XmlSpan& name,
                            const misc::XmlSpan& value, bool)
    {
        auto* self = static_cast<SoundDeclsParser*>(context);
        char text[kMaxValue + 1];
        // The value is copied into a zero-terminated buffer because the parse helpers take C
        // strings.
        const size_t n = value.size < kMaxValue ? value.size : kMaxValue;
        if (n)
            std::memcpy(text, value.data, n);
        text[n] = 0;

        if (!self->inSound) {
            // Only a sound_group's flags are read; flags elsewhere have no group to go to.
            if (Is(name, "flags") && Is(stack[depth].name, "sound_group") && !self->groupFlags.empty())
                self->groupFlags.back() = CSoundDecls::IsLoadOnDemandFlag(text) ? 1 : 0;
            return;
        }
        SoundDecl& r = self->records.back();
        if (Is(name, "id")) {
            r.id.Assign(text);
            r.id.UpdateHash();
        } else if (Is(name, "file")) {
            // ASCII letters are lowercased and backslashes become slashes: "Sfx\Hit.OGG" becomes
            // "sfx/hit.ogg".
            for (char* p = text; *p; ++p) {
                if (*p >= 'A' && *p <= 'Z')
                    *p = char(*p - 'A' + 'a');
                else if (*p == '\\')
                    *p = '/';
            }
            r.file.Assign(text);
            r.file.UpdateHash();
        } else if (Is(name, "group_template")) {
            r.group_template.Assign(text);
            r.group_template.UpdateHash();
        } else if (Is(name, "balance")) {
            r.balance = LeadingFloat(text);
        } else if (Is(name, "volume")) {
            r.volume = LeadingFloat(text);
        } else if (Is(name, "concurrent_sound_play_delay")) {
            r.concurrent_sound_play_delay = LeadingFloat(text);
        } else if (Is(name, "speed")) {
            r.speed = LeadingFloat(text);
        } else if (Is(name, "priority")) {
            r.priority = LeadingInt(text);
        } else if (Is(name, "repeat")) {
            r.repeat = LeadingInt(text);
        } else if (Is(name, "max_concurrent_sound_play")) {
            r.max_concurrent_sound_play = LeadingInt(text);
        }
    }

    static void OnElementEnd(void* context, misc::XmlStackEntry* stack, int depth)
    {
        auto* self = static_cast<SoundDeclsParser*>(context);
        const misc::XmlSpan& name = stack[depth].name;
        if (Is(name, "sound")) {
            // The flag is set when the sound closes, from the innermost group open at that point;
            // a sound outside any group gets 0.
            if (self->inSound)
                self->records.back().flags = self->groupFlags.empty() ? 0 : self->groupFlags.back();
            self->inSound = false;
        } else if (Is(name, "sound_group")) {
            if (!self->groupFlags.empty())
                self->groupFlags.pop_back();
        }
    }
};

CSoundDecls::~CSoundDecls() { Release(); }

void CSoundDecls::InitRecord(SoundDecl& r)
{
    // Zeroed first, so padding and unused string bytes are zero in any image written out; the
    // string members are then constructed in place.
    std::memset(static_cast<void*>(&r), 0, sizeof(r));
    new (&r.file) StringA120();
    new (&r.id) StringA88();
    new (&r.group_template) StringA88();
    // Defaults for any attribute a sound leaves out.
    r.balance = -2.0f;
    r.volume = 100.0f;
    r.priority = -2;
    r.repeat = -2;
    r.max_concurrent_sound_play = -1;
    r.flags = 0;
    r.concurrent_sound_play_delay = -1.0f;
    r.speed = 1.0f;
}

bool CSoundDecls::IsLoadOnDemandFlag(const char* text)
{
    // A substring test: any flags text containing "load_on_demand" counts, and null does not.
    return text && std::strstr(text, "load_on_demand") != nullptr;
}

bool CSoundDecls::IsValidImage(const void* data, size_t size)
{
    if (!data || size < sizeof(SoundDeclsHeader))
        return false;
    SoundDeclsHeader header;
    std::memcpy(&header, data, sizeof(header));
    if (std::memcmp(header.magic, "SNDS", 4) != 0)
        return false;
    // The count is bounded by division first, so count times the record size cannot overflow. The
    // size must then match exactly: three records need the header plus three record sizes and not
    // one byte more.
    if (header.count > (size - sizeof(header)) / sizeof(SoundDecl))
        return false;
    if (sizeof(header) + size_t(header.count) * sizeof(SoundDecl) != size)
        return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(data) + sizeof(header);
    for (uint32_t i = 0; i < header.count; ++i) {
        SoundDecl r;
        // Copied out first, since the pack buffer need not be aligned for SoundDecl.
        std::memcpy(static_cast<void*>(&r), bytes + size_t(i) * sizeof(SoundDecl), sizeof(r));
        if (!StringFieldIsSound(r.file) || !StringFieldIsSound(r.id) || !StringFieldIsSound(r.group_template))
            return false;
    }
    return true;
}

bool CSoundDecls::Load()
{
    Release();
    uint32_t size = 0;
    const void* dump = core::CGamePack::Instance().ReadFile(kDumpPath, &size);
    if (dump) {
        if (IsValidImage(dump, size)) {
            // Valid dump memory stays the pack's, and Owned false keeps WriteBindump from writing
            // it back.
            Data = dump;
            Size = size;
            Owned = false;
            return true;
        }
        diag::CLog::Instance().Write("sound", diag::LogError, "%s is damaged (magic, size or records), reading %s",
                                     kDumpPath, kXmlPath);
        // The damaged dump is handed back to the pack before falling back to the XML.
        core::CGamePack::Instance().ReleaseFile(dump);
    }
    return ParseXml(kXmlPath);
}

bool CSoundDecls::ParseXml(const char* path)
{
    Release();
    uint32_t size = 0;
    const void* xml = core::CGamePack::Instance().ReadFile(path, &size);
    if (!xml) {
        diag::CLog::Instance().Write("sound", diag::LogError, "cannot read %s", path);
        return false;
    }
    SoundDeclsParser parser;
    misc::ParseXml(static_cast<const char*>(xml), size, &parser, &SoundDeclsParser::OnElementStart,
                   &SoundDeclsParser::OnAttribute, nullptr, &SoundDeclsParser::OnElementEnd, nullptr, path);
    core::CGamePack::Instance().ReleaseFile(xml);
    // No records still builds a header-only image with count 0 and returns true.
    if (parser.records.empty())
        diag::CLog::Instance().Write("sound", diag::LogWarning, "%s declares no sound: the game has no sounds", path);

    // Same layout as the dump, so GetRecord reads both alike and WriteBindump writes an image that
    // IsValidImage accepts.
    const size_t bytes = sizeof(SoundDeclsHeader) + parser.records.size() * sizeof(SoundDecl);
    uint8_t* image = static_cast<uint8_t*>(std::malloc(bytes));
    if (!image) {
        diag::CLog::Instance().Write("sound", diag::LogError, "out of memory for %s", path);
        return false;
    }
    SoundDeclsHeader header;
    std::memcpy(header.magic, "SNDS", 4);
    header.count = uint32_t(parser.records.size());
    std::memcpy(image, &header, sizeof(header));
    if (!parser.records.empty())
        std::memcpy(image + sizeof(header), parser.records.data(), parser.records.size() * sizeof(SoundDecl));
    Data = image;
    Size = uint32_t(bytes);
    Owned = true;
    return true;
}

bool CSoundDecls::WriteBindump()
{
    // Only an image built from the XML is written; a loaded dump already came from that file.
    if (!Data || !Owned)
        return false;
    if (!misc::WriteFileAtomically(kDumpPath, Data, Size)) {
        diag::CLog::Instance().Write("sound", diag::LogError, "cannot write %s", kDumpPath);
        return false;
    }
    return true;
}

uint32_t CSoundDecls::GetCount() const
{
    // With no image, or one shorter than the header, the count is 0, so GetRecord refuses every
    // index.
    if (!Data || Size < sizeof(SoundDeclsHeader))
        return 0;
    SoundDeclsHeader header;
    std::memcpy(&header, Data, sizeof(header));
    return header.count;
}

bool CSoundDecls::GetRecord(uint32_t index, SoundDecl& record) const
{
    if (index >= GetCount())
        return false;
    // Copied out: a pack entry need not be aligned for the record's fields.
    std::memcpy(static_cast<void*>(&record),
                static_cast<const uint8_t*>(Data) + sizeof(SoundDeclsHeader) + size_t(index) * sizeof(SoundDecl),
                sizeof(SoundDecl));
    return true;
}

} // namespace qz::sound
