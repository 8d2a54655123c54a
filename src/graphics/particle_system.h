#pragma once
#include <cstdint>
#include <vector>

#include "core/timer_wrapper.h"
#include "misc/color.h"
#include "graphics/particles_loader.h"
#include "misc/string.h"
#include "misc/vector.h"

namespace qz::core {
class CTimer;
}

namespace qz::graphics {

class CRenderer;
class CTexture;

// One live particle. Colours are bytes in the order red, green, blue, alpha.
struct Particle {
    float Angle;
    float SpinRate1, SpinRate2; // radians per ms, first and second half of life
    float Size;
    float SizeRate1, SizeRate2; // per ms
    float Gravity;
    float Wind;
    float RadialAcceleration;
    float TangentialAcceleration;
    uint16_t Life; // ms, at most 65500
    uint16_t Age;
    uint8_t StartColor[4];
    uint8_t MidColor[4];
    uint8_t EndColor[4];
    misc::Vector<float> Position;
    misc::Vector<float> Velocity; // pixels per second
    misc::Vector<short> Origin;   // spawn point, moved along with the emitter
};

// Where every random draw of the particle systems comes from: a float in 0 to 1. The game installs
// its generator; a test hands in its own.
using ParticleRandomSource = float (*)();
void SetParticleRandomSource(ParticleRandomSource source);
// Whether drawing counts particles for the workload report (debug level 2 and up).
void SetParticleWorkloadCounting(bool on);
// a + r * (b - a) with one draw.
float RandomBetween(float a, float b);

// The 2D particle emitter: a copy of one description, a pool of particles moved under their own
// forces and drawn as rotated, scaled, colour-faded quads of one texture.
class CParticleSystem {
public:
    enum Flags : int32_t {
        IsAdditive = 0x200,
        IsContinuous = 0x800,
        IsBurst = 0x1000,
        IsOrientByMotion = 0x2000,
        IsStopEmit = 0x8000,
        IsRandomSpin = 0x20000,
        IsGravityBySize = 0x40000,
        IsGravityInverse = 0x80000,
        IsWind = 0x100000,
        IsWindBySize = 0x200000,
        IsWindInverse = 0x400000,
        IsMoveWithEmitter = 0x800000,
        IsEmitOnOutline = 0x1000000,
        IsRadialFromEmitter = 0x2000000,
    };
    static constexpr int MaxParticles = 512;

    // Takes over the timer (may be null).
    explicit CParticleSystem(core::CTimer* timer = nullptr);
    // The copy gets a clone of the timer in the same group.
    CParticleSystem(const CParticleSystem& other) = default;
    CParticleSystem& operator=(const CParticleSystem& other) = default;
    ~CParticleSystem() = default;

    bool LoadById(const StringA88& id);
    bool LoadTexture(const StringA88& id);
    void Update();
    void Step(uint32_t dt);
    void AdvanceTime(uint32_t total, uint32_t step);
    void Render(CRenderer& renderer) const;
    void Reset();
    void RearmBurst() { m_BurstPending = true; }
    bool IsDead() const;
    int GetLifeParticlesCount() const { return m_LiveCount; }
    void Pause(bool pause);
    bool IsPaused() const;
    void SetTimer(core::CTimer* timer) { m_Timer.Reset(timer); }
    core::CTimer* GetTimer() const { return m_Timer.Get(); }
    void SetLocation(float x, float y) { SetLocation(misc::Vector<float>(x, y)); }
    void SetLocation(const misc::Vector<float>& p);
    misc::Vector<float> GetEmitterPos() const { return m_Description.pos; }
    void DropOldPos() { m_PrevLocationValid = false; }
    int GetFlags() const { return m_Description.flags; }
    void SetFlags(int flags) { m_Description.flags = flags; }
    float GetEmission() const { return m_Description.emission; }
    void SetEmission(float emission);
    misc::Vector<float> GetEmiterSize() const { return m_Description.emiter_size; }
    void SetEmiterSize(const misc::Vector<float>& size) { m_Description.emiter_size = size; }
    void SetEmiterSize(float width, float height) { m_Description.emiter_size = {width, height}; }
    void SetEmiterAngle(float radians) { m_Description.emiter_angle = radians; }
    void SetDirection(float degrees);
    void SetSpread(float degrees);
    void SetLifeTimeMax(float ms) { m_Description.life_time_max = ms > 0 ? ms : 0; }
    void SetLifeTimeMin(float ms) { m_Description.life_time_min = ms > 0 ? ms : 0; }
    void SetSize(float start, float mid, float end, float variation, float random);
    void SetColors(const Color& start, const Color& mid, const Color& end);
    void SetWindDirection(float radians);
    void SetMotionAngle(float radians) { m_MotionAngle = radians; }
    void SetExtraAngle(float radians) { m_ExtraAngle = radians; }
    void SetScale(const misc::Vector<float>& scale) { m_Scale = scale; }
    int GetMaxParticles() const { return m_Description.max_life_particles; }
    void SetMaxParticles(int n) { m_Description.max_life_particles = n > 0 ? n : 0; }
    const ParticleDescription& GetDescription() const { return m_Description; }
    ParticleDescription& GetDescription() { return m_Description; }
    const StringA88& GetTextureId() const { return m_Description.tex_id; }

    // Inspection for tests and tools.
    const Particle& GetParticle(int slot) const { return m_Particles[size_t(slot)]; }
    size_t GetParticleArraySize() const { return m_Particles.size(); }
    float GetPoolFactor() const { return m_PoolFactor; }
    float GetMotionAngle() const { return m_MotionAngle; }
    uint32_t GetElapsed() const { return m_Elapsed; }
    // Where the emitter moved from with the last SetLocation.
    const misc::Vector<float>& GetPrevLocation() const { return m_PrevLocation; }
    const CTexture* GetTexture() const { return m_Texture; }

private:
    void Integrate(uint32_t dt);
    void Emit(uint32_t dt);
    void EmitOne(Particle& p, float t, float along, const misc::Vector<float>& move);
    misc::Vector<float> EmitterOffset() const;

    std::vector<Particle> m_Particles;
    ParticleDescription m_Description;
    core::CTimerWrapper m_Timer;
    CTexture* m_Texture = nullptr;
    float m_MotionAngle = 0;
    uint32_t m_Elapsed = 0;
    misc::Vector<float> m_PrevLocation;
    float m_PoolFactor = -1;
    float m_EmissionAccumulator = 0;
    float m_ExtraAngle = 0;
    misc::Vector<float> m_Scale{1.f, 1.f};
    bool m_BurstPending = true;
    bool m_PrevLocationValid = false;
    uint16_t m_LiveCount = 0;
};

} // namespace qz::graphics
