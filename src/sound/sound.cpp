/*
 * Binds one playing sound to a pool channel. Play takes a channel from the sound's type, applies
 * the settings and starts it. Update is polled by the owner: it detects the channel's end, steps
 * the volume, balance and stop fades, and pushes the resulting gain. The type's count of running
 * instances is raised and lowered in pairs across play, repeat, pause, resume and stop. Channel
 * gain is the effective volume over 100, recomputed after each setting change.
 */
#include "sound/sound.h"

#include <cmath>

#include "sound/audiomanager.h"
#include "sound/openalpool/openalpool.h"
#include "sound/soundtype.h"

namespace qz::sound {

CSound::CSound(CSoundType* type, core::CAudioManager* manager)
    : CBaseSound(static_cast<const CBaseSound&>(*type)), m_Type(type), m_Manager(manager)
{
}

CSound::~CSound() { ReleaseChannel(); }

void CSound::ReleaseChannel()
{
    if (!m_Channel)
        return;
    // Asked before the channel goes back to the pool, while it still holds the file.
    if (m_Channel->IsStreamDamaged())
        m_Type->ReportDamagedFile();
    if (COpenALPool* pool = GetPool())
        pool->ReleaseChannel(m_Channel);
    m_Channel = nullptr;
}

void CSound::ChangeVolume(float delta, float time, float delay)
{
    CBaseSound::ChangeVolume(delta, time, delay);
    ApplyGain();
}

void CSound::SetPriority(int priority)
{
    CBaseSound::SetPriority(priority);
    ApplyGain();
}

void CSound::SetBalance(float balance, float time, float delay)
{
    CBaseSound::SetBalance(balance, time, delay);
    ApplyGain();
}

void CSound::SetSpeed(float speed)
{
    CBaseSound::SetSpeed(speed);
    ApplyGain();
}

void CSound::SetVolumeValue(float volume)
{
    // -2 leaves the volume as it is; a repeat replays with all -2 arguments. Otherwise, for
    // example, 150 becomes 100 and -5 becomes 0.
    if (volume == -2.0f)
        return;
    m_Volume = Clamp(volume, 0.0f, 100.0f);
}

bool CSound::Play(float balance, float volume, int priority, int repeat, float speed)
{
    // Any earlier channel is returned first, so one sound holds at most one channel.
    ReleaseChannel();
    m_Channel = m_Type->AcquireChannel();
    if (!m_Channel)
        return false;
    CBaseSound::SetBalance(balance, 0.0f, 0.0f);
    SetVolumeValue(volume);
    CBaseSound::SetPriority(priority);
    CBaseSound::SetRepeatCount(repeat);
    CBaseSound::SetSpeed(speed);
    m_Type->OnInstanceStarted();
    m_Channel->SetGain(float(GetEffectiveVolume()) / 100.0f);
    // With repeat -1 the channel loops by itself, and OnChannelEnd returns without counting.
    m_Channel->SetLooping(m_RepeatCount == -1);
    m_Channel->Start();
    return true;
}

int CSound::GetEffectiveVolume() const
{
    float v = m_Volume;
    if (m_Manager) {
        const float attenuation = m_Manager->GetPriorityAttenuation(m_Priority);
        // Example: volume 80, attenuation -25, group 50 and global 100 give 80 - 20 = 60, then 30,
        // then 30. The result is clamped to 0..100 and truncated, so the gain becomes 0.30.
        v = v + attenuation * v / 100.0f;
        v = v * (m_Manager->GetGroupVolume(m_Group) / 100.0f);
        v = v * (m_Manager->GetGlobalVolume() / 100.0f);
    }
    return int(Clamp(v, 0.0f, 100.0f));
}

void CSound::ApplyGain()
{
    if (m_Channel)
        m_Channel->SetGain(float(GetEffectiveVolume()) / 100.0f);
    CheckChannel();
}

void CSound::CheckChannel()
{
    // A stopped channel is not taken as an end while the sound is paused; having no channel at all
    // stops the sound.
    if (!IsPaused() && m_Channel && m_Channel->IsStopped())
        OnChannelEnd();
    if (!m_Channel)
        Stop(0.0f);
}

void CSound::OnChannelEnd()
{
    if (m_Stopped) {
        Stop(0.0f);
        return;
    }
    if (m_RepeatCount == -1)
        return; // loops inside its channel
    // Example: repeat 3 plays, ends with 2 left and replays, ends with 1 left and replays, then
    // reaches 0 and stops: three plays in all.
    --m_RepeatCount;
    if (m_RepeatCount > 0) {
        // Counted as stopped before Play counts it as started again, which keeps the type's count
        // balanced.
        m_Type->OnInstanceStopped();
        if (!Play(-2.0f, -2.0f, -2, -2, -2.0f)) {
            // Already taken out of the type's count above.
            m_Stopped = true;
            m_RepeatCount = 0;
        }
    } else {
        Stop(0.0f);
    }
}

void CSound::Pause()
{
    if (!m_Channel)
        return;
    // Only the first pause of a running sound takes it out of the type's count, and only that
    // pause reaches the channel. Nested pauses just raise m_PauseCount.
    if (m_PauseCount == 0 && !m_Stopped)
        m_Type->OnInstanceStopped();
    for (CFadeRamp& fade : m_VolumeFades)
        fade.SetPaused(true);
    m_BalanceFade.SetPaused(true);
    ++m_PauseCount;
    if (m_PauseCount == 1)
        m_Channel->Pause();
}

void CSound::Resume()
{
    if (!m_Channel || m_PauseCount == 0)
        return;
    // When the type may not play now, the sound stops while still paused. Stop sees IsPaused and
    // skips the count, which Pause already lowered.
    if (!m_Type->CanPlay()) {
        Stop(0.0f);
        return;
    }
    for (CFadeRamp& fade : m_VolumeFades)
        fade.SetPaused(false);
    m_BalanceFade.SetPaused(false);
    --m_PauseCount;
    if (m_PauseCount == 0) {
        if (!m_Stopped)
            m_Type->OnInstanceStarted();
        m_Channel->Unpause();
    }
}

void CSound::Stop(float fadeTime)
{
    // Zero stops at once. Otherwise the stop fade runs, and Update calls Stop(0) when it finishes.
    if (fadeTime == 0.0f) {
        if (!m_Stopped && !IsPaused())
            m_Type->OnInstanceStopped();
        m_Stopped = true;
        CBaseSound::SetRepeatCount(0);
    } else {
        m_StopFade = CFadeRamp(m_TimerGroup, 0.0f, fadeTime, 0.0f);
    }
}

void CSound::Update()
{
    if (m_Channel)
        m_Channel->CheckFinished();
    CheckChannel();

    bool faded = false;
    if (!m_VolumeFades.empty()) {
        float sum = 0.0f;
        // The steps of all volume fades are summed into one volume change per update, and finished
        // fades are dropped.
        for (auto it = m_VolumeFades.begin(); it != m_VolumeFades.end();) {
            sum += it->Step();
            if (it->IsFinished())
                it = m_VolumeFades.erase(it);
            else
                ++it;
        }
        CBaseSound::ChangeVolume(sum, 0.0f, 0.0f);
        faded = true;
    }
    if (!m_BalanceFade.IsIdle()) {
        CBaseSound::SetBalance(Clamp(m_Balance + m_BalanceFade.Step(), -1.0f, 1.0f), 0.0f, 0.0f);
        if (m_BalanceFade.IsFinished())
            m_BalanceFade = CFadeRamp();
        faded = true;
    }
    bool stoppedNow = false;
    if (!m_StopFade.IsIdle()) {
        m_StopFade.Step();
        if (m_StopFade.IsFinished()) {
            m_StopFade = CFadeRamp();
            Stop(0.0f);
            stoppedNow = true;
        }
    }
    // Gain and the end check run once, only when a fade moved and the sound did not stop in this
    // update.
    if (faded && !stoppedNow)
        ApplyGain();
}

double CSound::GetLength() const { return m_Type->GetLength(); }

double CSound::GetPosition() const
{
    if (!m_Channel)
        return 0.0;
    // Channel seconds become milliseconds. For example, a length of 2000 and 5.3 s give 5300,
    // which wraps to 1300.
    double p = m_Channel->GetPosition() * 1000.0;
    const double length = m_Type->GetLength();
    // A looping sound reports its place within the current loop; no length, no wrapping.
    if (length > 0.0 && length < p)
        p = std::fmod(p, length);
    return p;
}

void CSound::SetPosition(float seconds)
{
    if (m_Channel)
        m_Channel->Seek(seconds);
}

} // namespace qz::sound
