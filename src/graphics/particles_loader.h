#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "misc/color.h"
#include "misc/dump_bytes.h"
#include "misc/string.h"
#include "misc/vector.h"

namespace qz::graphics {

// One particle effect as it is stored in the dump: fixed-width fields only, so the dump is the
// in-memory table and a particle system copies a record in one block.
struct ParticleDescription {
    StringA88 id;
    misc::Vector<float> pos;
    float direction = 0;
    float spread = 0;
    float start_speed_max = 0;
    float start_speed_min = 0;
    float rad_acc_max = 0;
    float rad_acc_min = 0;
    float tang_acc_max = 0;
    float tang_acc_min = 0;
    float grav_max = 0;
    float grav_min = 0;
    float wind_max = 0;
    float wind_min = 0;
    float life_time_max = 0;
    float life_time_min = 0;
    int32_t max_life_particles = 0;
    float emission = 0;
    float unused = 0.0001f; // kept for the layout; nothing reads it
    float system_life_time = 0;
    int32_t flags = 0;
    float wind_direction = 0;
    int32_t emiter_type = 0;
    misc::Vector<float> emiter_size;
    float emiter_angle = 0;
    float spin[5] = {0, 0, 0, 0, 0};
    float size[5] = {0, 0, 0, 0, 0};
    Color start_color;
    Color mid_color;
    Color end_color;
    Color var_color;
    Color base_var_color;
    misc::Vector<float> wind;
    StringA88 tex_id;

    // The defaults of a description with every meaningless byte zero, so dumps are reproducible.
    static void MakeDefault(ParticleDescription& out);
};
static_assert(sizeof(ParticleDescription) == 384, "dump records are 384 bytes");
static_assert(std::is_trivially_copyable_v<ParticleDescription>, "records are copied as bytes");
static_assert(offsetof(ParticleDescription, max_life_particles) == 160 && offsetof(ParticleDescription, flags) == 176 &&
                  offsetof(ParticleDescription, spin) == 200 && offsetof(ParticleDescription, start_color) == 240 &&
                  offsetof(ParticleDescription, wind) == 280 && offsetof(ParticleDescription, tex_id) == 288,
              "dump record layout");

// Header of properties/particles.bindump; the records follow sorted by id.
struct ParticlesDumpHeader {
    uint32_t Magic;
    uint32_t Count;
};
static_assert(sizeof(ParticlesDumpHeader) == 8);

// The store of particle descriptions: the dump used in place, or a table built from the XML.
class CParticlesLoader {
public:
    static constexpr uint32_t Magic = 0x01524150; // "PAR" and format version 1
    static constexpr int FormatVersion = 1;

    static CParticlesLoader& Instance();
    CParticlesLoader() = default;
    ~CParticlesLoader();
    CParticlesLoader(const CParticlesLoader&) = delete;
    CParticlesLoader& operator=(const CParticlesLoader&) = delete;

    // The dump when there is one (a bad dump leaves the store empty), else the XML files.
    bool Load();
    // Writes a store built from XML as properties/particles.bindump.
    bool SaveBindump();
    const ParticleDescription* Find(const StringA88& id) const;

    // The same from memory (tools, tests): a dump image, checked and copied (false and an empty
    // store when the check fails), or the text of one XML file.
    bool LoadDumpData(const void* data, size_t size);
    void LoadXmlData(const void* data, size_t size);

    // Fills one field of `d` from an attribute of a "particle" element.
    static void ParseParticle(ParticleDescription& d, std::string_view name, std::string_view value);

    // Checks a dump image: magic, count against the size, and every record's strings (a length
    // inside the field, a terminating zero, a filled-in hash), so nothing reads past a record.
    static bool CheckDump(const void* data, size_t size);

    uint32_t GetCount() const;
    const ParticleDescription* GetRecords() const;
    const void* GetBlock() const { return m_Block.Data(); }
    uint32_t GetBlockSize() const { return uint32_t(m_Block.Size()); }
    bool OwnsBlock() const { return m_Block.IsOwned(); }
    void Clear() { m_Block.Reset(); }

private:
    void LoadXml();
    void BuildBlock(std::vector<ParticleDescription>& list);
    misc::CDumpBytes m_Block; // the dump lent by the pack, or an owned copy or table
};

} // namespace qz::graphics
