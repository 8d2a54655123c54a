/*
 * Plays the music groups read by LoadOptions. InitTracks plays and stops each sound once, starts
 * loop tracks and fills the other groups' queues. Update walks each queue, replacing ended
 * requests with random tracks, and moves the fade weights that scale each group's audio-group
 * volume. SetActiveGroup fades the active group out and the new one in; the new group becomes
 * active only when its fade-in ends. A group's position indexes m_Groups, m_FadeWeights and
 * m_Fades alike.
 */
#include "game/track_manager.h"

#include "core/settings_group.h"
#include "core/time_manager.h"
#include "core/timer.h"
#include "diag/log.h"
#include "game/script_functions.h"
#include "misc/c_random.h"
#include "sound/audiomanager.h"

namespace game {

CTrackManager::CTrackManager(qz::core::CTimeManager& time, qz::core::CAudioManager& audio)
    : m_Timer(time.AttachTimer(time.GetRootGroup())), m_Audio(audio)
{
}

CTrackManager& g_TrackManager::Instance()
{
    static CTrackManager manager(qz::core::CTimeManager::Instance(), qz::core::CAudioManager::Instance());
    return manager;
}

double CTrackManager::Now() const
{
    qz::core::CTimer* timer = m_Timer.Get();
    // 0 when the wrapper holds no timer.
    return timer ? double(timer->GetTime()) : 0.0;
}

void CTrackManager::LoadOptions()
{
    LoadOptions(GetConstantsGroup());
}

void CTrackManager::LoadOptions(const qz::core::CSettingsGroup& constants)
{
    const qz::core::CSettingsGroup& options = constants.GetChild("tracks_options");
    options.ReadValue("fade_time", m_FadeTime);
    // A reload starts the groups over; fades and weights stay as they were.
    m_GroupCount = 0;
    m_GroupIndex.clear();
    const qz::core::SettingsName groupElement("track_group");
    for (const qz::core::CSettingsGroupPtr& element : options.GetChildren()) {
        if (!(element->GetId() == groupElement))
            continue;
        if (m_GroupCount == kMaxGroups) {
            qz::diag::CLog::Instance().Write("game", qz::diag::LogWarning,
                                             "track group %s ignored: at most %d groups",
                                             element->GetValue("id").c_str(), kMaxGroups);
            continue;
        }
        TrackGroup& group = m_Groups[m_GroupCount];
        group = TrackGroup();
        element->ReadValue("id", group.Id);
        element->ReadValue("loop_track", group.LoopTrack);
        // Every child of the group element is read as a track, whatever its name; past kMaxTracks
        // each is logged and skipped.
        for (const qz::core::CSettingsGroupPtr& child : element->GetChildren()) {
            if (group.TrackCount == kMaxTracks) {
                qz::diag::CLog::Instance().Write("game", qz::diag::LogWarning,
                                                 "track %s of group %s ignored: at most %d tracks a group",
                                                 child->GetValue("track").c_str(), group.Id.c_str(), kMaxTracks);
                continue;
            }
            Track& track = group.Tracks[group.TrackCount++];
            child->ReadValue("track", track.Name);
            child->ReadValue("pre_track", track.PreTrack);
            child->ReadValue("type", track.Type);
        }
        // A repeated id keeps its first position in the index while the later group still takes a
        // slot.
        m_GroupIndex.try_emplace(group.Id, m_GroupCount);
        ++m_GroupCount;
    }
}

void CTrackManager::InitTracks()
{
    // All weights start at zero, so no group is heard until a fade raises it.
    for (float& weight : m_FadeWeights)
        weight = 0.0f;
    m_ActiveGroup = -1;
    for (int g = 0; g < m_GroupCount; ++g) {
        TrackGroup& group = m_Groups[g];
        // Opening every sound once makes its length known to the queues.
        for (int t = 0; t < group.TrackCount; ++t) {
            const auto pre = m_Audio.Play(group.Tracks[t].PreTrack, -2, -2, -2, -2, -2);
            const auto track = m_Audio.Play(group.Tracks[t].Name, -2, -2, -2, -2, -2);
            m_Audio.Stop(pre, 0);
            m_Audio.Stop(track, 0);
        }
        group.Initialised = true;
        ApplyGroupVolume(g);
        if (!group.LoopTrack.Empty())
            m_Audio.Play(group.LoopTrack, -2, 100, -2, -2, -2);
        else
            RestartGroup(g);
    }
}

int CTrackManager::FindGroup(const qz::StringA88& id) const
{
    const auto it = m_GroupIndex.find(id);
    return it == m_GroupIndex.end() ? -1 : it->second;
}

void CTrackManager::RestartGroup(int position)
{
    TrackGroup& group = m_Groups[position];
    if (!group.LoopTrack.Empty())
        return;
    for (const PlayRequest& request : group.Queue)
        if (request.Playing)
            m_Audio.Stop(qz::core::CAudioManager::Handle(request.Handle), 0);
    group.Queue.clear();
    // Each track after the first gets its pre-track when its type differs from the one before:
    // types A, A, B queue A, A, B's pre-track, B.
    for (int t = 0; t < group.TrackCount; ++t)
        QueueTrack(position, t - 1, t);
}

void CTrackManager::QueueTrack(int position, int previous, int next)
{
    TrackGroup& group = m_Groups[position];
    // A group without tracks has nothing to choose from.
    if (group.TrackCount <= 0)
        return;
    // -1 asks for a random index below TrackCount.
    if (next == -1)
        next = qz::misc::CRandom() % group.TrackCount;
    const Track& track = group.Tracks[next];
    // No pre-track comes at a queue's start, for the same track again, or between tracks of one
    // type; the pre request carries the next track's index.
    if (next != previous && previous != -1 && !(group.Tracks[previous].Type == track.Type)) {
        PlayRequest pre;
        pre.Track = next;
        pre.Sound = track.PreTrack;
        group.Queue.push_back(pre);
    }
    PlayRequest request;
    request.Track = next;
    request.Sound = track.Name;
    group.Queue.push_back(request);
}

void CTrackManager::ReplayGroup(const qz::StringA88& id)
{
    const int position = FindGroup(id);
    if (position >= 0)
        RestartGroup(position);
}

void CTrackManager::ApplyGroupVolume(int position)
{
    m_Audio.SetGroupVolume(m_Groups[position].Id, m_MusicVolume * m_FadeWeights[position]);
}

void CTrackManager::SetMusicVolume(float volume)
{
    m_MusicVolume = volume;
    for (int g = 0; g < m_GroupCount; ++g)
        ApplyGroupVolume(g);
}

void CTrackManager::WalkQueue(TrackGroup& group, int position, double now)
{
    while (!group.Queue.empty()) {
        PlayRequest& head = group.Queue.front();
        // EndTime -1 means not started: the head starts here, ends at now plus its sound's length,
        // and stays at the head until now passes that.
        if (head.EndTime == -1 || now <= head.EndTime) {
            if (!head.Playing) {
                head.Playing = true;
                head.Handle = int32_t(m_Audio.Play(head.Sound, -2, -2, -2, -2, -2));
                head.EndTime = now + m_Audio.GetLength(head.Sound);
            }
            return;
        }
        if (head.Playing)
            m_Audio.Stop(qz::core::CAudioManager::Handle(head.Handle), 0);
        // With at most one request left, a random track is queued after it: A, B with A ended
        // becomes B and a random pick, and the loop then starts B.
        const int ended = head.Track;
        group.Queue.pop_front();
        // With one track the queue is empty now: the ended request's track stands for the head.
        if (group.Queue.size() <= 1)
            QueueTrack(position, group.Queue.empty() ? ended : group.Queue.front().Track, -1);
    }
}

void CTrackManager::Update()
{
    const double now = Now();
    for (int g = 0; g < m_GroupCount; ++g) {
        TrackGroup& group = m_Groups[g];
        if (!group.LoopTrack.Empty())
            continue;
        // A drained queue is refilled only in groups InitTracks has set up.
        if (group.Queue.empty()) {
            if (group.Initialised)
                RestartGroup(g);
            continue;
        }
        WalkQueue(group, g, now);
    }
    for (auto it = m_Fades.begin(); it != m_Fades.end();) {
        Fade& fade = it->second;
        // A fade of no duration is over at once (no division by zero).
        float w = fade.Duration > 0 ? float(fade.EndTime - now) / float(fade.Duration) : 0.0f;
        // The weight is the share of the duration still left, inverted for a fade-in: 250 of 1000
        // left gives 0.25 fading out, 0.75 fading in.
        if (w < 0)
            w = 0;
        if (fade.Direction == FadeIn)
            w = 1 - w;
        m_FadeWeights[fade.Group] = w;
        ApplyGroupVolume(fade.Group);
        // The final weight (0 out, 1 in) is applied before the fade is dropped; only a finished
        // fade-in sets the active group.
        if (now > fade.EndTime) {
            if (fade.Direction == FadeIn)
                m_ActiveGroup = fade.Group;
            it = m_Fades.erase(it);
        } else {
            ++it;
        }
    }
}

void CTrackManager::AddFade(int position, FadeDirection direction)
{
    Fade fade;
    fade.Group = position;
    fade.Duration = m_FadeTime;
    fade.EndTime = Now() + m_FadeTime;
    fade.Direction = direction;
    // Keyed by group, so this replaces any fade of the same group.
    m_Fades[position] = fade;
}

void CTrackManager::ReverseFade(Fade& fade)
{
    const double now = Now();
    // The new fade has as much time left as had passed, so the weight goes on unbroken: 300 of
    // 1000 left fading out (0.3) becomes a fade-in with 700 left, still 0.3.
    fade.EndTime = now + (fade.Duration - (fade.EndTime - now));
    fade.Direction = fade.Direction == FadeIn ? FadeOut : FadeIn;
}

void CTrackManager::SetActiveGroup(const qz::StringA88& id)
{
    const int position = FindGroup(id);
    // Also returns for an unknown id while no group is active, both being -1.
    if (position == m_ActiveGroup)
        return;
    if (m_ActiveGroup != -1) {
        AddFade(m_ActiveGroup, FadeOut);
        m_ActiveGroup = -1;
        // An unknown id only silences the active group: there is nothing to fade in.
        if (position != -1)
            AddFade(position, FadeIn);
        else
            qz::diag::CLog::Instance().Write("game", qz::diag::LogWarning, "no track group %s", id.c_str());
        return;
    }
    // With no active group (none yet, or mid cross-fade): unless the target is already fading in,
    // every fade-in turns round, then the target's fade-out turns round or a new fade-in starts.
    auto own = m_Fades.find(position);
    if (own == m_Fades.end() || own->second.Direction == FadeOut) {
        for (auto& entry : m_Fades)
            if (entry.second.Direction == FadeIn)
                ReverseFade(entry.second);
    }
    if (own == m_Fades.end())
        AddFade(position, FadeIn);
    else if (own->second.Direction == FadeOut)
        ReverseFade(own->second);
}

} // namespace game
