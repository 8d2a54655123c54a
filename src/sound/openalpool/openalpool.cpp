/*
 * Owns the one global pool of streaming channels and the OpenAL device lifecycle around it.
 * InitOpenAL opens the device and context and, on its first call, fixes the message thread,
 * creates the pool and hooks device-change notifications. OnAudioDeviceChanged then suspends the
 * pool, closes and reopens OpenAL, and resumes the pool. The pool's thread calls Update every 20
 * ms, which refills busy channels under m_Lock. Suspend holds that lock for the whole device
 * switch, so no refill runs while the device is closed. Errors go through ShowMessage, which
 * defers boxes raised off the message thread.
 */
#include "sound/openalpool/openalpool.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "diag/log.h"
#include "sound/openalpool/devicechangenotifier.h"
#include "sound/openalpool/poolmessage.h"

namespace qz::sound {

namespace {

COpenALPool* g_Pool = nullptr;
int (*g_Clock)() = nullptr;

// Always returns false, so the check functions can pass it on directly as their failure result.
bool ReportError(const char* caption, const char* error, const char* file, int line)
{
    char text[1024];
    std::snprintf(text, sizeof(text), "%s\nFile %s, line %i.", error, file, line);
    ShowMessage(caption, text);
    return false;
}

} // namespace

bool CheckAlError(const char* file, int line)
{
    const char* error = al::TakeError();
    return error ? ReportError("OpenAL error", error, file, line) : true;
}

bool CheckAlcError(const char* file, int line)
{
    const char* error = al::TakeContextError();
    return error ? ReportError("OpenAL ALC error", error, file, line) : true;
}

void SetPoolClock(PoolClock clock) { g_Clock = clock; }

int PoolTimeMs()
{
    // The clock is read once into a local so the test and the call use the same pointer; without a
    // clock the time is 0.
    const PoolClock clock = g_Clock;
    return clock ? clock() : 0;
}

COpenALPool::COpenALPool()
{
    StartThread();
}

COpenALPool::~COpenALPool()
{
    // The thread is stopped and joined before the channels are released, so no Refill runs on a
    // channel being released.
    StopThread();
    for (COpenALChannel& channel : m_Channels)
        channel.Release();
}

void COpenALPool::StartThread()
{
    // The joinable test keeps a second thread from starting. Without a context there is nothing to
    // stream; Resume tries again once a device is open.
    if (m_Thread.joinable() || !al::HasContext())
        return;
    {
        std::lock_guard<std::mutex> lock(m_StopLock);
        // Reset under the lock so that a thread started again after StopThread does not exit at
        // once.
        m_Stop = false;
    }
    m_Thread = std::thread([this] { ThreadProc(); });
}

void COpenALPool::StopThread()
{
    {
        std::lock_guard<std::mutex> lock(m_StopLock);
        // Set under m_StopLock before the notify, so the wait's predicate sees it whether the
        // thread is waiting or just about to wait.
        m_Stop = true;
    }
    m_StopWake.notify_all();
    if (m_Thread.joinable())
        m_Thread.join();
}

void COpenALPool::ThreadProc()
{
    std::unique_lock<std::mutex> lock(m_StopLock);
    while (!m_Stop) {
        // The stop lock is dropped during Update so StopThread can set m_Stop without waiting out
        // a refill pass. The timed wait then returns early when notified.
        lock.unlock();
        Update();
        lock.lock();
        m_StopWake.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_Stop; });
    }
}

void COpenALPool::Update()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    for (COpenALChannel& channel : m_Channels) {
        if (channel.IsBusy())
            channel.Refill();
    }
}

COpenALChannel* COpenALPool::FindIdleChannel()
{
    for (COpenALChannel& channel : m_Channels) {
        if (!channel.IsBusy())
            return &channel;
    }
    return nullptr;
}

int COpenALPool::CountBusyChannels() const
{
    int count = 0;
    for (const COpenALChannel& channel : m_Channels)
        count += channel.IsBusy() ? 1 : 0;
    return count;
}

