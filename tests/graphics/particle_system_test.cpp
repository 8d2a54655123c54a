// The particle system: pool sizes, emission over time, motion, end of life and the exact order of
// its random draws, on a test random source and a test clock.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "core/time_manager.h"
#include "core/timer.h"
#include "diag/log.h"
#include "graphics/particle_system.h"
#include "graphics/particles_loader.h"
#include "support/work_folder.h"

namespace {

using namespace qz::graphics;
using qz::StringA88;
using qz::misc::Vector;

// The game's generator formula on a seed of the test's choosing.
uint32_t g_Seed = 7;
// Multiplies the seed as a uint32_t, so it wraps modulo 2^32, then takes the 15 bits above bit 15
// and divides by 32767, giving a value from 0 to 1 inclusive. From the SetUp seed 12345: 12345 ×
// 16807 = 207482415, shifted right by 16 gives 3165, and 3165 / 32767 ≈ 0.0966.
float SeededRandom()
{
    g_Seed *= 16807u;
    // The mask keeps at most 32767, so the top draw is exactly 1.0, not just below it.
    return float((g_Seed >> 16) & 0x7FFF) / 32767.0f;
}

// Hands out a script of values and counts the draws.
std::vector<float> g_Script;
// Counts every draw, including draws past the end of the script, so a test can check how many
// draws one emission took; tests reset it before installing the scripted source.
size_t g_Drawn = 0;
float ScriptedRandom()
{
    // Draws past the end of the script return 0.5 instead of reading out of range.
    const float r = g_Drawn < g_Script.size() ? g_Script[g_Drawn] : 0.5f;
    ++g_Drawn;
    return r;
}

// Written to properties/particle.xml before the loader runs; each element is one system that a
// test loads by its id, and the attribute values set the numbers the tests expect.
const char* kDescriptions = R"(<?xml version="1.0"?>
<particles>
  <particle id="timed" emission="10" life_time_max="2000" life_time_min="2000" system_life_time="5000" max_life_particles="100"/>
  <particle id="continuous" flags="2048" emission="10" life_time_max="2000" system_life_time="5000" max_life_particles="100"/>
  <particle id="burst" flags="4096" emission="25" life_time_max="100" life_time_min="100" max_life_particles="25"/>
  <particle id="none" flags="2048" emission="10" life_time_max="2000" max_life_particles="0"/>
  <particle id="big" flags="2048" emission="1000" life_time_max="2000" max_life_particles="10000"/>
  <particle id="capped" flags="2048" emission="100" life_time_max="2000" max_life_particles="50"/>
  <particle id="negative" flags="2048" emission="100" life_time_max="2000" max_life_particles="-5"/>
  <particle id="slow" flags="2048" emission="3" life_time_max="60000" life_time_min="60000" max_life_particles="100"/>
  <particle id="mover" flags="4096" emission="1" emiter_type="2" pos="100 200" start_speed_min="100" start_speed_max="100"
            life_time_min="1000" life_time_max="1000" max_life_particles="10" size="1 1 1"/>
  <particle id="faller" flags="4096" emission="1" emiter_type="2" pos="100 200" start_speed_min="100" start_speed_max="100"
            grav_min="100" grav_max="100" life_time_min="1000" life_time_max="1000" max_life_particles="10"/>
  <particle id="trail" flags="2048" emission="1000" emiter_type="2" life_time_min="1000" life_time_max="1000" max_life_particles="100"/>
  <particle id="short" flags="4096" emission="2" emiter_type="2" life_time_min="0" life_time_max="1" max_life_particles="2" size="1 2 3"/>
  <particle id="long" flags="4096" emission="1" emiter_type="2" life_time_min="70000" life_time_max="90000" max_life_particles="1"/>
  <particle id="textured" tex_id="no_such_texture" emission="5"/>
</particles>
)";

