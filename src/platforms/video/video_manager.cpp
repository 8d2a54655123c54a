/*
 * Runs the kit's single decode worker. Clips live in a list guarded by m_Lock. The worker sleeps
 * on m_Work until PickClip finds a clip with a free slot, marks that clip busy, and decodes one
 * frame with the lock released. Clips report freed room through Wake. DestroyVideoClip takes a
 * clip out of the list and waits on m_Idle until the worker has left it.
 */
#include "platforms/video/video_manager.h"

#include <algorithm>
#include <atomic>

namespace qz::video {

namespace {
std::atomic<TheoraVideoManager*> g_Manager{nullptr};
}

TheoraVideoManager* TheoraVideoManager::GetSingletonPtr() { return g_Manager.load(); }

TheoraVideoManager::TheoraVideoManager(int workerThreads)
{
    // The kit decodes on exactly one worker, whatever is asked for.
    (void)workerThreads;
    // The worker starts last, and m_Worker is the last member declared, so every member it touches
    // is already built when it runs.
    g_Manager.store(this);
    m_Worker = std::thread([this] { WorkerLoop(); });
}

TheoraVideoManager::~TheoraVideoManager()
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Set under m_Lock, which the worker also holds while checking its wait predicate, so the
        // stop cannot slip in between its check and its wait.
        m_Stop = true;
    }
    m_Work.notify_all();
    if (m_Worker.joinable())
        m_Worker.join();
    // Clips are deleted only after the join, so the worker can no longer be inside one.
    for (TheoraVideoClip* clip : m_Clips)
        delete clip;
    m_Clips.clear();
    TheoraVideoManager* self = this;
    // Clears the singleton only while it still points here, so a newer manager stays registered.
    g_Manager.compare_exchange_strong(self, nullptr);
}

TheoraVideoClip* TheoraVideoManager::CreateVideoClip(TheoraDataSource* source, int outputMode, int precached)
{
    if (!source)
        return nullptr;
    auto* clip = new TheoraVideoClip(this, source, precached);
    // Any mode other than TH_ARGB_WORDS, or a file that Load rejects, deletes the clip, and the
    // source it took goes with it.
    if (outputMode != TH_ARGB_WORDS || !clip->Load(m_AudioFactory.get())) {
        delete clip;
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Clips.push_back(clip);
    }
    m_Work.notify_all();
    return clip;
}

void TheoraVideoManager::DestroyVideoClip(TheoraVideoClip* clip)
{
    if (!clip)
        return;
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        auto it = std::find(m_Clips.begin(), m_Clips.end(), clip);
        if (it == m_Clips.end())
            return;
        // The clip is erased before the wait so PickClip can no longer choose it, and the wait
        // only covers a decode already under way. A clip not in the list is left undeleted.
        m_Clips.erase(it);
        m_Idle.wait(lock, [clip] { return !clip->m_Busy; });
    }
    delete clip;
}

void TheoraVideoManager::Update(float seconds)
{
    std::vector<TheoraVideoClip*> clips;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        clips = m_Clips;
    }
    for (TheoraVideoClip* clip : clips)
        clip->GetTimer()->Update(seconds);
}

void TheoraVideoManager::SetAudioInterfaceFactory(TheoraAudioInterfaceFactory* factory)
{
    m_AudioFactory.reset(factory);
}

size_t TheoraVideoManager::GetClipCount() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Clips.size();
}

void TheoraVideoManager::Wake()
{
    { std::lock_guard<std::mutex> lock(m_Lock); }
    // Taking and dropping m_Lock first means a worker that has just found no work is already
    // waiting when notified, so the wake is not lost.
    m_Work.notify_all();
}

TheoraVideoClip* TheoraVideoManager::PickClip()
{
    // Round robin over the clips that have room, so no clip starves another.
    for (size_t i = 0; i < m_Clips.size(); ++i) {
        // Runs inside the wait predicate with m_Lock held. Example: with three clips, m_Next 1 and
        // only clip 2 having room, i is 1, so clip 2 is returned and m_Next becomes 0. With no
        // clips the loop never runs.
        TheoraVideoClip* clip = m_Clips[(m_Next + i) % m_Clips.size()];
        if (clip->NeedsDecoding()) {
            m_Next = (m_Next + i + 1) % m_Clips.size();
            return clip;
        }
    }
    return nullptr;
}

void TheoraVideoManager::WorkerLoop()
{
    std::unique_lock<std::mutex> lock(m_Lock);
    for (;;) {
        TheoraVideoClip* clip = nullptr;
        m_Work.wait(lock, [&] { return m_Stop || (clip = PickClip()) != nullptr; });
        if (m_Stop)
            return;
        // m_Busy is set under m_Lock so DestroyVideoClip can wait for this decode. The lock is
        // dropped during DecodeNextFrame so the main thread is not held up.
        clip->m_Busy = true;
        lock.unlock();
        clip->DecodeNextFrame();
        lock.lock();
        clip->m_Busy = false;
        m_Idle.notify_all();
    }
}

} // namespace qz::video