COpenALChannel* COpenALPool::AllocateChannel(const char* path, bool* openFailed)
{
    if (openFailed)
        *openFailed = false;
    if (!al::HasContext())
        return nullptr;
    // The first idle channel in array order is taken, so low indices fill first. When all 64 are
    // busy the box is raised and nothing is taken.
    COpenALChannel* channel = FindIdleChannel();
    if (!channel) {
        char text[160];
        std::snprintf(text, sizeof(text),
                      "Total number of concurrently playing sounds exceeded allowed maximum (%i).", kChannelCount);
        ShowMessage("Error", text);
        return nullptr;
    }
    if (channel->Open(path))
        return channel;
    // Set only here, so a caller can tell a file that would not open apart from no context or no
    // free channel.
    if (openFailed)
        *openFailed = true;
    return nullptr;
}

void COpenALPool::ReleaseChannel(COpenALChannel* channel)
{
    if (channel)
        channel->Release();
}

void COpenALPool::Suspend()
{
    // Unlocked only in Resume, so Update blocks for the whole device reopen.
    m_Lock.lock(); // held until Resume
    for (COpenALChannel& channel : m_Channels)
        channel.Suspend();
}

void COpenALPool::Resume()
{
    for (COpenALChannel& channel : m_Channels)
        channel.Resume();
    m_Lock.unlock();
    // A pool made while no device existed gets its streaming thread with the first device.
    StartThread();
}

bool InitOpenAL(bool first)
{
    bool result = false;
    if (!al::OpenDevice()) {
        ShowMessage("Warning", "Cannot initialize audio subsystem.");
    } else {
        const bool created = al::CreateContext();
        // The ALC check runs before `created` is tested, so a pending context error is taken and
        // reported even when creation failed.
        if (QZ_CHECK_ALC() && created) {
            al::SetListenerDefaults();
            QZ_CHECK_AL();
            result = true;
        }
    }
    // The pool and the notifier hook are set up on the first call even when the device failed to
    // open. The pool then has no thread until a device change reaches Resume.
    if (first) {
        SetMessageThread();
        if (!g_Pool)
            CreatePool();
        GetDeviceChangeNotifier().SetCallback(&OnAudioDeviceChanged);
    }
    return result;
}

void ShutdownOpenAL(bool destroyPool)
{
    // The pool, when asked, goes while the context still exists. A device change passes false, so
    // the pool and its channels survive the reopen.
    if (destroyPool)
        DestroyPool();
    al::DestroyContext();
    al::CloseDevice();
}

void OnAudioDeviceChanged()
{
    COpenALPool* pool = g_Pool;
    if (!pool)
        return;
    diag::CLog::Instance().Write("sound", diag::LogInfo, "audio device changed, reopening OpenAL");
    pool->Suspend();
    // Shutdown and init run between Suspend and Resume, with the pool lock and every channel lock
    // held.
    ShutdownOpenAL(false);
    InitOpenAL(false);
    pool->Resume();
}

COpenALPool* GetPool() { return g_Pool; }

void CreatePool()
{
    if (!g_Pool)
        g_Pool = new COpenALPool();
}

void DestroyPool()
{
    // A device change running now finishes first; none starts afterwards.
    GetDeviceChangeNotifier().SetCallback(nullptr);
    delete g_Pool;
    g_Pool = nullptr;
}

// The video stream functions do nothing: Create gives null and the position is always 0.
void* VideoStreamCreate(int, int) { return nullptr; }
void VideoStreamPutData(void*, const void*, int) {}
void VideoStreamPlay(void*, int) {}
void VideoStreamPause(void*) {}
void VideoStreamSetVolume(void*) {}
void VideoStreamFree(void*) {}
void VideoStreamStop(void*) {}
double VideoStreamGetPosition(void*) { return 0.0; }

} // namespace qz::sound