// Sets up suite-wide descriptions and a work folder once, then gives each test the seeded random
// source and its own log file.
class ParticleSystemTest : public ::testing::Test {
protected:
    // Order matters: the folder must exist before the file is written, and the file must be
    // complete before Load reads it.
    static void SetUpTestSuite()
    {
        s_Folder = std::make_unique<qz::testing::WorkFolder>("qz_particle_system_", "properties");
        // The ofstream is a temporary, so it is flushed and closed at the end of this statement,
        // before Load opens the file.
        std::ofstream("properties/particle.xml") << kDescriptions;
        CParticlesLoader::Instance().Load();
        // A count of zero means the descriptions were not read, and every LoadById in the tests
        // would then fail.
        ASSERT_NE(CParticlesLoader::Instance().GetCount(), 0u);
    }
    // Releases the work folder once every test in the suite has run.
    static void TearDownTestSuite() { s_Folder.reset(); }
    void SetUp() override
    {
        // Resetting the seed here makes each test's draws independent of which tests ran before
        // it.
        g_Seed = 12345;
        SetParticleRandomSource(&SeededRandom);
        // The log file is named after the current test, so LogText reads only what this test
        // wrote.
        ASSERT_TRUE(qz::diag::CLog::Instance().Open((*s_Folder / (std::string(Name()) + ".qzlog")).string()));
    }
    void TearDown() override
    {
        // Puts back the default source, so a scripted source installed by one test does not carry
        // into the next.
        SetParticleRandomSource(nullptr);
        qz::diag::CLog::Instance().Close();
    }
    static const char* Name() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }
    // Returns the whole log file of the current test as one string.
    static std::string LogText()
    {
        // Flush first so lines still buffered by the log reach the file before it is read.
        qz::diag::CLog::Instance().Flush();
        std::ifstream f(*s_Folder / (std::string(Name()) + ".qzlog"));
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    static std::unique_ptr<qz::testing::WorkFolder> s_Folder;
};
std::unique_ptr<qz::testing::WorkFolder> ParticleSystemTest::s_Folder;

// The table expects emission times a factor (3 for these descriptions, 1 for burst) while that
// fits max_life_particles, clipped to 512: big gives 1000 × 3 = 3000 → 512. When the limit is
// smaller, it wins with factor -1 (capped: 300 > 50 → 50). A limit of 0 gives an empty pool, and a
// negative limit gives 512.
TEST_F(ParticleSystemTest, PoolSizeFollowsEmissionLifeAndTheLimits)
{
    struct Case {
        const char* id;
        // Expected pool size and pool factor for the id.
        int pool;
        float factor;
    } cases[] = {
        {"timed", 30, 3.0f},     {"continuous", 30, 3.0f}, {"burst", 25, 1.0f},     {"none", 0, -1.0f},
        {"big", 512, 3.0f},      {"capped", 50, -1.0f},    {"negative", 512, -1.0f},
    };
    for (const Case& c : cases) {
        CParticleSystem s;
        ASSERT_TRUE(s.LoadById(c.id)) << c.id;
        EXPECT_EQ(s.GetMaxParticles(), c.pool) << c.id;
        EXPECT_FLOAT_EQ(s.GetPoolFactor(), c.factor) << c.id;
    }
}

// With factor 3 the pool becomes emission × 3, but only when that is larger: 5 gives 15, below 30,
// so it stays 30; 20 gives 60; 1000 gives 3000, cut to 512. A negative emission is stored as 0 and
// leaves the pool alone.
TEST_F(ParticleSystemTest, SetEmissionGrowsThePoolOnlyWithAPositiveFactorAndNeverBeyond512)
{
    CParticleSystem s;
    s.LoadById("timed"); // factor 3, pool 30
    s.SetEmission(5);
    EXPECT_EQ(s.GetMaxParticles(), 30); // never shrinks
    s.SetEmission(20);
    EXPECT_EQ(s.GetMaxParticles(), 60);
    s.SetEmission(1000);
    EXPECT_EQ(s.GetMaxParticles(), 512);
    EXPECT_EQ(s.GetEmission(), 1000.f);
    s.SetEmission(-3);
    EXPECT_EQ(s.GetEmission(), 0.f);
    EXPECT_EQ(s.GetMaxParticles(), 512);

    CParticleSystem capped;
    capped.LoadById("capped"); // factor -1
    // With factor -1 no emission makes the pool grow past its limit of 50.
    capped.SetEmission(10000);
    EXPECT_EQ(capped.GetMaxParticles(), 50);
}

// At 3 per second a particle is due every 333.3 ms, while a 16 ms frame holds only 0.048 of one.
// The fraction must carry over between frames, or no particle would ever come out. Frame 21 (336
// ms) passes 333.3, frame 42 (672) passes 666.7 and frame 63 (1008) passes 1000.
TEST_F(ParticleSystemTest, AccumulatorCarriesTheRemainderBetweenFrames)
{
    CParticleSystem s;
    s.LoadById("slow"); // 3 per second
    std::vector<int> emittedAt;
    int last = 0;
    for (int frame = 1; frame <= 63; ++frame) {
        s.Step(16);
        // Lives are 60 s, so no particle dies here and a change in the count can only be a new
        // emission.
        if (s.GetLifeParticlesCount() != last) {
            emittedAt.push_back(frame * 16);
            last = s.GetLifeParticlesCount();
        }
    }
    // Due every 333.3 ms: the frames that pass those times.
    EXPECT_EQ(emittedAt, (std::vector<int>{336, 672, 1008}));
    EXPECT_FALSE(s.IsDead());
}

