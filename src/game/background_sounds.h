#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/timer_wrapper.h"
#include "misc/string.h"

namespace qz::core {
class CAudioManager;
class CTimeManager;
}

namespace game {

// The scenes' ambience: declared sounds that loop or come back after a random pause, each with
// a loudness factor per scene. The scripts insert the sounds, name the scene and call Update once
// a frame; the countdowns run on the game time of the root timer group. Main thread only.
class CBackgroundSounds {
public:
    static constexpr int kMaxEntries = 60;
    static constexpr int kMaxScenes = 45;

    struct SceneFactor {
        qz::StringA88 Scene;
        float Factor = 0;
    };
    struct Entry {
        qz::StringA88 Sound;
        std::vector<SceneFactor> Scenes; // at most kMaxScenes
        float BaseVolume = 0;
        float Countdown = -1; // -1: not counting
        float MinPause = -1;
        float MaxPause = -1;
        bool Loop = false;
        int32_t Handle = 0;
        bool Muted = false;
        bool Finished = false;
    };

    // The audio manager is bound here, so every operation works before the first Init.
    CBackgroundSounds(qz::core::CTimeManager& time, qz::core::CAudioManager& audio);
    CBackgroundSounds(const CBackgroundSounds&) = delete;
    CBackgroundSounds& operator=(const CBackgroundSounds&) = delete;

    // Forgets every entry; sounds that play go on.
    void Init();
    // The new entry's position, -1 when the list is full.
    int InsertSound(const std::string& sound, float countdown, float minPause, float maxPause, bool loop);
    void AddSceneInfoToSound(int position, const std::string& scene, float factor);
    void ReplaySound(int position);
    void Stop(const std::string& sound);
    void UpdateSoundsVolume(const std::string& scene);
    void Update();

    int GetEntryCount() const { return int(m_Entries.size()); }
    const Entry& GetEntry(int position) const { return m_Entries[size_t(position)]; }
    const qz::StringA88& GetCurrentScene() const { return m_CurrentScene; }

private:
    Entry* FindEntry(int position, const char* operation);
    float SceneVolume(const Entry& entry) const;

    qz::core::CAudioManager& m_Audio;
    std::vector<Entry> m_Entries;
    qz::core::CTimerWrapper m_Timer;
    qz::StringA88 m_CurrentScene;
};

// The background-sound player of the program, on the application's clock and audio manager,
// made on first use.
struct g_BackgroundSounds {
    static CBackgroundSounds& Instance();
};

} // namespace game
