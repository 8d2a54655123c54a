#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "sound/openalpool/openalchannel.h"

namespace qz::sound {

// The fixed set of streaming channels every sound plays through, and the thread that keeps their
// buffers filled (every 20 ms, under the pool lock, then each channel's lock).
class COpenALPool {
public:
    static constexpr int kChannelCount = 64;

    COpenALPool();
    ~COpenALPool(); // stops and joins the streaming thread before the channels go

    // None without a context, when every channel is busy (after the box that says so), or when
    // the file does not open; that last case sets `openFailed` when given.
    COpenALChannel* AllocateChannel(const char* path, bool* openFailed = nullptr);
    void ReleaseChannel(COpenALChannel* channel);
    void Update();
    void Suspend();
    void Resume();
    COpenALChannel* FindIdleChannel();
    int CountBusyChannels() const;
    COpenALChannel& GetChannel(int index) { return m_Channels[index]; }

    // Starts the streaming thread when a context exists and it is not running yet.
    void StartThread();
    void StopThread();
    bool IsThreadRunning() const { return m_Thread.joinable(); }

private:
    void ThreadProc();

    COpenALChannel m_Channels[kChannelCount];
    std::mutex m_Lock;
    std::mutex m_StopLock;
    std::condition_variable m_StopWake;
    bool m_Stop = false;
    std::thread m_Thread;
};

bool InitOpenAL(bool first);
void ShutdownOpenAL(bool destroyPool);
void OnAudioDeviceChanged();
COpenALPool* GetPool();
void CreatePool();
void DestroyPool();

// Each OpenAL call is followed by one of these: false and the box "OpenAL error" (or "OpenAL ALC
// error") with the error text, file and line. Off the main thread the box is deferred (poolmessage.h).
bool CheckAlError(const char* file, int line);
bool CheckAlcError(const char* file, int line);

// Milliseconds of application time, for carrying playback across a device change: the sound
// module installs the application clock. Without a clock the time stands still (a device change
// resumes a sound where it was).
using PoolClock = int (*)();
void SetPoolClock(PoolClock clock);
int PoolTimeMs();

// The audio stream interface of video sound: nothing is played through it.
void* VideoStreamCreate(int sampleRate, int channels);
void VideoStreamPutData(void* stream, const void* samples, int bytes);
void VideoStreamPlay(void* stream, int flag);
void VideoStreamPause(void* stream);
void VideoStreamSetVolume(void* stream);
void VideoStreamFree(void* stream);
void VideoStreamStop(void* stream);
double VideoStreamGetPosition(void* stream);

} // namespace qz::sound

#define QZ_CHECK_AL() ::qz::sound::CheckAlError(__FILE_NAME__, __LINE__)
#define QZ_CHECK_ALC() ::qz::sound::CheckAlcError(__FILE_NAME__, __LINE__)