// A burst sends its whole pool in the first step and gives particle i an age of i/25 of that step.
// After 25 ms the ages are 0 to 24.
TEST_F(ParticleSystemTest, BurstEmitsOnceWithSpreadAgesAndDiesWithItsParticles)
{
    CParticleSystem s;
    s.LoadById("burst");
    // Before any emission the system counts as dead.
    EXPECT_TRUE(s.IsDead()); // nothing emitted yet
    s.Step(25);
    ASSERT_EQ(s.GetLifeParticlesCount(), 25);
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(s.GetParticle(i).Age, i) << i; // i / 25 of the 25 ms step
    EXPECT_FALSE(s.IsDead());
    s.Step(50);
    EXPECT_EQ(s.GetLifeParticlesCount(), 25);
    s.Step(50); // ages 100 to 124 against a life of 100: all but the youngest die
    EXPECT_EQ(s.GetLifeParticlesCount(), 1);
    // The youngest survived at an age equal to its life of 100; one more millisecond takes it
    // past, so a particle dies only once its age exceeds its life.
    s.Step(1);
    EXPECT_EQ(s.GetLifeParticlesCount(), 0);
    // Dead particles leave the array; they are not just left out of the live count.
    EXPECT_EQ(s.GetParticleArraySize(), 0u);
    EXPECT_TRUE(s.IsDead());
    s.Step(20);
    EXPECT_EQ(s.GetLifeParticlesCount(), 0); // no second burst
    // Reset lets the burst fire again on the next step.
    s.Reset();
    s.Step(20);
    EXPECT_EQ(s.GetLifeParticlesCount(), 25);
}

// Fifty steps of 100 ms end exactly at system_life_time.
TEST_F(ParticleSystemTest, TimedSystemStopsEmittingAndDiesAfterItsLifeTime)
{
    CParticleSystem s;
    s.LoadById("timed"); // 10 per second for 5 s, particles live 2 s
    for (int i = 0; i < 50; ++i)
        s.Step(100);
    EXPECT_EQ(s.GetElapsed(), 5000u);
    const int live = s.GetLifeParticlesCount();
    EXPECT_GT(live, 0);
    // Live particles can never exceed the pool of 10 × 3 = 30.
    EXPECT_LE(live, 30);
    EXPECT_FALSE(s.IsDead()); // elapsed equals system_life_time
    // After 2.1 s more, every particle from the 5 s of emission is past its 2 s life, and nothing
    // new is emitted past the system's lifetime, so the system is dead.
    s.Step(2100);
    EXPECT_EQ(s.GetLifeParticlesCount(), 0); // none new: emission stopped
    EXPECT_TRUE(s.IsDead());

    // This description has the same system_life_time as timed but different flags and no
    // life_time_min, and it is still alive after 100 s.
    CParticleSystem continuous;
    continuous.LoadById("continuous");
    continuous.Step(100000);
    EXPECT_FALSE(continuous.IsDead());
}

TEST_F(ParticleSystemTest, NoPoolNoParticles)
{
    CParticleSystem s;
    ASSERT_TRUE(s.LoadById("none"));
    for (int i = 0; i < 10; ++i)
        s.Step(100);
    EXPECT_EQ(s.GetLifeParticlesCount(), 0);
    // A system never loaded has a pool of 0 and emits nothing.
    CParticleSystem fresh; // never loaded: pool 0
    fresh.Step(1000);
    EXPECT_EQ(fresh.GetLifeParticlesCount(), 0);
}

TEST_F(ParticleSystemTest, ParticleMovesByItsVelocityAndGravityStepByStep)
{
    CParticleSystem mover;
    mover.LoadById("mover");
    // The first step emits at the emitter, and the test expects that step to leave the particle at
    // (100, 200) unmoved.
    mover.Step(20);
    ASSERT_EQ(mover.GetLifeParticlesCount(), 1);
    EXPECT_FLOAT_EQ(mover.GetParticle(0).Position.x, 100.f);
    EXPECT_FLOAT_EQ(mover.GetParticle(0).Position.y, 200.f);
    // Ten steps of 10 ms at speed 100 move it 10 units toward smaller y.
    for (int i = 0; i < 10; ++i)
        mover.Step(10);
    EXPECT_NEAR(mover.GetParticle(0).Position.x, 100.f, 1e-4);
    EXPECT_NEAR(mover.GetParticle(0).Position.y, 190.f, 1e-3); // direction 0 is up the screen

    CParticleSystem faller;
    // Gravity 100 adds 1 to the velocity each 10 ms step before the move. The steps move by (-100
    // + k) / 100 for k = 1..10, a total of -10 + 0.55. Moving before adding gravity would use k =
    // 0..9 and land at 190.45.
    faller.LoadById("faller");
    faller.Step(20);
    for (int i = 0; i < 10; ++i)
        faller.Step(10);
    // Velocity -100 + k after step k, each step moving by a hundredth of it.
    EXPECT_NEAR(faller.GetParticle(0).Position.y, 200.f - 10.f + 0.55f, 1e-3);
    EXPECT_NEAR(faller.GetParticle(0).Velocity.y, -90.f, 1e-3);
}

