/*
 * Keeps a bounded list of ambient sound entries and moves each through a cycle: it waits on a
 * countdown, plays, and then either draws a new random pause or finishes. Scripts insert entries
 * and attach per-scene factors by the position they get back. UpdateSoundsVolume names the current
 * scene, which SceneVolume reads to scale, start or stop each entry. Update runs once a frame: it
 * subtracts the root timer's frame delta from the countdowns and erases finished entries, which
 * shifts the positions of later ones.
 */
#include "game/background_sounds.h"

#include <algorithm>

#include "core/time_manager.h"
#include "core/timer.h"
#include "diag/log.h"
#include "game/app.h"
#include "sound/audiomanager.h"

namespace game {

namespace {
qz::diag::CLog& Log()
{
    return qz::diag::CLog::Instance();
}
} // namespace

// The timer hangs on the time manager's root group, so countdowns follow that group's frame delta.
CBackgroundSounds::CBackgroundSounds(qz::core::CTimeManager& time, qz::core::CAudioManager& audio)
    : m_Audio(audio), m_Timer(time.AttachTimer(time.GetRootGroup()))
{
    // Reserving full capacity keeps the vector from reallocating while entries are added, up to
    // kMaxEntries.
    m_Entries.reserve(kMaxEntries);
}

CBackgroundSounds& g_BackgroundSounds::Instance()
{
    // Allocated on the first call and never deleted.
    static CBackgroundSounds* player =
        new CBackgroundSounds(qz::core::CTimeManager::Instance(), qz::core::CAudioManager::Instance());
    return *player;
}

void CBackgroundSounds::Init()
{
    m_Entries.clear();
}

int CBackgroundSounds::InsertSound(const std::string& sound, float countdown, float minPause, float maxPause, bool loop)
{
    if (int(m_Entries.size()) >= kMaxEntries) {
        Log().Write("game", qz::diag::LogWarning, "background sound %s not inserted: at most %d sounds", sound.c_str(),
                    kMaxEntries);
        return -1;
    }
    Entry entry;
    entry.Sound = qz::StringA88(std::string_view(sound));
    // The base volume is read from the audio manager once, at insertion, and later changes there
    // do not reach this entry.
    entry.BaseVolume = m_Audio.GetVolume(entry.Sound);
    entry.Countdown = countdown;
    entry.MinPause = minPause;
    entry.MaxPause = maxPause;
    entry.Loop = loop;
    m_Entries.push_back(std::move(entry));
    return int(m_Entries.size()) - 1;
}

CBackgroundSounds::Entry* CBackgroundSounds::FindEntry(int position, const char* operation)
{
    // Any position outside 0 to size-1, including the -1 from a failed InsertSound, is logged
    // under the caller's operation name and gives null.
    if (position < 0 || position >= int(m_Entries.size())) {
        Log().Write("game", qz::diag::LogWarning, "%s: no background sound at %d", operation, position);
        return nullptr;
    }
    return &m_Entries[size_t(position)];
}

void CBackgroundSounds::AddSceneInfoToSound(int position, const std::string& scene, float factor)
{
    Entry* entry = FindEntry(position, "AddSceneInfoToSound");
    if (!entry)
        return;
    if (int(entry->Scenes.size()) >= kMaxScenes) {
        Log().Write("game", qz::diag::LogWarning, "scene %s of background sound %s ignored: at most %d scenes",
                    scene.c_str(), entry->Sound.c_str(), kMaxScenes);
        return;
    }
    entry->Scenes.push_back({qz::StringA88(std::string_view(scene)), factor});
}

float CBackgroundSounds::SceneVolume(const Entry& entry) const
{
    // The first matching scene wins. A scene that is not listed gives 0, which mutes the entry.
    // Example: factor 0.5 and base volume 0.8 give 0.4.
    for (const SceneFactor& s : entry.Scenes)
        if (s.Scene == m_CurrentScene)
            return s.Factor * entry.BaseVolume;
    return 0.0f;
}

void CBackgroundSounds::ReplaySound(int position)
{
    Entry* entry = FindEntry(position, "ReplaySound");
    if (!entry)
        return;
    // Only an entry that is not counting (Countdown -1) is started here. Otherwise it is just
    // unmuted, and Update plays it when its countdown reaches zero.
    const bool start = entry->Countdown <= -1;
    const float volume = SceneVolume(*entry);
    // Volumes below 0.01 count as silent, so the entry is muted instead of played.
    if (volume < 0.01f) {
        entry->Muted = true;
        return;
    }
    if (start)
        entry->Handle = int32_t(m_Audio.Play(entry->Sound, -2, volume, -2, entry->Loop ? -1 : -2, -2));
    entry->Muted = false;
    if (entry->Handle == 0)
        Log().Write("game", qz::diag::LogWarning, "%s", entry->Sound.c_str());
}

void CBackgroundSounds::Stop(const std::string& sound)
{
    const qz::StringA88 name{std::string_view(sound)};
    for (Entry& entry : m_Entries) {
        // Every entry with this name is stopped and marked finished, and Update erases them on its
        // next pass.
        if (!(entry.Sound == name))
            continue;
        m_Audio.Stop(name, 0);
        entry.Muted = false;
        entry.Finished = true;
    }
}

void CBackgroundSounds::UpdateSoundsVolume(const std::string& scene)
{
    m_CurrentScene = qz::StringA88(std::string_view(scene));
    for (size_t i = 0; i < m_Entries.size(); ++i) {
        Entry& entry = m_Entries[i];
        const float volume = SceneVolume(entry);
        // A positive volume retunes a playing entry or restarts a muted one. Zero stops a playing
        // entry and mutes it, so Update skips it.
        if (volume > 0) {
            if (!entry.Muted)
                m_Audio.SetVolume(qz::core::CAudioManager::Handle(entry.Handle), volume, 0, 0);
            else
                ReplaySound(int(i));
        } else if (!entry.Muted) {
            m_Audio.Stop(qz::core::CAudioManager::Handle(entry.Handle), 0);
            entry.Muted = true;
        }
    }
}

void CBackgroundSounds::Update()
{
    qz::core::CTimer* timer = m_Timer.Get();
    // Without a timer the delta is 0, and countdowns stand still.
    const float delta = timer ? float(timer->GetFrameDelta()) : 0.0f;
    bool removal = false;
    for (size_t i = 0; i < m_Entries.size(); ++i) {
        Entry& entry = m_Entries[i];
        if (entry.Finished) {
            removal = true;
            continue;
        }
        // Muted entries and entries whose sound still plays wait; only a silent, unmuted entry
        // moves on.
        if (entry.Muted || m_Audio.IsSound(qz::core::CAudioManager::Handle(entry.Handle)))
            continue;
        if (entry.Countdown > -1) {
            entry.Countdown -= delta;
            if (entry.Countdown <= 0) {
                // Resetting to -1 before ReplaySound makes ReplaySound start the sound.
                entry.Countdown = -1;
                ReplaySound(int(i));
            }
        } else if (entry.MinPause > -1 && entry.MaxPause > 1) {
            entry.Countdown = entry.MinPause + NextRandomFloat() * (entry.MaxPause - entry.MinPause);
        } else {
            entry.Finished = true;
            removal = true;
        }
    }
    // Erasing after the loop keeps the indices passed to ReplaySound valid during it.
    if (removal)
        std::erase_if(m_Entries, [](const Entry& e) { return e.Finished; });
}

} // namespace game
