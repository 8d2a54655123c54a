// Particle descriptions from untrusted XML: every record read must be searchable and must run in
// a particle system without faults.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "graphics/particle_system.h"
#include "graphics/particles_loader.h"

using namespace qz::graphics;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The process-wide loader is used, and Clear at the end empties it, so the next input starts
    // with no records.
    CParticlesLoader& store = CParticlesLoader::Instance();
    // The load result is not checked; whatever records were stored are examined.
    store.LoadXmlData(data, size);
    const ParticleDescription* records = store.GetRecords();
    const uint32_t count = store.GetCount();
    // Only the first eight records are examined, which bounds each run; this includes duplicate
    // ids such as the second seed's two "x" records.
    for (uint32_t i = 0; i < count && i < 8; ++i) {
        if (!store.Find(records[i].id))
            __builtin_trap(); // every stored id must be found
        CParticleSystem system;
        // A record that does not load into a particle system is skipped, not treated as a finding.
        if (!system.LoadById(records[i].id))
            continue;
        // Time is advanced before the location is set, so the system runs from its initial
        // position and is then moved before the last step.
        system.AdvanceTime(64, 16);
        system.SetLocation(50, 50);
        system.Step(16);
    }
    store.Clear();
    return 0;
}

std::vector<std::vector<uint8_t>> qz::fuzz::MakeSeeds()
{
    auto text = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    // The first seed has every field set on one record; the second nests records two levels deep,
    // uses 1e9 and -1, and repeats the id "x" with a bare second record.
    return {
        text("<?xml version=\"1.0\" encoding=\"utf-8\"?><p><particle id=\"fire\" flags=\"2048\" emission=\"50\" "
             "life_time_max=\"500\" life_time_min=\"0\" max_life_particles=\"100\" emiter_type=\"1\" "
             "emiter_size=\"20 10\" size=\"1 2 0 0.5 0.2\" spin=\"0 1 2 0.5 0.1\" start_color=\"-1\" "
             "mid_color=\"4294967295\" pos=\"1 2\" tex_id=\"spark\"/></p>"),
        text("<?xml?><a><b><particle id=\"x\" flags=\"16777216\" emission=\"1e9\" life_time_max=\"1e9\" "
             "max_life_particles=\"-1\" emiter_size=\"0 0\" emiter_type=\"1\"/><particle id=\"x\"/></b></a>"),
    };
}
