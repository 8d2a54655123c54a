/*
 * Runs a 2D particle effect from a description copied out of the particle loader. Update turns the
 * timer's frame delta into Step, which first ages and moves live particles (Integrate) and then
 * spawns new ones (Emit). Live particles are the first m_LiveCount entries of m_Particles, and a
 * dead one is overwritten by the last live one. Emit grows the vector to the pool size held in
 * max_life_particles. Render draws each particle as a textured, rotated and colour-interpolated
 * quad, clipped when needed, through the renderer's batcher. The random source and workload
 * counting are process-wide settings.
 */
#include "graphics/particle_system.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/timer.h"
#include "diag/log.h"
#include "graphics/particle_workload_stat.h"
#include "graphics/pixel_shader.h"
#include "graphics/primitive_batcher.h"
#include "graphics/quad_vertices.h"
#include "graphics/render_state.h"
#include "graphics/renderer.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "graphics/texture_manager.h"
#include "misc/float_matrix.h"

namespace qz::graphics {

using misc::Vector;

namespace {

// Shared by every particle system in the process.
ParticleRandomSource g_Random = nullptr;
bool g_CountWorkload = false;

// Without a source every draw is the middle of its range.
float Draw()
{
    return g_Random ? g_Random() : 0.5f;
}

// Divides by the length only when the vector is not close to zero.
Vector<float> Normalise(const Vector<float>& v)
{
    if (std::fabs(v.x) > 0.0001f || std::fabs(v.y) > 0.0001f) {
        const float length = std::sqrt(v.x * v.x + v.y * v.y);
        return {v.x / length, v.y / length};
    }
    return v;
}

// Truncation toward zero into a 16-bit coordinate; values beyond it (or not a number) stop at
// its ends rather than being undefined.
short TruncateToShort(float v)
{
    // Catches NaN and values at or below the lower end in one test. For example, 40000 gives
    // 32767, -1.9 gives -1 and NaN gives 0.
    if (!(v > -32768.f))
        return v != v ? 0 : -32768;
    if (v >= 32767.f)
        return 32767;
    return short(v);
}

// A colour value of a new particle: above 255 is 255, otherwise its low 8 bits.
uint8_t ColorByte(float v)
{
    if (v > 255.f)
        return 255;
    // NaN and values at or below the 32-bit minimum give 0. For example, 300 gives 255 and 128.9
    // gives 128.
    if (!(v > -2147483648.f))
        return 0;
    return uint8_t(int32_t(v));
}

// Pool sizes and particle counts come from floats in the data: conversions that cannot overflow.
int64_t TruncateCount(double v)
{
    // The result is clamped to plus or minus 1e15, and NaN gives 0.
    if (!(v > -1e15))
        return v != v ? 0 : int64_t(-1e15);
    return v > 1e15 ? int64_t(1e15) : int64_t(v);
}

int16_t Channel(const Color& c, int index)
{
    // Any index other than 0, 1 or 2 reads blue.
    switch (index) {
    case 0: return c.Alpha;
    case 1: return c.Red;
    case 2: return c.Green;
    default: return c.Blue;
    }
}

// Particle colour bytes are red, green, blue, alpha; draws go alpha, red, green, blue.
constexpr int kByteOfDraw[4] = {3, 0, 1, 2};

} // namespace

void SetParticleRandomSource(ParticleRandomSource source)
{
    g_Random = source;
}

void SetParticleWorkloadCounting(bool on)
{
    g_CountWorkload = on;
}

float RandomBetween(float a, float b)
{
    // Without a random source, RandomBetween(2, 6) is always 4.
    return a + Draw() * (b - a);
}

CParticleSystem::CParticleSystem(core::CTimer* timer) : m_Timer(timer)
{
    ParticleDescription::MakeDefault(m_Description);
    // The previous location starts at the default position, so a sweep before any SetLocation has
    // no length.
    m_PrevLocation = m_Description.pos;
}

bool CParticleSystem::LoadById(const StringA88& id)
{
    if (id.Empty())
        return false;
    const ParticleDescription* found = CParticlesLoader::Instance().Find(id);
    if (!found) {
        diag::CLog::Instance().Write("particle", diag::LogError, "cannot load particle: %s", id.c_str());
        return false;
    }
    std::memcpy(static_cast<void*>(&m_Description), found, sizeof m_Description);
    // The next SetLocation then starts a new path instead of sweeping from the old effect's
    // position.
    m_PrevLocationValid = false;
    // Recomputes the wind vector, which is not taken over from the copied direction.
    SetWindDirection(m_Description.wind_direction);

    // A missing texture only warns. Loading still succeeds, and m_Texture keeps whatever it held
    // before.
    if (!m_Description.tex_id.Empty() && !LoadTexture(m_Description.tex_id))
        diag::CLog::Instance().Write("particle", diag::LogWarning, "texture not found: %s",
                                     m_Description.tex_id.c_str());

    const ParticleDescription& d = m_Description;
    m_PoolFactor = 1;
    // A non-burst pool holds 1.5 times the lifespan, in seconds, of emission. For example, a
    // continuous effect with life_time_max 2000 and emission 30 gets factor 3 and a pool of 90. A
    // burst gets factor 1, so its pool equals its emission.
    if (!(d.flags & IsBurst)) {
        const float lifeSpan = (d.flags & IsContinuous) ? d.life_time_max : std::min(d.life_time_max, d.system_life_time);
        m_PoolFactor = 1.5f * lifeSpan / 1000.f;
    }
    int64_t n = TruncateCount(double(m_PoolFactor * d.emission));
    // A lower limit in the description wins, and a factor of -1 tells SetEmission not to grow the
    // pool later.
    if (d.max_life_particles < n) {
        n = d.max_life_particles;
        m_PoolFactor = -1;
    }
    // Compared as unsigned: a negative count is cut to the limit as well.
    if (n < 0 || n > MaxParticles)
        n = MaxParticles;
    // Emit reads this as the pool size.
    m_Description.max_life_particles = int32_t(n);
    return true;
}

bool CParticleSystem::LoadTexture(const StringA88& id)
{
    CTexture* texture = core::CTextureManager::Instance().GetItem(id.c_str());
    if (!texture)
        return false;
    m_Texture = texture;
    // Skips assigning the string to itself when the id is the description's own texture id, as it
    // is when called from LoadById.
    if (&id != &m_Description.tex_id)
        m_Description.tex_id = id;
    return true;
}

void CParticleSystem::Update()
{
    core::CTimer* timer = m_Timer.Get();
    // A paused system waits: a step of 0 would still let a pending burst out.
    if (!timer || timer->IsPaused())
        return;
    // A timer running backwards has a negative step: particles do not run backwards.
    const int delta = timer->GetFrameDelta();
    Step(delta > 0 ? uint32_t(delta) : 0u);
}

void CParticleSystem::Step(uint32_t dt)
{
    // Existing particles move before new ones are born, so a newborn only carries the age t that
    // Emit gives it.
    Integrate(dt);
    Emit(dt);
}

// Advances in equal steps, moving the timer along with each one. For example, total 250 with step
// 100 gives steps at t0+100 and t0+200, then the timer is set to t0+250 and a final Step(50) runs.
// The 64-bit sum keeps s+step from wrapping.
void CParticleSystem::AdvanceTime(uint32_t total, uint32_t step)
{
    if (total == 0)
        return;
    core::CTimer* timer = m_Timer.Get();
    const uint32_t t0 = timer ? uint32_t(timer->GetTime()) : 0u;
    // A step of 0 would never get anywhere: the whole time then goes in one step.
    if (step == 0)
        step = total;
    uint32_t s = 0;
    while (uint64_t(s) + step < total) {
        s += step;
        if (timer)
            timer->SetTime(int(t0 + s));
        Step(step);
    }
    if (timer)
        timer->SetTime(int(t0 + total));
    Step(total - s);
}

void CParticleSystem::Reset()
{
    if (core::CTimer* timer = m_Timer.Get())
        timer->SetTime(0);
    // The vector keeps its storage. A live count of 0 hides the old particles, and the burst is
    // armed again.
    m_Elapsed = 0;
    m_BurstPending = true;
    m_LiveCount = 0;
}

bool CParticleSystem::IsDead() const
{
    // A burst counts as dead whenever no particle is live. A continuous effect never dies. Any
    // other effect dies once its system lifetime has passed and it has no live particles.
    if (m_Description.flags & IsBurst)
        return m_LiveCount == 0;
    if (m_Description.flags & IsContinuous)
        return false;
    return float(m_Elapsed) > m_Description.system_life_time && m_LiveCount == 0;
}

void CParticleSystem::Pause(bool pause)
{
    if (core::CTimer* timer = m_Timer.Get())
        timer->Pause(pause);
}

bool CParticleSystem::IsPaused() const
{
    core::CTimer* timer = m_Timer.Get();
    return timer && timer->IsPaused();
}

void CParticleSystem::SetLocation(const Vector<float>& p)
{
    // Origins shift by the move truncated to shorts, while positions shift by the exact move and
    // only with IsMoveWithEmitter. For example, moving from (10,10) to (15.7,8) shifts origins by
    // (5,-2).
    const Vector<float> d = p - m_Description.pos;
    const Vector<short> shift(TruncateToShort(d.x), TruncateToShort(d.y));
    const bool moveWith = (m_Description.flags & IsMoveWithEmitter) != 0;
    for (Particle& particle : m_Particles) {
        particle.Origin.x = short(particle.Origin.x + shift.x);
        particle.Origin.y = short(particle.Origin.y + shift.y);
        if (moveWith)
            particle.Position += d;
    }
    // The angle comes from the move's direction. A move straight down, (0,5), gives 0, and a move
    // to the right gives minus a quarter turn.
    if ((m_Description.flags & IsOrientByMotion) && (std::fabs(d.x) > 0.0001f || std::fabs(d.y) > 0.0001f)) {
        const Vector<float> v = Normalise(d);
        // Rounding may leave the normalised component a hair beyond 1.
        m_MotionAngle = std::acos(std::clamp(v.y, -1.f, 1.f));
        if (v.x > 0)
            m_MotionAngle = -m_MotionAngle;
    } else {
        m_MotionAngle = 0;
    }
    // The first call after a load records the new point itself, so its sweep is empty. Later calls
    // record the position being left.
    if (!m_PrevLocationValid) {
        m_PrevLocation = p;
        m_PrevLocationValid = true;
    } else {
        m_PrevLocation = m_Description.pos;
    }
    m_Description.pos = p;
}

void CParticleSystem::SetEmission(float emission)
{
    // Zero, negative and NaN rates all store 0.
    if (!(emission > 0)) {
        m_Description.emission = 0;
        return;
    }
    // A positive factor ties the pool to the rate. The pool only grows here, up to MaxParticles.
    // For example, factor 3 with emission 50 raises a pool below 150 to 150.
    if (m_PoolFactor > 0) {
        const int64_t n = TruncateCount(double(m_PoolFactor * emission));
        if (n > m_Description.max_life_particles)
            m_Description.max_life_particles = int32_t(std::min<int64_t>(n, MaxParticles));
    }
    m_Description.emission = emission;
}

void CParticleSystem::SetDirection(float degrees)
{
    // Degrees are scaled by 6.29/360, so 90 becomes 1.5725. SetSpread uses the same scale.
    m_Description.direction = degrees / 360.f * 6.29f;
}

void CParticleSystem::SetSpread(float degrees)
{
    m_Description.spread = degrees / 360.f * 6.29f;
}

void CParticleSystem::SetSize(float start, float mid, float end, float variation, float random)
{
    // Layout: start, mid, end and variation are clamped to zero or more, and the random part keeps
    // its sign.
    float* s = m_Description.size;
    s[0] = std::max(start, 0.f);
    s[1] = std::max(mid, 0.f);
    s[2] = std::max(end, 0.f);
    s[3] = std::max(variation, 0.f);
    s[4] = random;
}

void CParticleSystem::SetColors(const Color& start, const Color& mid, const Color& end)
{
    m_Description.start_color = start;
    m_Description.mid_color = mid;
    m_Description.end_color = end;
}

void CParticleSystem::SetWindDirection(float radians)
{
    m_Description.wind_direction = radians;
    // Stored as a unit vector, which Integrate multiplies by each particle's wind strength.
    m_Description.wind = {std::cos(radians), std::sin(radians)};
}

void CParticleSystem::Integrate(uint32_t dt)
{
    // dt is in milliseconds. Velocities and accelerations use seconds (s), while spin and size
    // rates are per millisecond (fdt).
    const float s = float(dt) / 1000.f;
    const float fdt = float(dt);
    const int32_t flags = m_Description.flags;
    const Vector<float> windVector = m_Description.wind;
    for (uint32_t i = 0; i < m_LiveCount;) {
        Particle& p = m_Particles[i];
        // The age stops at the top of its range: a long step must not wrap it back to youth.
        p.Age = uint16_t(std::min<uint32_t>(uint32_t(p.Age) + std::min<uint32_t>(dt, 0xFFFF), 0xFFFF));
        // The last live particle takes this slot and i does not advance, so the moved particle is
        // still processed this pass. Particle order is not kept.
        if (p.Age > p.Life) {
            --m_LiveCount;
            p = m_Particles[m_LiveCount];
            continue;
        }
        // The first half of a life uses the rate-1 values and the rest uses rate 2. For example,
        // with Life 1000, ages below 500 use rate 1.
        if (p.Age < p.Life / 2) {
            p.Angle += p.SpinRate1 * fdt;
            p.Size += p.SizeRate1 * fdt;
        } else {
            p.Angle += p.SpinRate2 * fdt;
            p.Size += p.SizeRate2 * fdt;
        }
        // Radial and tangential forces act about the emitter's current position or about the
        // particle's own spawn origin.
        const Vector<float> centre =
            (flags & IsRadialFromEmitter) ? m_Description.pos : Vector<float>(float(p.Origin.x), float(p.Origin.y));
        const Vector<float> u = Normalise(p.Position - centre);
        // (-u.y, u.x) is u turned a quarter turn, the tangential direction.
        Vector<float> acc = u * p.RadialAcceleration + Vector<float>(-u.y, u.x) * p.TangentialAcceleration;
        if (flags & IsWind) {
            // Size-scaled wind and gravity are skipped for near-zero sizes, which also keeps the
            // inverse forms from dividing by zero.
            if (!(flags & IsWindBySize))
                acc += windVector * p.Wind;
            else if (p.Size > 0.00001f)
                acc += (flags & IsWindInverse) ? windVector * p.Wind / p.Size : windVector * p.Size * p.Wind;
        }
        p.Velocity += acc * s;
        if (!(flags & IsGravityBySize))
            p.Velocity.y += p.Gravity * s;
        else if (p.Size > 0.00001f)
            p.Velocity.y += (flags & IsGravityInverse) ? p.Gravity * s / p.Size : p.Size * p.Gravity * s;
        // Velocity changes first, and the position then moves with the new velocity.
        p.Position += p.Velocity * s;
        ++i;
    }
    m_Elapsed += dt;
    // Frees the storage when nothing is live. Emit allocates the pool again the next time it
    // spawns.
    if (m_LiveCount == 0)
        m_Particles.clear();
}

Vector<float> CParticleSystem::EmitterOffset() const
{
    const float W = m_Description.emiter_size.x, H = m_Description.emiter_size.y;
    const bool outline = (m_Description.flags & IsEmitOnOutline) != 0;
    Vector<float> off;
    // Type 0 is a rectangle and type 1 an ellipse. Any other type spawns at the centre.
    if (m_Description.emiter_type == 0) {
        if (outline) {
            // Walks the perimeter. For example, with W=10 and H=4 the perimeter is 28, and p=12
            // falls in the second branch, giving (5,0) on the right edge.
            const float p = Draw() * (2 * W + 2 * H);
            off = {-W / 2, -H / 2};
            if (p < W) {
                off.x += W - p;
            } else if (p < W + H) {
                off.x += W;
                off.y += W + H - p;
            } else if (p < 2 * W + H) {
                off.y += H;
                off.x += W - (2 * W + H - p);
            } else if (p < 2 * W + 2 * H) {
                off.y += H - (2 * W + 2 * H - p);
            }
        } else {
            off.y = Draw() * H - H / 2;
            off.x = Draw() * W - W / 2;
        }
    } else if (m_Description.emiter_type == 1) {
        if (outline) {
            const float a = Draw() * 6.29f;
            off = {std::cos(a) * W / 2, std::sin(a) * H / 2};
        } else {
            const float hw2 = (W / 2) * (W / 2), hh2 = (H / 2) * (H / 2);
            // Up to three uniform tries inside the box are kept only if they fall in the ellipse.
            // After that, a column x on the ellipse is chosen and y is drawn across that column's
            // height.
            for (int attempt = 0; attempt < 3; ++attempt) {
                const float y = Draw() * H - H / 2;
                const float x = Draw() * W - W / 2;
                // A flat ellipse has no inside: every try fails, as the division by zero would.
                if (hw2 != 0 && hh2 != 0 && x * x / hw2 + y * y / hh2 <= 1)
                    return {x, y};
            }
            const float a = Draw() * 3.145f;
            const float x = std::cos(a) * W / 2;
            const float e = std::fabs(std::sin(a) * H / 2);
            const float y = e - Draw() * 2 * e;
            off = {x, y};
        }
    }
    return off;
}

void CParticleSystem::EmitOne(Particle& p, float t, float along, const Vector<float>& move)
{
    const ParticleDescription& d = m_Description;
    const int32_t flags = d.flags;
    // The offset t within the step becomes the starting age, so particles born later in a step
    // start older.
    p.Age = uint16_t(uint32_t(t));

    const Vector<float> off = EmitterOffset();
    const float dist = std::sqrt(off.x * off.x + off.y * off.y);
    const Vector<float> u = Normalise(off);
    // The emitter shape turns with the emitter angle and against the motion and extra angles.
    const float theta = d.emiter_angle - m_MotionAngle - m_ExtraAngle;
    const float c = std::cos(theta), sn = std::sin(theta);
    const Vector<float> turned(u.x * c + u.y * sn, u.y * c - u.x * sn);
    // move points back toward the previous location. Larger along, which means older births, sit
    // further back on the path the emitter swept this step.
    p.Position = m_PrevLocationValid ? d.pos + move * along + turned * dist : d.pos + turned * dist;
    p.Origin = {TruncateToShort(p.Position.x), TruncateToShort(p.Position.y)};

    p.RadialAcceleration = RandomBetween(d.rad_acc_min, d.rad_acc_max);
    p.Gravity = RandomBetween(d.grav_min, d.grav_max);
    p.Wind = (flags & IsWind) ? RandomBetween(d.wind_min, d.wind_max) : 0.f;
    p.TangentialAcceleration = RandomBetween(d.tang_acc_min, d.tang_acc_max);

    // The direction is centred on the spread. Angle 0 gives velocity (0, -speed).
    const float a = d.direction + m_MotionAngle + m_ExtraAngle - d.spread / 2 + Draw() * d.spread;
    const float speed = RandomBetween(d.start_speed_min, d.start_speed_max);
    p.Velocity = {std::sin(a) * speed, -std::cos(a) * speed};

    const float life = RandomBetween(d.life_time_min, d.life_time_max);
    // Life is clamped to 0..65500 ms.
    p.Life = life < 65500.f ? (life > 0 ? uint16_t(uint32_t(life)) : uint16_t(0)) : uint16_t(65500);
    // Lives of 0 or 1 ms have no halves: their rates stay 0 instead of dividing by zero.
    const float h = float(p.Life) / 2;
    auto rate = [h](float change) { return h > 0 ? change / h : 0.f; };

    float base[4];
    for (int k = 0; k < 4; ++k)
        base[k] = Draw() * float(Channel(d.base_var_color, k));
    for (int k = 0; k < 4; ++k) {
        const int start = Channel(d.start_color, k), mid = Channel(d.mid_color, k), end = Channel(d.end_color, k);
        // The start colour is drawn between start and a point var/255 of the way to mid. For
        // example, start 100, mid 200 and var 51 give a range of 100..120, plus the shared base
        // offset.
        const int towardMid = start + (mid - start) * Channel(d.var_color, k) / 255;
        const int byte = kByteOfDraw[k];
        p.StartColor[byte] = ColorByte(RandomBetween(float(start), float(towardMid)) + base[k]);
        p.MidColor[byte] = ColorByte(float(mid) + base[k]);
        p.EndColor[byte] = ColorByte(float(end) + base[k]);
    }

    const float sizeRandom = Draw() * d.size[4];
    // With Life 1000 (h=500), size[0]=1, size[1]=2 and no variation or randomness, Size starts at
    // 1 and SizeRate1 is 0.002 per ms, reaching 2 at mid-life.
    p.Size = RandomBetween(d.size[0], d.size[0] + (d.size[1] - d.size[0]) * d.size[3]) + sizeRandom;
    p.SizeRate1 = rate(sizeRandom + d.size[1] - p.Size);
    p.SizeRate2 = rate(d.size[2] - d.size[1]);

    const float spinRandom = Draw() * d.spin[4];
    const float a0 = d.spin[0] + m_MotionAngle + m_ExtraAngle;
    p.Angle = RandomBetween(a0, a0 + (d.spin[1] - d.spin[0]) * d.spin[3]) + spinRandom;
    p.SpinRate1 = rate(spinRandom + d.spin[1] + m_MotionAngle + m_ExtraAngle - p.Angle);
    p.SpinRate2 = rate(d.spin[2] - d.spin[1]);

    // Without a random source, Draw() is 0.5, so spins are never flipped.
    if ((flags & IsRandomSpin) && Draw() > 0.5f) {
        p.SpinRate1 = -p.SpinRate1;
        p.SpinRate2 = -p.SpinRate2;
    }
}

void CParticleSystem::Emit(uint32_t dt)
{
    ParticleDescription& d = m_Description;
    // Emission direction ignores any stale motion angle unless orientation by motion is on.
    if (!(d.flags & IsOrientByMotion))
        m_MotionAngle = 0;

    int64_t n = 0;
    if (d.flags & IsBurst) {
        // A burst releases its whole emission once per Reset.
        if (m_BurstPending) {
            n = std::max<int64_t>(TruncateCount(double(d.emission)), 0);
            m_BurstPending = false;
        }
    } else if ((d.flags & IsContinuous) || d.system_life_time > float(m_Elapsed)) {
        // Milliseconds add up until a full period has passed. For example, emission 30 gives a
        // period of 33.3 ms, so dt 50 emits 1 particle and keeps 16.7 ms.
        m_EmissionAccumulator += float(dt);
        if (d.emission > 0 && !(d.flags & IsStopEmit)) {
            const float period = 1000.f / d.emission;
            n = std::max<int64_t>(TruncateCount(double(m_EmissionAccumulator / period)), 0);
            m_EmissionAccumulator -= float(n) * period;
        } else {
            // Stopped or zero emission discards the leftover, so restarting does not release a
            // backlog at once.
            m_EmissionAccumulator = 0;
        }
    }

    const Vector<float> move = m_PrevLocation - d.pos;
    // The pool is allocated only when something is due. The resize keeps the live particles
    // already in it.
    const size_t pool = size_t(std::max(d.max_life_particles, 0));
    if (n > 0 && m_Particles.size() < pool)
        m_Particles.resize(pool);

    for (int64_t i = 0; i < n; ++i) {
        // Births spread evenly over the step. For example, n=4 and dt 20 give ages 0, 5, 10 and
        // 15.
        const float along = float(i) / float(n);
        const float t = along * float(dt);
        // t only grows with i: once past the longest life, every later index is skipped too.
        if (d.life_time_max < t)
            break;
        // Once the pool is full, the remaining births of this step are dropped.
        if (m_LiveCount >= pool)
            break;
        EmitOne(m_Particles[m_LiveCount++], t, along, move);
    }
}

void CParticleSystem::Render(CRenderer& renderer) const
{
    if (!m_Texture || m_LiveCount == 0)
        return;
    const CSurface* surface = m_Texture->GetSurface();
    if (!surface)
        return;
    CPrimitiveBatcher* batcher = renderer.GetBatcher();
    CRenderState* state = renderer.GetRenderState();
    if (!batcher || !state)
        return;

    const Color& current = state->GetColor();
    // A fully transparent render-state colour draws nothing.
    if (current.Alpha == 0)
        return;
    batcher->SetBlendMode((m_Description.flags & IsAdditive) ? BlendAdditive : BlendNormal);
    batcher->SetTexture(0, const_cast<CSurface*>(surface)->GetTexture());
    CPixelShader* shader = state->GetShader();
    batcher->SetPixelShader(shader ? shader->GetHandle() : nullptr);

    // Each particle channel is multiplied by the render state's colour, in the particle's red,
    // green, blue, alpha order.
    const float k[4] = {current.Red / 255.f, current.Green / 255.f, current.Blue / 255.f, current.Alpha / 255.f};
    const misc::FloatMatrix M = state->GetMatrix() * state->GetAspectMatrix();
    const int texWidth = m_Texture->GetWidth(), texHeight = m_Texture->GetHeight();
    const float W = float(texWidth) * m_Scale.x, H = float(texHeight) * m_Scale.y;
    const bool animated = m_Texture->IsAnimated();
    // The still UV rectangle is read once for all particles.
    const UVRect still = animated ? UVRect() : m_Texture->GetSurfaceRect();
    const bool statistics = g_CountWorkload;
    // Only a clip region can change the vertices; without one the clipper is skipped.
    const bool clip = !renderer.IsClippingOff() && state->GetClipRegion() != nullptr;
    // Lets the clipper send full batches of its output to the batcher while clipping.
    const CRenderState::ClipFlush flush = [batcher](const Vertex* v, uint32_t count) {
        batcher->DrawPrimitives(device::PtTriangleList, v, count);
    };

    for (uint32_t i = 0; i < m_LiveCount; ++i) {
        const Particle& p = m_Particles[i];
        // Particles smaller than 0.1 are skipped and are not counted in the statistics.
        if (p.Size < 0.1f)
            continue;
        if (statistics) {
            CParticleWorkloadStat& stat = CParticleWorkloadStat::Instance();
            stat.AddFillRate(m_Description.id, W * p.Size * H * p.Size, 1);
            stat.AddSourcePixels(m_Description.id, float(texWidth) * float(texHeight), 1);
        }
        const float x = p.Position.x, y = p.Position.y;
        const float hw = W / 2 * p.Size, hh = H / 2 * p.Size;
        const float x1 = x - hw, y1 = y - hh, x2 = x + hw, y2 = y + hh;
        // Each particle runs the texture's animation from its own birth, by age.
        const UVRect uv = animated ? m_Texture->GetFrameSurfaceRect(unsigned(m_Texture->GetFrameByTime(p.Age))) : still;

        // Corners turned about the particle's centre (translation, rotation, translation back),
        // then through M; the rotation is applied to the corner offsets directly.
        Vector<float> corners[4] = {{x1, y1}, {x2, y1}, {x1, y2}, {x2, y2}};
        if (std::fabs(p.Angle) > 0.01f) {
            const float ca = std::cos(p.Angle), sa = std::sin(p.Angle);
            for (Vector<float>& c : corners) {
                const float dx = c.x - x, dy = c.y - y;
                c = {x + dx * ca - dy * sa, y + dx * sa + dy * ca};
            }
        }

        // Colours blend start to mid over the first half of a life and mid to end over the second.
        // For example, Life 1000 at age 750 is halfway from mid to end.
        const int half = p.Life / 2;
        const uint8_t* from = p.Age < half ? p.StartColor : p.MidColor;
        const uint8_t* to = p.Age < half ? p.MidColor : p.EndColor;
        // With no half life the particle shows its end colour.
        const float t = half == 0 ? 1.f : (p.Age < half ? float(p.Age) : float(p.Age - half)) / float(half);
        uint32_t bytes[4];
        for (int c = 0; c < 4; ++c) {
            const float value = (float(from[c]) + (float(to[c]) - float(from[c])) * t) * k[c];
            // Only the low byte of the scaled value is kept.
            bytes[c] = uint32_t(int32_t(value)) & 0xFF;
        }
        // Packed as alpha, red, green, blue from the top byte down.
        const uint32_t color = (bytes[3] << 24) | (bytes[0] << 16) | (bytes[1] << 8) | bytes[2];

        // M applies after the per-particle rotation, so the rotation happens in the particle's own
        // space.
        for (Vector<float>& c : corners)
            c = c * M;
        // Sized for the clipper's largest output, not just the quad.
        Vertex v[CRenderState::ClipOutputVertices];
        MakeQuad(v, corners, uv, color);
        // The quad starts as 6 triangle-list vertices. Clipping may change the count, and fewer
        // than 3 vertices draw nothing.
        uint32_t count = 6;
        if (clip)
            state->Clip(v, count, CRenderState::ClipOutputVertices, flush);
        if (count >= 3)
            batcher->DrawPrimitives(device::PtTriangleList, v, count);
    }
}

} // namespace qz::graphics
