// Particle dumps from untrusted bytes: a dump that passes the check must be safe to search and
// to run particle systems from.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "graphics/particle_system.h"
#include "graphics/particles_loader.h"

using namespace qz::graphics;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The loader is the process-wide instance; Clear at the end empties it, so no records carry
    // over to the next input, including after a rejected dump.
    CParticlesLoader& store = CParticlesLoader::Instance();
    if (store.LoadDumpData(data, size)) {
        const ParticleDescription* records = store.GetRecords();
        const uint32_t count = store.GetCount();
        // Only the first eight records are searched and run, which bounds each input's time; a
        // count of zero skips the loop.
        for (uint32_t i = 0; i < count && i < 8; ++i) {
            const ParticleDescription* found = store.Find(records[i].id);
            // A record whose own id is not found again is skipped, not treated as a finding.
            if (!found)
                continue;
            CParticleSystem system;
            system.LoadById(found->id);
            system.SetLocation(10, 20);
            // The system is placed, advanced, moved to a new location and stepped once more, so a
            // step runs after a location change.
            system.AdvanceTime(100, 16);
            system.SetLocation(-30, 5);
            system.Step(33);
        }
    }
    store.Clear();
    return 0;
}

std::vector<std::vector<uint8_t>> qz::fuzz::MakeSeeds()
{
    const char* xml = "<?xml version=\"1.0\"?><p>"
                      "<particle id=\"fire\" flags=\"2048\" emission=\"50\" life_time_max=\"500\" life_time_min=\"100\" "
                      "max_life_particles=\"100\" emiter_type=\"1\" emiter_size=\"20 10\" size=\"1 2 0 0.5 0.2\" "
                      "spin=\"0 1 2 0.5 0.1\" start_color=\"-1\" grav_max=\"30\" tex_id=\"spark\"/>"
                      "<particle id=\"burst\" flags=\"17834496\" emission=\"30\" life_time_max=\"300\" "
                      "max_life_particles=\"30\" wind_max=\"5\" rad_acc_max=\"3\" tang_acc_min=\"-2\"/>"
                      "</p>";
    // The seed dump comes from a local loader after it reads two XML descriptions; unlike the fuzz
    // body, it does not use the shared instance.
    CParticlesLoader store;
    store.LoadXmlData(xml, std::strlen(xml));
    const auto* bytes = static_cast<const uint8_t*>(store.GetBlock());
    std::vector<std::vector<uint8_t>> seeds;
    seeds.emplace_back(bytes, bytes + store.GetBlockSize());
    // The second seed is an eight-byte input starting with "PAR".
    seeds.push_back({'P', 'A', 'R', 1, 0, 0, 0, 0});
    return seeds;
}
