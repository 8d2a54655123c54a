/*
 * Builds the store of particle descriptions as one block: an 8-byte header followed by 384-byte
 * records sorted by id. Load takes the pack's dump when present and valid, else parses the XML
 * files. For XML, each "particle" element becomes a zeroed default record filled attribute by
 * attribute through ParseParticle, and BuildBlock hashes the strings, sorts the records and copies
 * them behind a header. CheckDump validates any dump image before it is used, Find looks an id up
 * in the sorted records, and SaveBindump writes an owned block out as the dump.
 */
#include "graphics/particles_loader.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "core/game_pack.h"
#include "misc/file_source.h"
#include "diag/log.h"
#include "diag/message.h"
#include "misc/atomic_file.h"
#include "misc/file_system.h"
#include "misc/number_parse.h"
#include "misc/sorted_find.h"
#include "core/mapped_file_table.h"
#include "misc/xml_reader.h"
#include "platforms/os/folders.h"

namespace qz::graphics {

namespace {

constexpr const char* kDumpPath = "properties/particles.bindump";
constexpr const char* kXmlPath = "properties/particle.xml";
// Attribute values are cut to 255 bytes before parsing.
constexpr size_t kValueBuffer = 256;

diag::CLog& Log()
{
    return diag::CLog::Instance();
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// strtof in the C locale, whatever the user's is: leading white space and a '+' are skipped; the
// end of the number read goes to *end (text itself when there is none).
float ReadFloat(const char* text, const char** end)
{
    const char* p = text;
    while (IsSpace(*p))
        ++p;
    const char* start = p;
    // from_chars takes no leading plus, so it is skipped by hand; in "+-1" the plus stays and
    // nothing reads, while "+2.5" reads 2.5.
    if (*p == '+' && p[1] != '-')
        ++start;
    // from_chars leaves the value untouched when the number is out of range, so it stays 0.
    float v = 0;
    // The text must be zero-terminated, since its length is found with strlen.
    const auto r = std::from_chars(start, start + std::strlen(start), v, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument) {
        *end = text;
        return 0;
    }
    // A number out of the float range reads as 0 rather than as an infinity.
    *end = r.ptr;
    return v;
}

float ParseFloat(const char* text)
{
    const char* end;
    return ReadFloat(text, &end);
}

// sscanf("%f %f ...") semantics: the first number that does not read ends the list, and the
// fields after it keep their values.
void ParseFloats(const char* text, float* out, int count)
{
    const char* p = text;
    // A bad field stops the loop: "10 abc" read into {1, 2} gives {10, 2}.
    for (int i = 0; i < count; ++i) {
        const char* end = nullptr;
        const float v = ReadFloat(p, &end);
        if (end == p)
            return;
        out[i] = v;
        p = end;
    }
}

void AssignId(StringA88& field, const char* text, size_t length)
{
    // Capacity - 1 leaves room for the terminating zero.
    if (length > size_t(StringA88::Capacity - 1))
        Log().Write("particle", diag::LogWarning, "particle id longer than %d characters cut: %s",
                    StringA88::Capacity - 1, text);
    // Bytes past the text stay zero so dumps are reproducible.
    std::memset(static_cast<void*>(&field), 0, sizeof(field));
    new (&field) StringA88(text, std::min(length, size_t(StringA88::Capacity - 1)));
    // The hash is stored so the record passes RecordStringOk and lookups can compare it.
    field.UpdateHash();
}

// Reads the string's raw bytes: length at offset 0, hash at offset 4, text from offset 8. Only a
// length below capacity, a zero exactly at the length with none before it, and a stored hash equal
// to StringHash of the text are accepted.
bool RecordStringOk(const StringA88& s)
{
    unsigned char raw[sizeof(StringA88)];
    std::memcpy(raw, &s, sizeof raw);
    uint16_t length, hash;
    std::memcpy(&length, raw, 2);
    std::memcpy(&hash, raw + 4, 2);
    // This bound keeps text[length] inside the field.
    if (length >= StringA88::Capacity)
        return false;
    const char* text = reinterpret_cast<const char*>(raw + 8);
    if (text[length] != 0 || std::memchr(text, 0, length) != nullptr)
        return false;
    return int16_t(hash) == StringHash(text, length);
}

// current tells whether the innermost opened element is a "particle", so attributes of any other
// element are dropped.
struct XmlContext {
    std::vector<ParticleDescription>* list;
    bool current = false;
};

void OnElementStart(void* context, misc::XmlStackEntry* stack, int depth)
{
    auto* c = static_cast<XmlContext*>(context);
    // Every element start sets the flag anew; a non-particle element turns it off.
    c->current = stack[depth].name.View() == "particle";
    if (c->current) {
        // Each particle element appends a default record before any of its attributes arrive.
        c->list->emplace_back();
        ParticleDescription::MakeDefault(c->list->back());
    }
}

void OnAttribute(void* context, misc::XmlStackEntry*, int, const misc::XmlSpan& name, const misc::XmlSpan& value, bool)
{
    auto* c = static_cast<XmlContext*>(context);
    if (c->current)
        CParticlesLoader::ParseParticle(c->list->back(), name.View(), value.View());
}

void ParseFile(const void* data, size_t size, std::vector<ParticleDescription>& list, const char* source = nullptr)
{
    XmlContext context{&list};
    misc::ParseXml(static_cast<const char*>(data), size, &context, &OnElementStart, &OnAttribute, nullptr, nullptr,
                   nullptr, source);
}

bool ParseMappedFile(const char* path, std::vector<ParticleDescription>& list)
{
    size_t size = 0;
    const void* view = misc::MapFileA(path, &size);
    // A file that cannot be mapped returns false and leaves the list unchanged.
    if (!view)
        return false;
    ParseFile(view, size, list, path);
    misc::UnmapFile(view);
    return true;
}

} // namespace

void ParticleDescription::MakeDefault(ParticleDescription& out)
{
    // Zeroing first makes the padding bytes zero, which the member initializers never touch.
    std::memset(static_cast<void*>(&out), 0, sizeof(out));
    new (&out) ParticleDescription();
}

CParticlesLoader& CParticlesLoader::Instance()
{
    // Particle systems may look up descriptions from static destructors: never destroyed.
    static CParticlesLoader* instance = new CParticlesLoader();
    return *instance;
}

CParticlesLoader::~CParticlesLoader() = default;

uint32_t CParticlesLoader::GetCount() const
{
    if (m_Block.Empty())
        return 0;
    // For a block that passed CheckDump or was built here, this count matches the records after
    // the header.
    return reinterpret_cast<const ParticlesDumpHeader*>(m_Block.Data())->Count;
}

const ParticleDescription* CParticlesLoader::GetRecords() const
{
    if (m_Block.Empty())
        return nullptr;
    return reinterpret_cast<const ParticleDescription*>(m_Block.Data() + sizeof(ParticlesDumpHeader));
}

bool CParticlesLoader::CheckDump(const void* data, size_t size)
{
    if (!data || size < sizeof(ParticlesDumpHeader))
        return false;
    ParticlesDumpHeader header;
    std::memcpy(&header, data, sizeof header);
    if (header.Magic != Magic)
        return false;
    // Integer division lets a tail shorter than one record pass: 8 + 2 * 384 + 10 bytes still
    // gives 2.
    if ((size - sizeof header) / sizeof(ParticleDescription) != header.Count)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data) + sizeof header;
    for (uint32_t i = 0; i < header.Count; ++i) {
        ParticleDescription d;
        // Each record is copied out because the image may not be aligned for ParticleDescription.
        std::memcpy(static_cast<void*>(&d), bytes + size_t(i) * sizeof d, sizeof d);
        if (!RecordStringOk(d.id) || !RecordStringOk(d.tex_id))
            return false;
    }
    return true;
}

bool CParticlesLoader::Load()
{
    m_Block.Reset();

    core::CGamePack& pack = core::CGamePack::Instance();
    // The dump in the pack takes precedence over the XML.
    if (pack.FileExists(kDumpPath))
        m_Block = misc::ReadFileBytes(pack, kDumpPath);
    if (!m_Block.Empty()) {
        const void* data = m_Block.Data();
        const size_t size = m_Block.Size();
        // A bad dump shows a message and leaves the store empty, yet Load still returns true and
        // the XML is not tried.
        if (!CheckDump(data, size)) {
            uint32_t first = 0;
            if (size >= 4)
                std::memcpy(&first, data, 4);
            diag::message::ShowFormat("Error",
                                      "'properties/particles.bindump' has wrong format version or is corrupted.\n"
                                      "Supported format: %i, format in bindump: %i",
                                      FormatVersion, int(first >> 24));
            m_Block.Reset();
            return true;
        }
        // Records are read in place; a pack entry that is not aligned for them gets a copy.
        if (!m_Block.Align(alignof(ParticleDescription))) {
            Log().Write("particle", diag::LogError, "out of memory for %s", kDumpPath);
            m_Block.Reset();
        }
        return true;
    }
    LoadXml();
    return true;
}

void CParticlesLoader::LoadXml()
{
    std::vector<ParticleDescription> list;
    // When properties/particle.xml maps, it is the only source; the properties/particles folder is
    // searched only when it does not.
    if (!ParseMappedFile(kXmlPath, list)) {
        std::vector<std::u16string> files;
        misc::FindFiles(files, u"properties/particles/*.xml");
        for (const std::u16string& file : files) {
            const std::string path = misc::ToSystemPath(file, "particles");
            // Files whose path cannot be converted are skipped.
            if (!path.empty())
                ParseMappedFile(path.c_str(), list);
        }
        // The warning appears only when the folder holds no matching file either.
        if (files.empty())
            Log().Write("particle", diag::LogWarning, "%s cannot be read (missing or empty) and properties/particles holds "
                        "no description: no particle effect is declared", kXmlPath);
    }
    // Runs even for an empty list, giving a block with a header and a count of 0.
    BuildBlock(list);
}

void CParticlesLoader::LoadXmlData(const void* data, size_t size)
{
    m_Block.Reset();
    std::vector<ParticleDescription> list;
    ParseFile(data, size, list);
    BuildBlock(list);
}

bool CParticlesLoader::LoadDumpData(const void* data, size_t size)
{
    m_Block.Reset();
    // The size limit keeps the 32-bit GetBlockSize exact.
    if (size > UINT32_MAX || !CheckDump(data, size))
        return false;
    // The store gets its own copy, independent of the caller's buffer.
    m_Block = misc::CDumpBytes::Copy(data, size);
    return !m_Block.Empty();
}

void CParticlesLoader::BuildBlock(std::vector<ParticleDescription>& list)
{
    // Lookups compare cached hashes and must never write into a block that may be a read-only map.
    for (ParticleDescription& d : list) {
        d.id.UpdateHash();
        d.tex_id.UpdateHash();
    }
    // Sorted in strcmp byte order; records with equal ids keep the order they were parsed in.
    std::stable_sort(list.begin(), list.end(), [](const ParticleDescription& a, const ParticleDescription& b) {
        return std::strcmp(a.id.c_str(), b.id.c_str()) < 0;
    });

    const size_t bytes = sizeof(ParticlesDumpHeader) + list.size() * sizeof(ParticleDescription);
    auto* block = static_cast<uint8_t*>(std::malloc(bytes));
    // On failure the store stays as it was reset by the callers: empty.
    if (!block) {
        Log().Write("particle", diag::LogError, "out of memory for %u particle descriptions", unsigned(list.size()));
        return;
    }
    const ParticlesDumpHeader header{Magic, uint32_t(list.size())};
    std::memcpy(block, &header, sizeof header);
    if (!list.empty())
        std::memcpy(block + sizeof header, list.data(), list.size() * sizeof(ParticleDescription));
    // The block was allocated with malloc and is now owned by m_Block.
    m_Block = misc::CDumpBytes::Adopt(block, bytes);
}

bool CParticlesLoader::SaveBindump()
{
    // A block the store does not own, such as the dump lent by the pack, is not written.
    if (m_Block.Empty() || !m_Block.IsOwned())
        return false;
    const std::string path = os::ResolvePath("properties\\particles.bindump");
    if (!misc::WriteFileAtomically(path, m_Block.Data(), m_Block.Size())) {
        Log().Write("particle", diag::LogError, "cannot write %s", path.c_str());
        return false;
    }
    return true;
}

const ParticleDescription* CParticlesLoader::Find(const StringA88& id) const
{
    return misc::SortedFind(GetRecords(), GetCount(), id, &ParticleDescription::id);
}

void CParticlesLoader::ParseParticle(ParticleDescription& d, std::string_view name, std::string_view value)
{
    char text[kValueBuffer];
    // Longer values are cut to fit with room left for the zero byte.
    const size_t length = std::min(value.size(), kValueBuffer - 1);
    std::memcpy(text, value.data(), length);
    text[length] = 0;
    // Values are C text: a zero byte ends them, as it would any C library reader.
    const size_t textLength = std::strlen(text);

    struct FloatKey {
        const char* name;
        float ParticleDescription::*field;
    };
    static const FloatKey floats[] = {
        {"direction", &ParticleDescription::direction},
        {"spread", &ParticleDescription::spread},
        {"start_speed_max", &ParticleDescription::start_speed_max},
        {"start_speed_min", &ParticleDescription::start_speed_min},
        {"rad_acc_max", &ParticleDescription::rad_acc_max},
        {"rad_acc_min", &ParticleDescription::rad_acc_min},
        {"tang_acc_max", &ParticleDescription::tang_acc_max},
        {"tang_acc_min", &ParticleDescription::tang_acc_min},
        {"grav_max", &ParticleDescription::grav_max},
        {"grav_min", &ParticleDescription::grav_min},
        {"wind_max", &ParticleDescription::wind_max},
        {"wind_min", &ParticleDescription::wind_min},
        {"life_time_max", &ParticleDescription::life_time_max},
        {"life_time_min", &ParticleDescription::life_time_min},
        {"emission", &ParticleDescription::emission},
        {"system_life_time", &ParticleDescription::system_life_time},
        {"wind_direction", &ParticleDescription::wind_direction},
        {"emiter_angle", &ParticleDescription::emiter_angle},
    };
    struct ColorKey {
        const char* name;
        Color ParticleDescription::*field;
    };
    static const ColorKey colors[] = {
        {"start_color", &ParticleDescription::start_color},
        {"mid_color", &ParticleDescription::mid_color},
        {"end_color", &ParticleDescription::end_color},
        {"var_color", &ParticleDescription::var_color},
        {"base_var_color", &ParticleDescription::base_var_color},
    };

    if (name == "id") {
        AssignId(d.id, text, textLength);
    } else if (name == "tex_id") {
        AssignId(d.tex_id, text, textLength);
    } else if (name == "pos") {
        // Seeded with the current values, so "5" alone changes only x.
        float xy[2] = {d.pos.x, d.pos.y};
        ParseFloats(text, xy, 2);
        d.pos = {xy[0], xy[1]};
    } else if (name == "emiter_size") {
        float xy[2] = {d.emiter_size.x, d.emiter_size.y};
        ParseFloats(text, xy, 2);
        d.emiter_size = {xy[0], xy[1]};
    } else if (name == "spin") {
        // spin and size each take up to five numbers; missing ones keep their values.
        ParseFloats(text, d.spin, 5);
    } else if (name == "size") {
        ParseFloats(text, d.size, 5);
    } else if (name == "emiter_type") {
        // Integers and packed colours wrap to 32 bits: both -1 and 4294967295 give opaque white.
        d.emiter_type = misc::ParseIntWrapping(text);
    } else if (name == "flags") {
        d.flags = misc::ParseIntWrapping(text);
    } else if (name == "max_life_particles") {
        d.max_life_particles = misc::ParseIntWrapping(text);
    } else {
        // A name found in neither table leaves the record unchanged.
        for (const ColorKey& k : colors)
            if (name == k.name) {
                // The wrapped integer is taken as the packed 32-bit colour value.
                d.*k.field = Color(uint32_t(misc::ParseIntWrapping(text)));
                return;
            }
        for (const FloatKey& k : floats)
            if (name == k.name) {
                d.*k.field = ParseFloat(text);
                return;
            }
    }
}

} // namespace qz::graphics
