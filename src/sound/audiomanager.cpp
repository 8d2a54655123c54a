/*
 * Runs the sound system: declarations become named sound types, Play creates a live sound bound to
 * a type under a fresh handle, and the per-frame Update drops finished sounds and steps the rest.
 * Volume, balance, priority, repeat and speed can be set on a type or on one live sound. A
 * priority table counts live sounds per level and holds an attenuation per level. When a level
 * gains its first or loses its last live sound, or its attenuation changes, lower-priority sounds
 * have their gain reapplied. Construction opens OpenAL, and destruction frees every sound before
 * closing it.
 */
#include "sound/audiomanager.h"

#include <cstdio>
#include <vector>

#include "core/group_timer.h"
#include "core/time_manager.h"
#include "diag/log.h"
#include "misc/atomic_file.h"
#include "platforms/os/clock.h"
#include "sound/openalpool/openalpool.h"
#include "sound/poolservices.h"
#include "sound/sounddecls.h"
#include "sound/soundmessage.h"

namespace qz::core {

using sound::CSound;
using sound::CSoundType;

namespace {

// Group and global volumes both pass through this, bounded to 0..100 by CBaseSound::Clamp.
float ClampVolume(float v) { return sound::CBaseSound::Clamp(v, 0.0f, 100.0f); }

} // namespace

CAudioManager& CAudioManager::Instance()
{
    // Built on first use on the time manager singleton, with OpenAL opened.
    static CAudioManager manager(CTimeManager::Instance());
    return manager;
}

CAudioManager::CAudioManager(CTimeManager& time, bool openAudio)
{
    // Every sound type is created under this group, and its pause count and its ancestors' pause
    // counts set the pause depth of new sounds.
    m_TimerGroup = time.AttachGroupTimer(TimerName("AudioManager"), time.GetRootGroup());
    if (openAudio) {
        sound::InstallPoolServices(); // before the pool's channels are made
        m_AudioAvailable = sound::InitOpenAL(true);
        // Set even when InitOpenAL fails, so the destructor still calls ShutdownOpenAL.
        m_OpenedAudio = true;
    }
}

CAudioManager::~CAudioManager()
{
    for (auto& entry : m_Sounds)
        entry.second->Stop(0.0f);
    // Sounds go before types because each sound was built holding a pointer to its type.
    m_Sounds.clear(); // channels go back to the pool before it goes
    m_Types.clear();
    if (m_OpenedAudio)
        sound::ShutdownOpenAL(true);
}

CSound* CAudioManager::FindSound(Handle handle)
{
    auto it = m_Sounds.find(handle);
    // Null for an unknown handle or one whose sound Update has already removed.
    return it == m_Sounds.end() ? nullptr : it->second.get();
}

const CSound* CAudioManager::FindSoundConst(Handle handle) const
{
    auto it = m_Sounds.find(handle);
    return it == m_Sounds.end() ? nullptr : it->second.get();
}

CSoundType* CAudioManager::FindSoundType(const Name& name)
{
    // An empty name never matches, even if a declaration with an empty id was stored.
    if (name.Empty())
        return nullptr;
    auto it = m_Types.find(name);
    return it == m_Types.end() ? nullptr : &it->second;
}

const CSoundType* CAudioManager::FindSoundTypeConst(const Name& name) const
{
    if (name.Empty())
        return nullptr;
    auto it = m_Types.find(name);
    return it == m_Types.end() ? nullptr : &it->second;
}

const char* CAudioManager::GetSoundTypeName(const CSoundType* type) const
{
    // Linear search by address; a pointer not owned by m_Types gives null.
    for (const auto& entry : m_Types) {
        if (&entry.second == type)
            return entry.first.c_str();
    }
    return nullptr;
}

void CAudioManager::LoadSoundTypes(const sound::CSoundDecls& decls)
{
    const uint32_t count = decls.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        sound::SoundDecl decl;
        // The first record that cannot be read ends the load, and records after it are skipped.
        if (!decls.GetRecord(i, decl))
            break;
        // Built on the manager's timer group and copied into the map only when its file loads; a
        // repeated id replaces the earlier type.
        CSoundType type(m_TimerGroup);
        type.SetName(decl.id.c_str());
        if (CreateSoundType(decl, type))
            m_Types.insert_or_assign(Name(decl.id), type);
        else
            diag::CLog::Instance().Write("sound", diag::LogError, "Sound '%s' not loaded: its file '%s' is missing",
                                         decl.id.c_str(), decl.file.c_str());
    }
}

