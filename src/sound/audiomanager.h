/*
 * Declares the audio manager, which owns sound types by value in a name-keyed map and live sounds
 * through unique pointers in a handle-keyed map. Each live sound is built with a pointer to its
 * type and to the manager. Priority levels map to a live count and an attenuation, kept balanced
 * by the start and stop hooks. Group and global volumes start at 100.
 */
#pragma once
#include <cstdint>
#include <map>
#include <memory>

#include "misc/string.h"
#include "sound/sound.h"
#include "sound/soundtype.h"

namespace qz::sound {
class CSoundDecls;
struct SoundDecl;
}

namespace qz::core {

class CGroupTimer;
class CTimeManager;

// The single entry point to sound: declared sound types by name, live sounds by handle (counting
// up from 1, never reused), group and global volumes, the priority table, and the per-frame step.
// Main thread only.
class CAudioManager {
public:
    using Handle = uint32_t;
    using Name = StringA88;

    // Built on first use on the time manager singleton, with audio opened.
    static CAudioManager& Instance();
    // `time` is the time manager whose root group gets the "AudioManager" group; `openAudio`
    // false leaves OpenAL closed (no device: every Play returns 0).
    explicit CAudioManager(CTimeManager& time, bool openAudio = true);
    // Stops every live sound at once and frees it before the types and before OpenAL is shut down.
    ~CAudioManager();
    CAudioManager(const CAudioManager&) = delete;
    CAudioManager& operator=(const CAudioManager&) = delete;

    bool IsAudioAvailable() const { return m_AudioAvailable; }
    // Returns 0 for an unknown or unplayable type or a failed start. Otherwise it returns a handle
    // that stays valid until Update removes the stopped sound.
    Handle Play(const Name& name, float balance, float volume, int priority, int repeat, float speed);
    // As Play, but the new sound is put in `group` instead of its type's group.
    Handle PlayInGroup(const Name& name, const Name& group, float balance, float volume, int priority, int repeat,
                       float speed);
    // Stopped sounds remain reachable by handle until the next Update.
    bool Stop(Handle handle, float fadeTime);
    bool Stop(const Name& name, float fadeTime);
    void StopAll(float fadeTime);
    void StopGroup(const Name& group, float fadeTime);
    void Pause(const Name& group, bool pause);
    void PauseAll(bool pause);
    bool PauseById(Handle handle, bool pause);

    bool SetVolume(const Name& name, float volume, float time, float delay);
    bool SetVolume(Handle handle, float volume, float time, float delay);
    float GetVolume(const Name& name) const;
    float GetVolume(Handle handle) const;
    float GetMaxVolume(Handle handle) const;
    bool ChangeTypeVolume(const Name& name, float delta, float time, float delay);
    bool ChangeVolumeById(Handle handle, float delta, float time, float delay);
    // Clamped to 0..100 and reapplied to every live sound at once.
    void SetGroupVolume(const Name& group, float volume);
    float GetGroupVolume(const Name& group) const;
    void SetGlobalVolume(float volume);
    float GetGlobalVolume() const { return m_GlobalVolume; }
    void RegisterGroup(const Name& group);

    bool IsSound(const Name& name) const { return FindSoundTypeConst(name) != nullptr; }
    bool IsSound(Handle handle) const { return m_Sounds.count(handle) != 0; }
    int GetPriority(Handle handle) const;
    int GetRepeatCount(Handle handle) const;
    float GetBalance(Handle handle) const;
    float GetSpeed(Handle handle) const;
    bool SetTypePriority(const Name& name, int priority);
    int GetTypePriority(const Name& name) const;
    bool SetPriorityById(Handle handle, int priority);
    bool SetTypeRepeatCount(const Name& name, int count);
    int GetTypeRepeatCount(const Name& name) const;
    bool SetRepeatCountById(Handle handle, int count);
    bool SetTypeBalance(const Name& name, float balance, float time, float delay);
    float GetTypeBalance(const Name& name) const;
    bool SetBalanceById(Handle handle, float balance, float time, float delay);
    bool SetTypeSpeed(const Name& name, float speed);
    float GetTypeSpeed(const Name& name) const;
    bool SetSpeedById(Handle handle, float speed);
    bool SetConcurrentDelay(const Name& name, float delay);

