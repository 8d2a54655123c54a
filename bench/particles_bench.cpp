// Particles per millisecond with 10,000 live particles (20 systems of 500): moving them one frame,
// and batching them as sprites on the recording device; next to the batcher's own cost of one
// six-vertex sprite of the same texture and state.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "fixtures/imagewriter.h"
#include "graphics/direct3d.h"
#include "graphics/particle_system.h"
#include "graphics/particles_loader.h"
#include "graphics/primitive_batcher.h"
#include "graphics/renderer.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "graphics/texture_manager.h"
#include "graphics/textures_bindump.h"
#include "platforms/gl/recording_device.h"

using namespace qz;
using namespace qz::graphics;

namespace {

// Sets how many systems World builds; the live total read by the benchmarks is this times each
// system's particle count.
constexpr int kSystems = 20;

const char* kParticles = R"(<?xml version="1.0"?><p>
<particle id="bench" flags="2048" emission="500" emiter_type="1" emiter_size="600 400" pos="512 384"
          start_speed_min="20" start_speed_max="80" grav_min="10" grav_max="30" rad_acc_min="-5" rad_acc_max="5"
          life_time_min="1000" life_time_max="1000" max_life_particles="500" size="0.5 1 0.25 0.5 0.1"
          spin="0 3 6 0.5 0.2" start_color="-1" mid_color="-2130706433" end_color="16777215" tex_id="spark"/>
</p>)";

std::unique_ptr<device::ISystem> MakeRecordingSystem()
{
    return std::make_unique<device::CRecordingSystem>();
}

// One set-up for the whole run: a recording device, the spark texture and the description.
struct World {
    World()
    {
        namespace fs = std::filesystem;
        // The directory name carries the process id, so two runs at once do not write over each
        // other's fixture files.
        dir = fs::temp_directory_path() / ("qz_particles_bench_" + std::to_string(::getpid()));
        fs::create_directories(dir / "properties");
        old = fs::current_path();
        // The fixture files are written with relative paths and all loading below runs from this
        // directory; the old working directory is put back only once the systems are built.
        fs::current_path(dir);
        fixtures::WriteBytes("img/spark.png", fixtures::MakePng(std::vector<uint32_t>(16 * 16, 0xFFFFFFFFu), 16, 16));
        std::ofstream("properties/resources.xml")
            << "<?xml version=\"1.0\"?><r><surfaces><surface path=\"img/spark.png\"/></surfaces>"
               "<group id=\"g\"><image id=\"spark\" path=\"img/spark.png\"/></group></r>";
        auto* d3d = CDirect3D::Instance();
        d3d->SetSystemFactory(&MakeRecordingSystem);
        d3d->InitDevice(nullptr, 0, 0, false);
        static_cast<device::CRecordingDevice*>(d3d->GetDevice())->SetRecording(false);
        dump = new core::CTexturesBindump();
        // The dump has to be loaded before the texture manager builds its texture information from
        // it.
        dump->Load();
        core::CTextureManager::Instance().BuildTextureInformation(dump);
        CParticlesLoader::Instance().LoadXmlData(kParticles, std::strlen(kParticles));
        renderer = std::make_unique<CRenderer>();
        renderer->GetBatcher()->RestoreRenderStates();
        renderer->GetBatcher()->BeginScene();
        for (int i = 0; i < kSystems; ++i) {
            systems.emplace_back();
            systems.back().LoadById("bench");
            systems.back().AdvanceTime(1200, 16); // steady state: the pools are full
        }
        fs::current_path(old);
    }
    // Sums the systems' current live counts; the benchmarks call it after each pass, so each
    // iteration adds what was live after that pass.
    int Live() const
    {
        int n = 0;
        for (const CParticleSystem& s : systems)
            n += s.GetLifeParticlesCount();
        return n;
    }
    std::filesystem::path dir, old;
    core::CTexturesBindump* dump = nullptr;
    std::unique_ptr<CRenderer> renderer;
    std::vector<CParticleSystem> systems;
};