bool CAudioManager::CreateSoundType(const sound::SoundDecl& decl, CSoundType& type)
{
    // Loads on demand when the manager-wide switch is on or bit 0 of the declaration's flags is
    // set; a failed load leaves the type unregistered.
    if (!type.Load(decl.file.c_str(), decl.max_concurrent_sound_play, m_AllOnDemand || (decl.flags & 1)))
        return false;
    const Name group(decl.group_template);
    // The group gets the default 100 unless a volume is already set for it.
    RegisterGroup(group);
    type.SetGroup(group);
    type.SetBalance(decl.balance, 0.0f, 0.0f);
    type.SetVolume(decl.volume, 0.0f, 0.0f);
    type.SetPriority(decl.priority);
    type.SetRepeatCount(decl.repeat);
    type.SetConcurrentDelay(decl.concurrent_sound_play_delay);
    type.SetSpeed(decl.speed);
    return true;
}

int CAudioManager::TimerPauseDepth() const
{
    int depth = 0;
    // Example: the audio group paused once under a root paused twice gives 3.
    for (const CGroupTimer* g = m_TimerGroup; g; g = g->GetParent())
        depth += g->GetPauseCount();
    return depth;
}

CAudioManager::Handle CAudioManager::Play(const Name& name, float balance, float volume, int priority, int repeat,
                                          float speed)
{
    return PlaySound(name, nullptr, balance, volume, priority, repeat, speed);
}

CAudioManager::Handle CAudioManager::PlayInGroup(const Name& name, const Name& group, float balance, float volume,
                                                 int priority, int repeat, float speed)
{
    return PlaySound(name, &group, balance, volume, priority, repeat, speed);
}

CAudioManager::Handle CAudioManager::PlaySound(const Name& name, const Name* group, float balance, float volume,
                                               int priority, int repeat, float speed)
{
    CSoundType* type = FindSoundType(name);
    if (!type || !type->CanPlay())
        return 0;
    // The group override is set before StartSound, so the sound is already in that group when Play
    // runs.
    auto sound = std::make_unique<CSound>(type, this);
    if (group)
        sound->SetGroup(*group);
    const Handle handle = NextSoundId();
    m_Sounds.emplace(handle, std::move(sound));
    // The sound must already be in m_Sounds, since StartSound looks it up by handle.
    if (!StartSound(handle, balance, volume, priority, repeat, speed)) {
        m_Sounds.erase(handle); // the handle stays used
        return 0;
    }
    // The new sound is paused once for each pause counted on its timer group and that group's
    // ancestors.
    for (int i = TimerPauseDepth(); i > 0; --i)
        PauseById(handle, true);
    // Counted under the priority the sound has after Play; Update releases it with
    // OnPriorityStopped when the sound is erased.
    OnPriorityStarted(m_Sounds[handle]->GetPriority());
    return handle;
}

bool CAudioManager::StartSound(Handle handle, float balance, float volume, int priority, int repeat, float speed)
{
    CSound* sound = FindSound(handle);
    return sound && sound->Play(balance, volume, priority, repeat, speed);
}

bool CAudioManager::Stop(Handle handle, float fadeTime)
{
    CSound* sound = FindSound(handle);
    if (!sound)
        return false;
    // Volume is ramped to zero over the same fade time as the stop; the entry itself stays until
    // Update finds it stopped.
    sound->SetVolume(0.0f, fadeTime, 0.0f);
    sound->Stop(fadeTime);
    return true;
}

bool CAudioManager::Stop(const Name& name, float fadeTime)
{
    const CSoundType* type = FindSoundTypeConst(name);
    if (!type)
        return false;
    for (auto& entry : m_Sounds) {
        if (entry.second->GetType() == type)
            Stop(entry.first, fadeTime);
    }
    // True once the type exists, even when none of its sounds are live.
    return true;
}

void CAudioManager::StopAll(float fadeTime)
{
    // Each known sound goes through Stop by handle, fade ramp included.
    for (auto& entry : m_Sounds)
        Stop(entry.first, fadeTime);
}

