#pragma once
// The kit's manager: owns the clips and the one worker thread that decodes them ahead. Clips are
// made, advanced, read and destroyed on the main thread; the worker only fills their frame queues.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platforms/video/audio_interface.h"
#include "platforms/video/data_source.h"
#include "platforms/video/video_clip.h"

namespace qz::video {

class TheoraVideoManager {
public:
    // The manager that exists, or null.
    static TheoraVideoManager* GetSingletonPtr();

    explicit TheoraVideoManager(int workerThreads = 1);
    // Stops and joins the worker, then destroys every clip.
    ~TheoraVideoManager();
    TheoraVideoManager(const TheoraVideoManager&) = delete;
    TheoraVideoManager& operator=(const TheoraVideoManager&) = delete;

    // Takes the source in every case; null (source deleted) when it holds no Theora video.
    TheoraVideoClip* CreateVideoClip(TheoraDataSource* source, int outputMode = TH_ARGB_WORDS, int precached = 4);
    // Waits while the worker is inside the clip, then deletes it. Null is allowed.
    void DestroyVideoClip(TheoraVideoClip* clip);
    // Advances every clip's timer.
    void Update(float seconds);

    // The factory (owned) asked for the sound output of clips made from now on.
    void SetAudioInterfaceFactory(TheoraAudioInterfaceFactory* factory);
    TheoraAudioInterfaceFactory* GetAudioInterfaceFactory() const { return m_AudioFactory.get(); }
    int GetWorkerThreadCount() const { return m_Worker.joinable() ? 1 : 0; }
    size_t GetClipCount() const;

    // Wakes the worker: a clip has room for frames again.
    void Wake();

private:
    void WorkerLoop();
    TheoraVideoClip* PickClip();

    mutable std::mutex m_Lock;
    std::condition_variable m_Work;
    std::condition_variable m_Idle;
    std::vector<TheoraVideoClip*> m_Clips;
    size_t m_Next = 0;
    bool m_Stop = false;
    std::unique_ptr<TheoraAudioInterfaceFactory> m_AudioFactory;
    std::thread m_Worker;
};

} // namespace qz::video
