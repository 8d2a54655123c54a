#pragma once
#include <cstdint>
#include <list>
#include <map>

#include "core/timer_wrapper.h"
#include "misc/string.h"

namespace qz::core {
class CAudioManager;
class CSettingsGroup;
class CTimeManager;
}

namespace game {

// The game's music: groups of tracks from "tracks_options", each heard through the volume of its
// own audio group (the group id) times a fade weight. Every group plays all the time once
// started; switching the active group cross-fades the weights. Main thread only.
class CTrackManager {
public:
    static constexpr int kMaxGroups = 5;
    static constexpr int kMaxTracks = 10;

    struct Track {
        qz::StringA88 PreTrack;
        qz::StringA88 Name;
        qz::StringA88 Type;
    };
    struct PlayRequest {
        bool Playing = false;
        int32_t Handle = -1;
        int32_t Track = -1;
        double EndTime = -1; // -1 until the request starts
        qz::StringA88 Sound;
    };
    struct TrackGroup {
        std::list<PlayRequest> Queue; // head plays first
        qz::StringA88 Id;
        qz::StringA88 LoopTrack;
        Track Tracks[kMaxTracks];
        int32_t TrackCount = 0;
        bool Initialised = false;
    };
    enum FadeDirection { FadeOut = 0, FadeIn = 1 };
    struct Fade {
        int32_t Group = -1;
        double Duration = 0;
        double EndTime = 0;
        int32_t Direction = FadeOut;
    };

    CTrackManager(qz::core::CTimeManager& time, qz::core::CAudioManager& audio);
    CTrackManager(const CTrackManager&) = delete;
    CTrackManager& operator=(const CTrackManager&) = delete;

    // From the "Constants" settings of the application.
    void LoadOptions();
    void LoadOptions(const qz::core::CSettingsGroup& constants);
    void InitTracks();
    void SetActiveGroup(const qz::StringA88& id);
    void ReplayGroup(const qz::StringA88& id);
    void SetMusicVolume(float volume);
    void Update();

    int GetGroupCount() const { return m_GroupCount; }
    const TrackGroup& GetGroup(int position) const { return m_Groups[position]; }
    float GetFadeWeight(int position) const { return m_FadeWeights[position]; }
    float GetFadeTime() const { return m_FadeTime; }
    float GetMusicVolume() const { return m_MusicVolume; }
    int GetActiveGroup() const { return m_ActiveGroup; }
    const std::map<int32_t, Fade>& GetFades() const { return m_Fades; }

private:
    double Now() const;
    int FindGroup(const qz::StringA88& id) const;
    void RestartGroup(int position);
    void QueueTrack(int position, int previous, int next);
    void AddFade(int position, FadeDirection direction);
    // Turns a fade round so the weight goes on from where it is.
    void ReverseFade(Fade& fade);
    void ApplyGroupVolume(int position);
    void WalkQueue(TrackGroup& group, int position, double now);

    qz::core::CTimerWrapper m_Timer;
    qz::core::CAudioManager& m_Audio;
    int32_t m_GroupCount = 0;
    float m_FadeTime = 1000.0f;
    float m_MusicVolume = 100.0f;
    float m_FadeWeights[kMaxGroups] = {};
    TrackGroup m_Groups[kMaxGroups];
    std::map<qz::StringA88, int32_t> m_GroupIndex;
    int32_t m_ActiveGroup = -1;
    std::map<int32_t, Fade> m_Fades;
};

// The track manager of the program, on the application's clock and audio manager, made on first use.
struct g_TrackManager {
    static CTrackManager& Instance();
};

} // namespace game
