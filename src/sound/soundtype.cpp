/*
 * Keeps one declared sound's file path and play limits, and opens a fresh streaming OpenAL channel
 * for each play. Load only records the file after checking that it exists. AcquireChannel asks the
 * pool for a channel each time, logs a failed open only once, and takes the sound's length from
 * the first channel it gets. OnInstanceStarted and OnInstanceStopped keep a live count and the
 * last start time, which CanPlay checks against the concurrency limit and the delay; a negative
 * limit or delay turns that check off.
 */
#include "sound/soundtype.h"

#include "core/game_pack.h"
#include "core/group_timer.h"
#include "core/timer.h"
#include "diag/log.h"
#include "sound/openalpool/openalpool.h"

namespace qz::sound {

CSoundType::CSoundType(core::CGroupTimer* timerGroup) : CBaseSound(timerGroup)
{
    // With no timer group there is no timer, so TimerNow returns 0 and the delay test compares
    // against a last start of 0.
    if (timerGroup)
        m_Timer.Reset(timerGroup->AttachTimer());
}

CSoundType::~CSoundType() = default;

bool CSoundType::Load(const char* file, int maxConcurrent, bool)
{
    // The limit is stored even when the load fails.
    m_MaxConcurrent = maxConcurrent;
    if (!file || !*file || !core::CGamePack::Instance().FileExists(file))
        return false;
    m_File = file;
    return true;
}

COpenALChannel* CSoundType::AcquireChannel()
{
    if (m_File.empty())
        return nullptr;
    COpenALPool* pool = GetPool();
    bool openFailed = false;
    // With no pool there is no channel and openFailed stays false, so nothing is logged.
    COpenALChannel* channel = pool ? pool->AllocateChannel(m_File.c_str(), &openFailed) : nullptr;
    if (openFailed && !m_OpenFailureLogged) {
        m_OpenFailureLogged = true;
        diag::CLog::Instance().Write("sound", diag::LogError,
                                     "Sound '%s': '%s' is not an Ogg Vorbis stream of one or two channels: not played",
                                     m_Name.c_str(), m_File.c_str());
    }
    // The length is measured once: a duration of 1.5 gives 1500. A negative result is clamped to
    // 0, so it is not measured again.
    if (channel && m_Length < 0.0) {
        m_Length = channel->GetDuration() * 1000.0;
        if (m_Length < 0.0)
            m_Length = 0.0;
    }
    return channel;
}

void CSoundType::ReportDamagedFile()
{
    if (m_DamageLogged)
        return;
    m_DamageLogged = true;
    diag::CLog::Instance().Write("sound", diag::LogError, "Sound '%s': '%s' is damaged: only part of it plays",
                                 m_Name.c_str(), m_File.c_str());
}

float CSoundType::TimerNow() const
{
    core::CTimer* timer = m_Timer.Get();
    return timer ? float(timer->GetTime()) : 0.0f;
}

void CSoundType::OnInstanceStarted()
{
    ++m_LiveCount;
    m_LastStart = TimerNow();
}

void CSoundType::OnInstanceStopped()
{
    // The guard keeps an unmatched stop from taking the count below zero.
    if (m_LiveCount > 0)
        --m_LiveCount;
}

bool CSoundType::CanPlay() const
{
    const bool underLimit = m_MaxConcurrent < 0 || m_LiveCount < m_MaxConcurrent;
    // Limit 2 with 2 live blocks a play. Delay 0.5, last start 10.0, now 10.3 also blocks, because
    // 10.3 is below 10.5.
    const bool delayOver = m_ConcurrentDelay < 0.0f || TimerNow() >= m_LastStart + m_ConcurrentDelay;
    return underLimit && delayOver;
}

} // namespace qz::sound