TEST_F(ParticleSystemTest, ParticlesOfOneStepLieAlongTheEmittersMove)
{
    CParticleSystem s;
    // The pool here is the limit of 100, since 1000 × 3 is larger.
    s.LoadById("trail"); // 1000 per second: 10 per 10 ms
    // The first call sets where the emitter starts, so the second counts as a move of 100 in x
    // during the next step.
    s.SetLocation(0, 0);
    s.SetLocation(100, 0);
    s.Step(10);
    ASSERT_EQ(s.GetLifeParticlesCount(), 10);
    for (int i = 0; i < 10; ++i) {
        // The ten particles of one step are spread evenly along the move. Particle 0 is at the new
        // spot (100), and each later one is 10 units further back, down to 10.
        EXPECT_NEAR(s.GetParticle(i).Position.x, 100.f - 10.f * float(i), 1e-3) << i;
        // Origin holds the position cut to a short.
        EXPECT_EQ(s.GetParticle(i).Origin.x, short(s.GetParticle(i).Position.x)) << i;
    }
    // Origins follow the emitter; positions do not without IsMoveWithEmitter.
    s.SetLocation(150.7f, 0);
    // Origins are updated to the new location, truncated: 150.7 gives 150.
    EXPECT_EQ(s.GetParticle(0).Origin.x, 150);
    EXPECT_NEAR(s.GetParticle(0).Position.x, 100.f, 1e-3);
    s.SetFlags(s.GetFlags() | CParticleSystem::IsMoveWithEmitter);
    s.SetLocation(160.7f, 0);
    // With IsMoveWithEmitter set, positions shift by the emitter's own move of 160.7 − 150.7 = 10,
    // not by the truncated origin.
    EXPECT_NEAR(s.GetParticle(0).Position.x, 110.f, 1e-3);
}

// The expected angles match atan2(-dx, dy) of the emitter's move: down the screen gives 0, up
// gives π, right gives -π/2 and left gives π/2.
TEST_F(ParticleSystemTest, MotionAngleFollowsTheEmitterWithOrientByMotion)
{
    CParticleSystem s;
    s.LoadById("trail");
    s.SetFlags(s.GetFlags() | CParticleSystem::IsOrientByMotion);
    struct Case {
        Vector<float> move;
        float angle;
    } cases[] = {
        {{0, 10}, 0.f},
        {{0, -10}, float(M_PI)},
        {{10, 0}, float(-M_PI / 2)},
        {{-10, 0}, float(M_PI / 2)},
        {{0, 0.00005f}, 0.f},
    };
    for (const Case& c : cases) {
        // Setting the angle to 1 first means an angle left over from an earlier case would show as
        // a failure.
        s.SetMotionAngle(1.f);
        s.SetLocation(s.GetEmitterPos() + c.move);
        EXPECT_NEAR(s.GetMotionAngle(), c.angle, 1e-5) << c.move.x << " " << c.move.y;
    }
    s.SetFlags(s.GetFlags() & ~CParticleSystem::IsOrientByMotion);
    s.SetLocation(s.GetEmitterPos() + Vector<float>(0, -10));
    EXPECT_EQ(s.GetMotionAngle(), 0.f);
}

// A life drawn from 70000 to 90000 is stored as 65500. The lone burst particle starts at age 0, so
// after 65000 ms it is still alive, and after 66000 ms it is past its life.
TEST_F(ParticleSystemTest, LongLivesStopAt65500AndAgesNeverWrap)
{
    CParticleSystem s;
    s.LoadById("long");
    s.Step(10);
    ASSERT_EQ(s.GetLifeParticlesCount(), 1);
    EXPECT_EQ(s.GetParticle(0).Life, 65500);
    s.Step(65000);
    EXPECT_EQ(s.GetLifeParticlesCount(), 1);
    s.Step(1000); // 16-bit arithmetic would wrap the age to 464 and keep the particle alive
    EXPECT_EQ(s.GetLifeParticlesCount(), 0);
}