World& TheWorld()
{
    // Built on first call, before any timed loop starts, so the file writing and loading never
    // count toward an iteration; the object is never deleted.
    static World* world = new World();
    return *world;
}

void BM_ParticlesUpdate(benchmark::State& state)
{
    World& w = TheWorld();
    // Adds up the live counts of every iteration, e.g. three iterations at 10,000 live give
    // 30,000.
    int64_t particles = 0;
    for (auto _ : state) {
        for (CParticleSystem& s : w.systems)
            s.Step(16);
        particles += w.Live();
    }
    state.counters["live"] = double(w.Live());
    // kIsRate divides by the elapsed seconds, and the count was already divided by 1000, so the
    // result is per millisecond: 30,000 particles in 0.006 s give 30,000 / 1000 / 0.006 = 5,000.
    state.counters["particles_per_ms"] =
        benchmark::Counter(double(particles) / 1000.0, benchmark::Counter::kIsRate);
    state.SetItemsProcessed(particles);
}
BENCHMARK(BM_ParticlesUpdate)->Unit(benchmark::kMicrosecond);

void BM_ParticlesBatch(benchmark::State& state)
{
    World& w = TheWorld();
    int64_t particles = 0;
    for (auto _ : state) {
        // Rendering does not step the systems, so the live count stays the same on every iteration
        // of this benchmark.
        for (const CParticleSystem& s : w.systems)
            s.Render(*w.renderer);
        particles += w.Live();
    }
    state.counters["live"] = double(w.Live());
    state.counters["particles_per_ms"] =
        benchmark::Counter(double(particles) / 1000.0, benchmark::Counter::kIsRate);
    state.SetItemsProcessed(particles);
}
BENCHMARK(BM_ParticlesBatch)->Unit(benchmark::kMicrosecond);

// The batcher's own figure for the same sprite: six prepared vertices, same texture and state.
void BM_BatcherSixVertexSprite(benchmark::State& state)
{
    World& w = TheWorld();
    CPrimitiveBatcher* batcher = w.renderer->GetBatcher();
    CTexture* texture = core::CTextureManager::Instance().GetItem("spark");
    device::ITexture* deviceTexture = texture->GetSurface()->GetTexture();
    Vertex v[6];
    // Two triangles over a 16 x 16 square; each corner sets both the position offset and the
    // texture coordinate, so {16, 16} gives x = y = 116 and u = v = 1.
    const float corners[6][2] = {{0, 0}, {16, 0}, {0, 16}, {0, 16}, {16, 0}, {16, 16}};
    for (int i = 0; i < 6; ++i) {
        v[i].x = 100 + corners[i][0];
        v[i].y = 100 + corners[i][1];
        v[i].diffuse = 0xFFFFFFFFu;
        v[i].u = corners[i][0] / 16;
        v[i].v = corners[i][1] / 16;
    }
    for (auto _ : state) {
        // The blend, texture and shader are set on every iteration, so the figure includes these
        // three state calls along with the draw.
        batcher->SetBlendMode(BlendNormal);
        batcher->SetTexture(0, deviceTexture);
        batcher->SetPixelShader(nullptr);
        batcher->DrawPrimitives(device::PtTriangleList, v, 6);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BatcherSixVertexSprite);

// One particle drawn through the whole particle path, for the same comparison.
void BM_ParticleSprite(benchmark::State& state)
{
    World& w = TheWorld();
    const CParticleSystem& s = w.systems.front();
    // Read once, because Render leaves the system's particles unchanged; counting it per iteration
    // makes the time per item the time per particle sprite.
    const int live = s.GetLifeParticlesCount();
    int64_t sprites = 0;
    for (auto _ : state) {
        s.Render(*w.renderer);
        sprites += live;
    }
    state.SetItemsProcessed(sprites);
}
BENCHMARK(BM_ParticleSprite);

} // namespace