void CAudioManager::StopGroup(const Name& group, float fadeTime)
{
    for (auto& entry : m_Sounds) {
        // Unlike Stop by handle, no volume ramp is set here.
        if (entry.second->GetGroup() == group)
            entry.second->Stop(fadeTime);
    }
}

void CAudioManager::Pause(const Name& group, bool pause)
{
    for (auto& entry : m_Sounds) {
        CSound& s = *entry.second;
        if (!(s.GetGroup() == group))
            continue;
        // Only sounds whose paused state differs are touched, so pausing a group twice still takes
        // one resume; PauseAll instead calls Pause or Resume on every sound each time.
        if (pause && !s.IsPaused())
            s.Pause();
        else if (!pause && s.IsPaused())
            s.Resume();
    }
}

void CAudioManager::PauseAll(bool pause)
{
    // Calls Pause or Resume on every sound whatever its current state.
    for (auto& entry : m_Sounds)
        PauseById(entry.first, pause);
}

bool CAudioManager::PauseById(Handle handle, bool pause)
{
    CSound* sound = FindSound(handle);
    if (!sound)
        return false;
    if (pause)
        sound->Pause();
    else
        sound->Resume();
    return true;
}

bool CAudioManager::SetVolume(const Name& name, float volume, float time, float delay)
{
    CSoundType* type = FindSoundType(name);
    if (!type)
        return false;
    type->SetVolume(volume, time, delay);
    return true;
}

bool CAudioManager::SetVolume(Handle handle, float volume, float time, float delay)
{
    CSound* sound = FindSound(handle);
    if (!sound)
        return false;
    sound->SetVolume(volume, time, delay);
    return true;
}

float CAudioManager::GetVolume(const Name& name) const
{
    const CSoundType* type = FindSoundTypeConst(name);
    return type ? type->GetVolume() : 0.0f;
}

float CAudioManager::GetVolume(Handle handle) const
{
    const CSound* sound = FindSoundConst(handle);
    return sound ? sound->GetVolume() : 0.0f;
}

float CAudioManager::GetMaxVolume(Handle handle) const
{
    const CSound* sound = FindSoundConst(handle);
    // Reads the volume of the sound's type, not of the sound itself.
    return sound ? sound->GetType()->GetVolume() : 0.0f;
}

bool CAudioManager::ChangeTypeVolume(const Name& name, float delta, float time, float delay)
{
    CSoundType* type = FindSoundType(name);
    if (!type)
        return false;
    type->ChangeVolume(delta, time, delay);
    return true;
}

bool CAudioManager::ChangeVolumeById(Handle handle, float delta, float time, float delay)
{
    CSound* sound = FindSound(handle);
    if (!sound)
        return false;
    sound->ChangeVolume(delta, time, delay);
    return true;
}

void CAudioManager::RegisterGroup(const Name& group)
{
    // try_emplace leaves an existing group's volume as it is; new groups start at 100.
    m_GroupVolumes.try_emplace(group, 100.0f);
}

void CAudioManager::SetGroupVolume(const Name& group, float volume)
{
    RegisterGroup(group);
    m_GroupVolumes[group] = ClampVolume(volume);
    // Every live sound has its gain reapplied, not only the group's members.
    ApplyGainToAll();
}

float CAudioManager::GetGroupVolume(const Name& group) const
{
    auto it = m_GroupVolumes.find(group);
    // An unknown group reads as 100 without being registered.
    return it == m_GroupVolumes.end() ? 100.0f : it->second;
}

void CAudioManager::SetGlobalVolume(float volume)
{
    m_GlobalVolume = ClampVolume(volume);
    ApplyGainToAll();
}

int CAudioManager::GetPriority(Handle handle) const
{
    const CSound* sound = FindSoundConst(handle);
    return sound ? sound->GetPriority() : 0;
}

int CAudioManager::GetRepeatCount(Handle handle) const
{
    const CSound* sound = FindSoundConst(handle);
    return sound ? sound->GetRepeatCount() : 0;
}

float CAudioManager::GetBalance(Handle handle) const
{
    const CSound* sound = FindSoundConst(handle);
    return sound ? sound->GetBalance() : 0.0f;
}