TEST_F(ParticleSystemTest, LivesOfZeroAndOneMillisecondHaveFiniteRates)
{
    CParticleSystem s;
    // Lives of 0 or 1 ms make half a life tiny or zero, which is what the per-particle rate values
    // are divided by in the random-draw test.
    s.LoadById("short");
    g_Script = {};
    // A burst goes out even in a zero-length step.
    s.Step(0); // nothing emitted in a step of 0 ms for a continuous rate, but a burst goes out
    ASSERT_EQ(s.GetLifeParticlesCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const Particle& p = s.GetParticle(i);
        EXPECT_LE(p.Life, 1);
        EXPECT_TRUE(std::isfinite(p.SizeRate1) && std::isfinite(p.SizeRate2)) << i;
        EXPECT_TRUE(std::isfinite(p.SpinRate1) && std::isfinite(p.SpinRate2)) << i;
    }
    s.Step(0);
    EXPECT_TRUE(std::isfinite(s.GetParticle(0).Size));
    // Two milliseconds take both particles past lives of at most 1.
    s.Step(2);
    EXPECT_EQ(s.GetLifeParticlesCount(), 0);
}

TEST_F(ParticleSystemTest, AdvanceTimeStepsTheTimerAndNeverLoopsOnAZeroStep)
{
    // The clock always returns 0, so only the calls below move the timer.
    qz::core::CTimeManager manager([] { return 0.0; });
    CParticleSystem s(manager.AttachTimer());
    s.LoadById("trail");
    s.GetTimer()->SetTime(1000);
    // Advances the timer and the particles by 50 ms in steps of at most 20. Emission at 1000 per
    // second gives 50 particles, within the pool of 100.
    s.AdvanceTime(50, 20);
    EXPECT_EQ(s.GetTimer()->GetTime(), 1050);
    EXPECT_EQ(s.GetElapsed(), 50u);
    EXPECT_EQ(s.GetLifeParticlesCount(), 50);
    // A step size of 0 still advances the whole 30 ms instead of looping forever.
    s.AdvanceTime(30, 0);
    EXPECT_EQ(s.GetTimer()->GetTime(), 1080);
    EXPECT_EQ(s.GetElapsed(), 80u);
    // A total of 0 advances nothing.
    s.AdvanceTime(0, 20);
    EXPECT_EQ(s.GetElapsed(), 80u);
    // A step size larger than the total becomes one step of the total.
    s.AdvanceTime(0xFFFFFFF0u, 0xFFFFFFFFu); // a step beyond the total: one step, no wrap
    EXPECT_EQ(s.GetElapsed(), 80u + 0xFFFFFFF0u);

    CParticleSystem noTimer;
    noTimer.LoadById("trail");
    // AdvanceTime works without a timer; Update needs one to know how far to step.
    noTimer.AdvanceTime(40, 20);
    EXPECT_EQ(noTimer.GetElapsed(), 40u);
    noTimer.Update(); // no timer: nothing to step by
    EXPECT_EQ(noTimer.GetElapsed(), 40u);
    EXPECT_FALSE(noTimer.IsPaused());
}

TEST_F(ParticleSystemTest, UpdateStepsByTheTimersFrameAndPausesAreTheTimers)
{
    double now = 0;
    qz::core::CTimeManager manager([&now] { return now; });
    CParticleSystem s(manager.AttachTimer());
    s.LoadById("trail");
    // Updating the manager at 0 and then at 16 gives the timer a 16 ms frame, and s.Update steps
    // the particles by that frame.
    manager.Update();
    now = 16;
    manager.Update();
    s.Update();
    EXPECT_EQ(s.GetElapsed(), 16u);
    // While the timer is paused, Update leaves the elapsed time alone even though the clock moved
    // on.
    s.Pause(true);
    EXPECT_TRUE(s.IsPaused());
    now = 32;
    manager.Update();
    s.Update();
    EXPECT_EQ(s.GetElapsed(), 16u);
    s.Pause(false);
    EXPECT_FALSE(s.IsPaused());

    // The copy gets a timer of its own, at the same time and with the same particles.
    CParticleSystem copy(s);
    ASSERT_NE(copy.GetTimer(), nullptr);
    EXPECT_NE(copy.GetTimer(), s.GetTimer());
    EXPECT_EQ(copy.GetTimer()->GetTime(), s.GetTimer()->GetTime());
    EXPECT_EQ(copy.GetLifeParticlesCount(), s.GetLifeParticlesCount());
    // Reset zeroes the timer, elapsed time and particles of s only; the copy keeps its particles,
    // so copies share no particle state.
    s.Reset();
    EXPECT_EQ(s.GetTimer()->GetTime(), 0);
    EXPECT_EQ(s.GetElapsed(), 0u);
    EXPECT_EQ(s.GetLifeParticlesCount(), 0);
    EXPECT_NE(copy.GetLifeParticlesCount(), 0);
}

