/*
 * Wraps a particle system as a clip object, turning the clip's polygon, angle, position and flips
 * into system settings or a draw-time matrix. LoadParticle records the loaded system's emission
 * and emitter size as a baseline that every SetPoly scales from. Custom flag bits and Play/Stop
 * drive the system's pause and reset state. Pre-simulation advances a fresh system by the advance
 * time so it does not start empty.
 */
#include "misc/anim/particle_object.h"

#include <algorithm>
#include <cmath>

#include "core/time_manager.h"
#include "graphics/renderer.h"
#include "misc/anim/clip_services.h"
#include "misc/float_matrix.h"

namespace qz::misc::anim {

namespace {
// Lower bound of the reference size, so a tiny or zero emitter still gives a usable polygon and a
// non-zero divisor in SetPoly.
constexpr float kMinReferenceSize = 50.f;
constexpr uint32_t kPreSimulationStep = 20;
} // namespace

CParticleObject::CParticleObject(const StringA88& particleId)
    : CClipObject(nullptr), m_System(ClipTime().AttachTimer())
{
    SetFixEmit(true);
    m_System.SetTimer(ClipTime().AttachTimer());
    LoadParticle(particleId);
}

Vector<float> CParticleObject::GetReferenceSize() const
{
    return {std::max(m_BaseEmitterSize.x, kMinReferenceSize), std::max(m_BaseEmitterSize.y, kMinReferenceSize)};
}

void CParticleObject::PreSimulate()
{
    // A negative advance time counts as zero.
    m_System.AdvanceTime(uint32_t(std::max(m_AdvTime, 0)), kPreSimulationStep);
}

void CParticleObject::LoadParticle(const StringA88& particleId)
{
    m_System.Reset();
    if (!particleId.Empty())
        m_System.LoadById(particleId);
    PreSimulate();
    // Taken after loading, so later scaling always starts from the system's own values and never
    // from already scaled ones.
    m_BaseEmission = m_System.GetEmission();
    m_BaseEmitterSize = m_System.GetEmiterSize();
}

void CParticleObject::Load(const ClipObjectBase* d, LoadPathHelper* paths)
{
    if (d && d->type == CClipsLoader::TypeParticle) {
        const auto* part = d->Part<ClipObjectBase::ParticlePart>();
        // Pre-simulates with the time the object had before this record.
        LoadParticle(part->particleId);
        m_AdvTime = part->advTime;
        SetFixEmit(part->fixEmit);
        SetScaleMode(part->scale);
    }
    CClipObject::Load(d, paths);
}

void CParticleObject::SetFixEmit(bool fixEmit)
{
    m_FixEmit = fixEmit;
    // Each setter reapplies the current value so the system picks up the new mode. The location is
    // pushed, and the extra angle kept, only while fix emit is on.
    SetPosition(GetPos());
    m_System.DropOldPos();
    SetAngle(GetAngle());
    SetPoly(GetPoly());
}

void CParticleObject::SetScaleMode(bool scaleMode)
{
    m_ScaleMode = scaleMode;
    SetPoly(GetPoly());
}

void CParticleObject::SetPosition(const Vector<float>& pos)
{
    m_Position = pos;
    if (m_FixEmit)
        m_System.SetLocation(pos);
}

void CParticleObject::SetAngle(float angle)
{
    m_Angle = angle;
    m_System.SetExtraAngle(m_FixEmit ? angle : 0.f);
}

Poly<4> CParticleObject::GetPoly() const
{
    const Vector<float> ref = GetReferenceSize();
    const Vector<float> s(ref.x * m_Scale.x, ref.y * m_Scale.y);
    return Poly4FromRect(Rect<float>(-s.x / 2, -s.y / 2, s.x, s.y));
}

void CParticleObject::SetPoly(const Poly<4>& poly)
{
    const Vector<float> ref = GetReferenceSize();
    const Vector<float> d = poly.Points[2] - poly.Points[0];
    // Scale is the polygon diagonal over the reference size: reference 50×50 and corners (-50,-25)
    // to (50,25) give scale (2, 1).
    m_Scale = {std::fabs(d.x) / ref.x, std::fabs(d.y) / ref.y};
    // Without scale mode the area factor multiplies the emission, so base 10 becomes 20 at scale
    // (2, 1), and the emitter grows below.
    if (!m_ScaleMode) {
        m_System.SetEmission(m_BaseEmission * m_Scale.x * m_Scale.y);
        m_System.SetScale({1.f, 1.f});
    } else if (m_FixEmit) {
        m_System.SetScale(m_Scale);
    } else {
        // Scale mode without fix emit leaves the system unscaled; Draw applies the scale through
        // its matrix instead.
        m_System.SetEmission(m_BaseEmission);
        m_System.SetScale({1.f, 1.f});
        m_System.SetEmiterSize(m_BaseEmitterSize);
    }
    if (m_FixEmit || !m_ScaleMode)
        m_System.SetEmiterSize(m_BaseEmitterSize.x * m_Scale.x, m_BaseEmitterSize.y * m_Scale.y);
}

void CParticleObject::ResetPoly()
{
    // With unit scale GetPoly returns the reference rectangle, so SetPoly sets the scale back to
    // (1, 1) and reapplies the emission and emitter settings.
    m_Scale = {1.f, 1.f};
    SetPoly(GetPoly());
}

void CParticleObject::SetAdditiveBlend(bool on)
{
    const int flags = m_System.GetFlags();
    m_System.SetFlags(on ? flags | graphics::CParticleSystem::IsAdditive : flags & ~graphics::CParticleSystem::IsAdditive);
}

bool CParticleObject::IsAdditiveBlend() const
{
    return (m_System.GetFlags() & graphics::CParticleSystem::IsAdditive) != 0;
}

void CParticleObject::Reload()
{
    const StringA88 textureId = m_System.GetTextureId();
    m_System.LoadTexture(textureId);
}

void CParticleObject::SetCustomFlags(int flags)
{
    // Flags set while not playing only unpause the system; they are stored either way.
    if (GetAnimationState() != AnimationStatePlaying) {
        m_System.Pause(false);
    } else {
        // Bits are checked in order against the live state. Flags 5 on a paused system first
        // resume it, then bit 4 finds it running and resets and pauses it again.
        if ((flags & 1) && m_System.IsPaused()) {
            m_System.Pause(false);
            PreSimulate();
        }
        if ((flags & 2) && !m_System.IsPaused()) {
            m_System.Reset();
            PreSimulate();
        }
        if ((flags & 4) && !m_System.IsPaused()) {
            m_System.Reset();
            m_System.Pause(true);
        }
    }
    m_CustomFlags = flags;
}

void CParticleObject::Play()
{
    // Only a start from stopped resets the system. When any key point carries custom flag bit 1,
    // the system waits paused for that key.
    if (GetAnimationState() == AnimationStateStopped) {
        bool waitsForStart = false;
        const KeyPoint* keys = GetKeyPoints();
        for (int i = 0; keys && i < GetKeyPointCount() && !waitsForStart; ++i)
            waitsForStart = (keys[i].cf & 1) != 0;
        m_System.Reset();
        if (waitsForStart) {
            m_System.Pause(true);
        } else {
            m_System.Pause(false);
            PreSimulate();
        }
    }
    CClipObject::Play();
}

void CParticleObject::Stop()
{
    // The system is left unpaused after a stop.
    if (m_System.IsPaused())
        m_System.Pause(false);
    CClipObject::Stop();
}

void CParticleObject::Draw(graphics::CRenderer& renderer)
{
    if (!IsVisible() || m_Color.Alpha == 0)
        return;
    // The renderer colour is multiplied only when some channel is below 255.
    const bool tinted = m_Color.Red < 255 || m_Color.Green < 255 || m_Color.Blue < 255 || m_Color.Alpha < 255;
    if (tinted) {
        renderer.PushColor();
        renderer.SetColor(renderer.GetColor() * m_Color);
    }
    const bool flipX = (m_FlipFlags & FlipHorizontal) != 0, flipY = (m_FlipFlags & FlipVertical) != 0;
    const bool transformed = !m_FixEmit || flipX || flipY;
    if (transformed) {
        // The emitter's own location is mapped onto the object's position.
        const Vector<float> emitter = m_System.GetEmitterPos();
        const float sx = flipX ? -1.f : 1.f, sy = flipY ? -1.f : 1.f;
        FloatMatrix r;
        // Without fix emit the system stays unrotated and unscaled, so rotation, and in scale mode
        // the scale, come from the matrix. With fix emit only the flip mirroring is needed.
        if (!m_FixEmit) {
            r = MatrixRotation(GetAngle());
            if (m_ScaleMode)
                r = r * MatrixScale(sx * m_Scale.x, sy * m_Scale.y);
            else
                r = r * MatrixScale(sx, sy);
        } else {
            r = MatrixScale(sx, sy);
        }
        const FloatMatrix m =
            MatrixTranslation(-emitter.x, -emitter.y) * r * MatrixTranslation(m_Position.x, m_Position.y);
        renderer.PushMatrix();
        renderer.ApplyMatrix(m);
    }
    m_System.Render(renderer);
    if (transformed)
        renderer.PopMatrix();
    if (tinted)
        renderer.PopColor();
}

} // namespace qz::misc::anim