float CAudioManager::GetSpeed(Handle handle) const { return FindSoundConst(handle) ? 1.0f : 0.0f; }

bool CAudioManager::SetTypePriority(const Name& name, int priority)
{
    CSoundType* type = FindSoundType(name);
    if (!type)
        return false;
    type->SetPriority(priority);
    return true;
}

int CAudioManager::GetTypePriority(const Name& name) const
{
    const CSoundType* type = FindSoundTypeConst(name);
    return type ? type->GetPriority() : 0;
}

bool CAudioManager::SetPriorityById(Handle handle, int priority)
{
    CSound* sound = FindSound(handle);
    if (!sound)
        return false;
    // The live count moves from the old level to the new one so the priority table stays balanced.
    OnPriorityStopped(sound->GetPriority());
    sound->SetPriority(priority);
    OnPriorityStarted(sound->GetPriority());
    return true;
}

bool CAudioManager::SetTypeRepeatCount(const Name& name, int count)
{
    CSoundType* type = FindSoundType(name);
    if (!type)
        return false;
    type->SetRepeatCount(count);
    return true;
}

int CAudioManager::GetTypeRepeatCount(const Name& name) const
{
    const CSoundType* type = FindSoundTypeConst(name);
    return type ? type->GetRepeatCount() : 0;
}

bool CAudioManager::SetRepeatCountById(Handle handle, int count)
{
    CSound* sound = FindSound(handle);
    if (!sound)
        return false;
    sound->SetRepeatCount(count);
    return true;
}

bool CAudioManager::SetTypeBalance(const Name& name, float balance, float time, float delay)
{
    CSoundType* type = FindSoundType(name);
    if (!type)
        return false;
    type->SetBalance(balance, time, delay);
    return true;
}

float CAudioManager::GetTypeBalance(const Name& name) const
{
    const CSoundType* type = FindSoundTypeConst(name);
    return type ? type->GetBalance() : 0.0f;
}

bool CAudioManager::SetBalanceById(Handle handle, float balance, float time, float delay)
{
    CSound* sound = FindSound(handle);
    if (!sound)
        return false;
    sound->SetBalance(balance, time, delay);
    return true;
}

bool CAudioManager::SetTypeSpeed(const Name& name, float speed)
{
    CSoundType* type = FindSoundType(name);
    if (!type)
        return false;
    type->SetSpeed(speed);
    return true;
}

float CAudioManager::GetTypeSpeed(const Name& name) const { return FindSoundTypeConst(name) ? 1.0f : 0.0f; }

bool CAudioManager::SetSpeedById(Handle handle, float speed)
{
    CSound* sound = FindSound(handle);
    if (!sound)
        return false;
    sound->SetSpeed(speed);
    return true;
}

bool CAudioManager::SetConcurrentDelay(const Name& name, float delay)
{
    CSoundType* type = FindSoundType(name);
    if (!type)
        return false;
    type->SetConcurrentDelay(delay);
    return true;
}

double CAudioManager::GetLength(const Name& name) const
{
    const CSoundType* type = FindSoundTypeConst(name);
    return type ? type->GetLength() : 0.0;
}

double CAudioManager::GetLengthById(Handle handle) const
{
    const CSound* sound = FindSoundConst(handle);
    return sound ? sound->GetLength() : 0.0;
}

double CAudioManager::GetPosition(Handle handle) const
{
    const CSound* sound = FindSoundConst(handle);
    return sound ? sound->GetPosition() : 0.0;
}

bool CAudioManager::SetPosition(Handle handle, float seconds)
{
    CSound* sound = FindSound(handle);
    if (!sound)
        return false;
    sound->SetPosition(seconds);
    return true;
}

void CAudioManager::SetPriorityAttenuation(int priority, float attenuation)
{
    auto it = m_Priorities.find(priority);
    if (it == m_Priorities.end()) {
        // Zero attenuation on an unknown level is not stored, since it would change nothing.
        if (attenuation == 0.0f)
            return;
        it = m_Priorities.emplace(priority, PriorityEntry{}).first;
    } else if (it->second.attenuation == attenuation) {
        return;
    }
    it->second.attenuation = attenuation;
    // Only sounds below this level are reapplied.
    ApplyGainBelow(priority);
}