TEST_F(ParticleSystemTest, LoadFailuresAreLoggedAndKeepThePreviousDescription)
{
    CParticleSystem s;
    ASSERT_TRUE(s.LoadById("burst"));
    // Failed loads return false and leave the loaded description in place.
    EXPECT_FALSE(s.LoadById(""));
    EXPECT_FALSE(s.LoadById("missing"));
    EXPECT_STREQ(s.GetDescription().id.c_str(), "burst");
    // A missing texture does not fail the load; the texture stays null and a line is logged.
    EXPECT_TRUE(s.LoadById("textured"));
    EXPECT_EQ(s.GetTexture(), nullptr);
    const std::string log = LogText();
    EXPECT_NE(log.find("cannot load particle: missing"), std::string::npos);
    EXPECT_NE(log.find("texture not found: no_such_texture"), std::string::npos);
}

TEST_F(ParticleSystemTest, SettersKeepTheirRanges)
{
    CParticleSystem s;
    // A direction of 360 and a spread of 180 come back as 6.29 and 3.145, just above 2π and π.
    s.SetDirection(360);
    EXPECT_FLOAT_EQ(s.GetDescription().direction, 6.29f);
    s.SetSpread(180);
    EXPECT_FLOAT_EQ(s.GetDescription().spread, 3.145f);
    s.SetLifeTimeMax(-5);
    EXPECT_EQ(s.GetDescription().life_time_max, 0.f);
    // The first four sizes are raised to at least 0, while the fifth keeps its negative value.
    s.SetSize(-1, 2, -3, -4, -5);
    const float expected[5] = {0, 2, 0, 0, -5};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(s.GetDescription().size[i], expected[i]);
    s.SetMaxParticles(-3);
    EXPECT_EQ(s.GetMaxParticles(), 0);
    // The wind becomes the unit vector (cos, sin) of the angle: π/2 gives (0, 1).
    s.SetWindDirection(float(M_PI / 2));
    EXPECT_NEAR(s.GetDescription().wind.x, 0.f, 1e-6);
    EXPECT_NEAR(s.GetDescription().wind.y, 1.f, 1e-6);
}