    double GetLength(const Name& name) const;
    double GetLengthById(Handle handle) const;
    double GetPosition(Handle handle) const;
    bool SetPosition(Handle handle, float seconds);

    // When the value changes, the gain of sounds below `priority` is reapplied.
    void SetPriorityAttenuation(int priority, float attenuation);
    // The sum of the attenuations of higher levels that currently have live sounds.
    float GetPriorityAttenuation(int priority) const;

    // Read when a type loads; types already loaded keep their mode.
    void SetAllOnDemand(bool on) { m_AllOnDemand = on; }
    void UnloadAllOnDemandSounds();
    CGroupTimer* GetTimerGroup() const { return m_TimerGroup; }
    size_t GetLiveSoundCount() const { return m_Sounds.size(); }
    sound::CSoundType* FindSoundType(const Name& name);
    const sound::CSoundType* FindSoundTypeConst(const Name& name) const;
    const char* GetSoundTypeName(const sound::CSoundType* type) const;
    void LoadSoundTypes(const sound::CSoundDecls& decls);
    bool CreateSoundType(const sound::SoundDecl& decl, sound::CSoundType& type);
    bool StartSound(Handle handle, float balance, float volume, int priority, int repeat, float speed);
    void ClearSoundTypes();
    // Call once per frame: it releases stopped sounds and their priority counts and steps the
    // others. Above debug level 2, it also writes statistics at intervals of over 5000 ticks.
    void Update();
    // The application's debug level: above 2 the sound statistics files are written.
    void SetDebugLevel(int level) { m_DebugLevel = level; }
    // For tests: a tick count other than the system's for the statistics interval.
    void SetTickSourceForTest(uint32_t (*ticks)()) { m_Ticks = ticks; }
    sound::CSound* FindSound(Handle handle);

private:
    struct PriorityEntry {
        // The number of live sounds currently counted at this level.
        int liveCount = 0;
        // Summed by GetPriorityAttenuation for lower levels.
        float attenuation = 0.0f;
    };

    // Pre-incremented, so 0 stays free as Play's failure value.
    Handle NextSoundId() { return ++m_LastHandle; }
    // `group` null: the type's own group.
    Handle PlaySound(const Name& name, const Name* group, float balance, float volume, int priority, int repeat,
                     float speed);
    int TimerPauseDepth() const;
    void OnPriorityStarted(int priority);
    void OnPriorityStopped(int priority);
    void ApplyGainBelow(int priority);
    void ApplyGainToAll();
    void WriteStatistics();
    const sound::CSound* FindSoundConst(Handle handle) const;

    bool m_AudioAvailable = false;
    float m_GlobalVolume = 100.0f;
    CGroupTimer* m_TimerGroup = nullptr;
    // Entries stay after a sound stops until Update erases them.
    std::map<Handle, std::unique_ptr<sound::CSound>> m_Sounds;
    std::map<int, PriorityEntry> m_Priorities;
    std::map<Name, float> m_GroupVolumes;
    Handle m_LastHandle = 0;
    std::map<Name, sound::CSoundType> m_Types;
    // On by default, so every type loads on demand until this is switched off.
    bool m_AllOnDemand = true;
    bool m_OpenedAudio = false;
    int m_DebugLevel = 0;
    // False until the first Update above debug level 2 records a starting tick.
    bool m_StatTickSet = false;
    uint32_t m_StatTick = 0;
    // The letter of the next statistics file, cycling from A to Z.
    char m_StatLetter = 'A';
    uint32_t (*m_Ticks)() = nullptr;
};

} // namespace qz::core