float CAudioManager::GetPriorityAttenuation(int priority) const
{
    float sum = 0.0f;
    // Sums the attenuations of strictly higher levels that have live sounds. Example: levels 3 (1
    // live, 10), 5 (none live, 20) and 7 (2 live, 5) give 15 for priority 2 and 5 for priority 3.
    for (auto it = m_Priorities.upper_bound(priority); it != m_Priorities.end(); ++it) {
        if (it->second.liveCount != 0)
            sum += it->second.attenuation;
    }
    return sum;
}

void CAudioManager::OnPriorityStarted(int priority)
{
    auto it = m_Priorities.find(priority);
    if (it == m_Priorities.end()) {
        // A new level starts with one live sound and no attenuation, so no gain pass is needed.
        m_Priorities.emplace(priority, PriorityEntry{1, 0.0f});
        return;
    }
    // Gain changes only when a level goes from no live sounds to one.
    if (++it->second.liveCount == 1 && it->second.attenuation != 0.0f)
        ApplyGainBelow(priority);
}

void CAudioManager::OnPriorityStopped(int priority)
{
    auto it = m_Priorities.find(priority);
    if (it == m_Priorities.end())
        return;
    // Likewise, gain changes only when the level's last live sound goes.
    if (--it->second.liveCount == 0 && it->second.attenuation != 0.0f)
        ApplyGainBelow(priority);
}

void CAudioManager::ApplyGainBelow(int priority)
{
    for (auto& entry : m_Sounds) {
        // Strictly lower: sounds at the same level are not reapplied.
        if (entry.second->GetPriority() < priority)
            entry.second->ApplyGain();
    }
}

void CAudioManager::ApplyGainToAll()
{
    for (auto& entry : m_Sounds)
        entry.second->ApplyGain();
}

void CAudioManager::UnloadAllOnDemandSounds()
{
    for (auto& entry : m_Types)
        entry.second.Unload();
}

// Clears the types only; live sounds are left in m_Sounds.
void CAudioManager::ClearSoundTypes() { m_Types.clear(); }

void CAudioManager::Update()
{
    sound::ShowPendingMessages();
    for (auto it = m_Sounds.begin(); it != m_Sounds.end();) {
        CSound& sound = *it->second;
        if (sound.IsStopped()) {
            // Read before erasing, since erase destroys the sound.
            const int priority = sound.GetPriority();
            it = m_Sounds.erase(it); // the channel goes back to the pool
            OnPriorityStopped(priority);
        } else {
            sound.Update();
            ++it;
        }
    }
    if (m_DebugLevel > 2) {
        const uint32_t now = m_Ticks ? m_Ticks() : os::TickCount();
        // The first pass above debug level 2 only records the tick; statistics are written from
        // the next pass that comes more than 5000 ticks later.
        if (!m_StatTickSet) {
            m_StatTickSet = true;
            m_StatTick = now;
        } else if (now - m_StatTick > 5000) {
            m_StatTick = now;
            WriteStatistics();
        }
    }
}

void CAudioManager::WriteStatistics()
{
    std::string name = "sound_stat_";
    // Files are named sound_stat_A through sound_stat_Z in turn, so the 27th write overwrites the
    // first.
    name += m_StatLetter;
    // A to Z, then round again: later letters would make odd or cut file names.
    m_StatLetter = m_StatLetter == 'Z' ? 'A' : char(m_StatLetter + 1);

    std::string text;
    for (const auto& entry : m_Types) {
        // Counted by scanning every live sound for each type; types with no live sound get no
        // line.
        int live = 0;
        for (const auto& s : m_Sounds)
            live += s.second->GetType() == &entry.second ? 1 : 0;
        if (live == 0)
            continue;
        char line[160];
        // The name is right-aligned in 20 columns, and text past the buffer's 159 characters is
        // cut by snprintf.
        std::snprintf(line, sizeof(line), "%20s %i\n", entry.first.c_str(), live);
        text += line;
    }
    misc::CAtomicFile file;
    // A failed write only logs a warning; the letter has already advanced.
    if (!file.Open(name) || !file.Write(text.data(), text.size()) || !file.Commit())
        diag::CLog::Instance().Write("sound", diag::LogWarning, "cannot write %s", name.c_str());
}

} // namespace qz::core