// Every value of a new particle, from a script of draws in the documented order.
TEST_F(ParticleSystemTest, RandomDrawsComeInTheirDocumentedOrder)
{
    // Builds one burst particle and checks every value drawn for it: 22 draws, indices 0 to 21, in
    // the order position y, x, radial, gravity, wind, tangential, angle, speed, life, four base
    // variations, four start colours, size, spin and the spin-reversal draw.
    ParticleDescription d;
    ParticleDescription::MakeDefault(d);
    d.flags = CParticleSystem::IsBurst | CParticleSystem::IsWind | CParticleSystem::IsRandomSpin;
    d.emission = 1;
    d.max_life_particles = 1;
    d.emiter_type = 0;
    d.emiter_size = {10, 20};
    d.pos = {100, 100};
    d.rad_acc_min = 1, d.rad_acc_max = 3;
    d.grav_min = 10, d.grav_max = 20;
    d.wind_min = 4, d.wind_max = 8;
    d.tang_acc_min = -2, d.tang_acc_max = 2;
    d.direction = 0.5f, d.spread = 1.f;
    d.start_speed_min = 50, d.start_speed_max = 150;
    d.life_time_min = 1000, d.life_time_max = 2000;
    d.start_color = Color(int16_t(200), int16_t(100), int16_t(50), int16_t(0)); // alpha, red, green, blue
    d.mid_color = Color(int16_t(100), int16_t(200), int16_t(150), int16_t(250));
    d.end_color = Color(int16_t(0), int16_t(0), int16_t(0), int16_t(0));
    d.var_color = Color(int16_t(255), int16_t(255), int16_t(255), int16_t(255));
    d.base_var_color = Color(int16_t(10), int16_t(20), int16_t(30), int16_t(40));
    const float sizes[5] = {1, 2, 3, 0.5f, 0.4f}, spins[5] = {0.1f, 0.2f, 0.3f, 0.5f, 0.6f};
    std::copy(sizes, sizes + 5, d.size);
    std::copy(spins, spins + 5, d.spin);

    CParticleSystem s;
    // Copies d straight into the system's description, so no setter clamps any of these values.
    std::memcpy(static_cast<void*>(&s.GetDescription()), &d, sizeof d);
    // Draws 1/32 to 25/32 are all different and none is 0, so each value shows which draw it took;
    // r(k) repeats the same numbers.
    for (int i = 0; i < 25; ++i)
        g_Script.push_back(float(i + 1) / 32.f);
    g_Drawn = 0;
    SetParticleRandomSource(&ScriptedRandom);
    s.Step(16);
    ASSERT_EQ(s.GetLifeParticlesCount(), 1);
    EXPECT_EQ(g_Drawn, 22u);
    auto r = [](int k) { return float(k + 1) / 32.f; };
    const Particle& p = s.GetParticle(0);

    // Filled rectangle: y first, then x; no rotation.
    EXPECT_NEAR(p.Position.y, 100 + r(0) * 20 - 10, 1e-4);
    EXPECT_NEAR(p.Position.x, 100 + r(1) * 10 - 5, 1e-4);
    EXPECT_NEAR(p.RadialAcceleration, 1 + r(2) * 2, 1e-5);
    EXPECT_NEAR(p.Gravity, 10 + r(3) * 10, 1e-5);
    EXPECT_NEAR(p.Wind, 4 + r(4) * 4, 1e-5);
    EXPECT_NEAR(p.TangentialAcceleration, -2 + r(5) * 4, 1e-5);
    // The angle is direction − spread / 2 + r × spread: 0.5 − 0.5 + 7/32 = 0.21875.
    const float a = 0.5f - 0.5f + r(6) * 1.f, speed = 50 + r(7) * 100;
    EXPECT_NEAR(p.Velocity.x, std::sin(a) * speed, 1e-3);
    // Velocity is (sin a, -cos a) × speed, so angle 0 points toward smaller y, as in the mover
    // test.
    EXPECT_NEAR(p.Velocity.y, -std::cos(a) * speed, 1e-3);
    // int(1000 + 9/32 × 1000) = int(1281.25) = 1281, and h = 640.5 is half of it.
    const int life = int(1000 + r(8) * 1000);
    EXPECT_EQ(p.Life, life);
    const float h = float(life) / 2;

    // Base variations for alpha, red, green, blue, then the start values in the same order.
    const float base[4] = {r(9) * 10, r(10) * 20, r(11) * 30, r(12) * 40};
    const int start[4] = {200, 100, 50, 0}, mid[4] = {100, 200, 150, 250}, end[4] = {0, 0, 0, 0};
    // Alpha, red, green and blue are stored in bytes 3, 0, 1 and 2 of the particle colour arrays.
    const int byteOf[4] = {3, 0, 1, 2};
    // Values above 255 become 255; anything lower is truncated to an integer.
    auto byte = [](float v) { return v > 255 ? uint8_t(255) : uint8_t(int(v)); };
    for (int k = 0; k < 4; ++k) {
        // For alpha: 200 + 14/32 × (100 − 200) + 10/32 × 10 = 200 − 43.75 + 3.125 = 159.375,
        // stored as 159.
        const float s0 = float(start[k]) + r(13 + k) * float(mid[k] - start[k]) + base[k];
        EXPECT_EQ(p.StartColor[byteOf[k]], byte(s0)) << k;
        EXPECT_EQ(p.MidColor[byteOf[k]], byte(float(mid[k]) + base[k])) << k;
        EXPECT_EQ(p.EndColor[byteOf[k]], byte(float(end[k]) + base[k])) << k;
    }
    // With sr = 18/32 × 0.4 = 0.225, size = 1 + 19/32 × 0.5 + 0.225 = 1.521875. The first rate is
    // (0.225 + 2 − 1.521875) / 640.5, and the second is size[2] − size[1] = 1 spread over the same
    // half life.
    const float sr = r(17) * 0.4f;
    const float size = 1 + r(18) * (0.5f * 1) + sr;
    EXPECT_NEAR(p.Size, size, 1e-5);
    EXPECT_NEAR(p.SizeRate1, (sr + 2 - size) / h, 1e-7);
    EXPECT_NEAR(p.SizeRate2, 1.f / h, 1e-7);
    // pr = 20/32 × 0.6 = 0.375, and the angle is spin[0] + r × spin[0] × spin[3] + pr, in the same
    // pattern as size.
    const float pr = r(19) * 0.6f;
    const float angle = 0.1f + r(20) * (0.1f * 0.5f) + pr;
    EXPECT_NEAR(p.Angle, angle, 1e-5);
    // r(21) = 0.6875 > 0.5: the spin is reversed.
    EXPECT_NEAR(p.SpinRate1, -(pr + 0.2f - angle) / h, 1e-7);
    // The second rate is spin[2] − spin[1] = 0.1 over half the life, negated like the first.
    EXPECT_NEAR(p.SpinRate2, -(0.1f / h), 1e-7);
}

