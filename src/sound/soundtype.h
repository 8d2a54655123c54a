#pragma once
#include <string>

#include "core/timer_wrapper.h"
#include "sound/basesound.h"

namespace qz::sound {

class COpenALChannel;

// One declared sound: its file, length, concurrency limits and the settings every play copies.
class CSoundType : public CBaseSound {
public:
    explicit CSoundType(core::CGroupTimer* timerGroup = nullptr);
    CSoundType(const CSoundType& other) = default; // clones the timer
    CSoundType& operator=(const CSoundType& other) = default;
    ~CSoundType() override;

    // Fails when the file is neither in the game pack nor on disk. The on-demand flag changes
    // nothing: every play streams the file.
    bool Load(const char* file, int maxConcurrent, bool onDemand);
    void Unload() {}
    COpenALChannel* AcquireChannel();
    double GetLength() const { return m_Length; }
    void OnInstanceStarted();
    void OnInstanceStopped();
    bool CanPlay() const;
    int GetMaxConcurrent() const { return m_MaxConcurrent; }
    void SetConcurrentDelay(float delay) { m_ConcurrentDelay = delay; }
    float GetConcurrentDelay() const { return m_ConcurrentDelay; }
    int GetLiveCount() const { return m_LiveCount; }
    const std::string& GetFile() const { return m_File; }
    // The id it was declared under, for its log lines.
    void SetName(const std::string& name) { m_Name = name; }
    // Logs, once for this sound, that its file plays only in part (the decoder skipped damage).
    void ReportDamagedFile();

private:
    float TimerNow() const;

    std::string m_File;
    std::string m_Name;
    // A file that does not open, or plays only in part, is told to the log once, not at every play.
    bool m_OpenFailureLogged = false;
    bool m_DamageLogged = false;
    double m_Length = -1.0;
    int m_LiveCount = 0;
    int m_MaxConcurrent = -1;
    float m_LastStart = 0.0f;
    float m_ConcurrentDelay = -1.0f;
    core::CTimerWrapper m_Timer;
};

} // namespace qz::sound
