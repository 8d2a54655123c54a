#pragma once
#include "sound/basesound.h"

namespace qz::core {
class CAudioManager;
}

namespace qz::sound {

class COpenALChannel;
class CSoundType;

// One playing (or paused) sound: a copy of its type's settings and pending fades, streamed by one
// pool channel. Owned by the audio manager; returns its channel to the pool when destroyed.
class CSound : public CBaseSound {
public:
    CSound(CSoundType* type, core::CAudioManager* manager);
    CSound(const CSound&) = delete;
    CSound& operator=(const CSound&) = delete;
    ~CSound() override;

    void ChangeVolume(float delta, float time, float delay) override;
    void SetPriority(int priority) override;
    void SetBalance(float balance, float time, float delay) override;
    void SetSpeed(float speed) override;

    bool Play(float balance, float volume, int priority, int repeat, float speed);
    void Pause();
    void Resume();
    void Stop(float fadeTime);
    void Update();
    bool IsPaused() const { return m_PauseCount > 0; }
    int GetPauseCount() const { return m_PauseCount; }
    void ApplyGain();
    int GetEffectiveVolume() const;
    double GetLength() const;
    double GetPosition() const;
    void SetPosition(float seconds);
    void SetVolumeValue(float volume);
    CSoundType* GetType() const { return m_Type; }
    COpenALChannel* GetChannel() const { return m_Channel; }

private:
    void CheckChannel();
    void OnChannelEnd();
    void ReleaseChannel();

    CSoundType* m_Type;
    COpenALChannel* m_Channel = nullptr;
    int m_PauseCount = 0;
    core::CAudioManager* m_Manager;
};

} // namespace qz::sound