TEST_F(ParticleSystemTest, ColoursAboveTheRangeStopAt255)
{
    ParticleDescription d;
    ParticleDescription::MakeDefault(d);
    d.flags = CParticleSystem::IsBurst;
    d.emission = 1;
    d.max_life_particles = 1;
    d.emiter_type = 2;
    d.start_color = Color(int16_t(250), int16_t(250), int16_t(250), int16_t(250));
    d.var_color = Color(0u);
    d.base_var_color = Color(int16_t(255), int16_t(255), int16_t(255), int16_t(255));
    CParticleSystem s;
    std::memcpy(static_cast<void*>(&s.GetDescription()), &d, sizeof d);
    // Every draw is 20/255, so a base variation of 255 adds exactly 20 to each channel.
    g_Script.assign(30, 20.f / 255.f);
    g_Drawn = 0;
    SetParticleRandomSource(&ScriptedRandom);
    s.Step(1);
    ASSERT_EQ(s.GetLifeParticlesCount(), 1);
    for (int c = 0; c < 4; ++c) {
        // 250 + 20 = 270 must come out as 255; a plain byte conversion would wrap it to 14.
        EXPECT_EQ(s.GetParticle(0).StartColor[c], 255) << c;
        EXPECT_EQ(s.GetParticle(0).MidColor[c], 255) << c;
    }
}

// The checks treat type 0 as a rectangle and type 1 as an ellipse. A 40 × 20 size gives
// half-extents of 20 and 10, with a 0.001 allowance for float error.
TEST_F(ParticleSystemTest, EmitterShapesKeepParticlesInsideOrOnThem)
{
    struct Case {
        int type;
        bool outline;
    } cases[] = {{0, false}, {0, true}, {1, false}, {1, true}};
    for (const Case& c : cases) {
        ParticleDescription d;
        ParticleDescription::MakeDefault(d);
        d.flags = CParticleSystem::IsBurst | (c.outline ? CParticleSystem::IsEmitOnOutline : 0);
        d.emission = 200;
        d.max_life_particles = 200;
        d.emiter_type = c.type;
        d.emiter_size = {40, 20};
        d.life_time_min = d.life_time_max = 1000;
        CParticleSystem s;
        std::memcpy(static_cast<void*>(&s.GetDescription()), &d, sizeof d);
        // One 1 ms step sends the whole burst of 200.
        s.Step(1);
        ASSERT_EQ(s.GetLifeParticlesCount(), 200);
        for (int i = 0; i < 200; ++i) {
            const Vector<float> q = s.GetParticle(i).Position;
            EXPECT_LE(std::fabs(q.x), 20.001f) << c.type << c.outline;
            EXPECT_LE(std::fabs(q.y), 10.001f) << c.type << c.outline;
            if (c.type == 1 && c.outline) {
                // The ellipse outline equation with semi-axes 20 and 10.
                EXPECT_NEAR(q.x * q.x / 400 + q.y * q.y / 100, 1.f, 1e-3);
            }
            if (c.type == 0 && c.outline) {
                // On a rectangle outline each point lies on a vertical or a horizontal side.
                EXPECT_TRUE(std::fabs(std::fabs(q.x) - 20) < 1e-3 || std::fabs(std::fabs(q.y) - 10) < 1e-3)
                    << q.x << " " << q.y;
            }
        }
    }
    // A flat ellipse never divides by zero: its particles stay on the segment.
    ParticleDescription d;
    ParticleDescription::MakeDefault(d);
    d.flags = CParticleSystem::IsBurst;
    d.emission = 10;
    d.max_life_particles = 10;
    d.emiter_type = 1;
    // A width of 0 makes the x semi-axis 0; the y values must still be finite and inside the
    // 20-unit height.
    d.emiter_size = {0, 20};
    d.life_time_min = d.life_time_max = 1000;
    CParticleSystem s;
    std::memcpy(static_cast<void*>(&s.GetDescription()), &d, sizeof d);
    s.Step(1);
    for (int i = 0; i < s.GetLifeParticlesCount(); ++i) {
        EXPECT_TRUE(std::isfinite(s.GetParticle(i).Position.y));
        EXPECT_LE(std::fabs(s.GetParticle(i).Position.y), 10.001f);
    }
}

TEST_F(ParticleSystemTest, AFixedSeedGivesTheSameParticles)
{
    auto run = [] {
        // The seed is reset inside run, so both runs start from 99 whatever the earlier draws left
        // in g_Seed.
        g_Seed = 99;
        CParticleSystem s;
        s.LoadById("continuous");
        // A 30 × 30 emitter makes the positions depend on the draws, so equal output shows equal
        // draw sequences.
        s.SetEmiterSize(30, 30);
        for (int i = 0; i < 20; ++i)
            s.Step(16);
        std::vector<float> out;
        for (int i = 0; i < s.GetLifeParticlesCount(); ++i)
            out.insert(out.end(), {s.GetParticle(i).Position.x, s.GetParticle(i).Position.y, s.GetParticle(i).Size});
        return out;
    };
    const std::vector<float> a = run(), b = run();
    EXPECT_FALSE(a.empty());
    // The floats are compared exactly, so the two runs must match bit for bit.
    EXPECT_EQ(a, b);
}

} // namespace
