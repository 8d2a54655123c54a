/*
 * Wraps the OpenAL calls behind plain types and keeps the single device and context in file-level
 * globals. CreateContext needs a device that OpenDevice has opened. g_DeviceLock guards the device
 * handle and the loopback flag, because IsDeviceConnected runs on the watcher thread. The context
 * and the loopback settings are not locked. The source and buffer functions act on the current
 * context and leave its error state for TakeError.
 */
#include "platforms/al/openal.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstring>
#include <mutex>

namespace qz::al {

namespace {

// The device handle is read by the device watcher's thread; opening and closing take this lock.
std::mutex g_DeviceLock;
ALCdevice* g_Device = nullptr;
ALCcontext* g_Context = nullptr;
bool g_UseLoopback = false;
int g_LoopbackRate = 44100;
bool g_IsLoopback = false;

// The loopback opener is an extension function looked up at run time; it is null when the library
// does not provide it.
LPALCLOOPBACKOPENDEVICESOFT LoopbackOpen()
{
    return reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
}

} // namespace

bool OpenDevice()
{
    std::lock_guard<std::mutex> lock(g_DeviceLock);
    if (g_Device)
        return true;
    if (g_UseLoopback) {
        LPALCLOOPBACKOPENDEVICESOFT open = LoopbackOpen();
        // If no loopback device can be opened, g_Device stays null and OpenDevice returns false
        // without falling back to the default device.
        g_Device = open ? open(nullptr) : nullptr;
        g_IsLoopback = g_Device != nullptr;
    } else {
        g_Device = alcOpenDevice(nullptr);
        g_IsLoopback = false;
    }
    return g_Device != nullptr;
}

void CloseDevice()
{
    std::lock_guard<std::mutex> lock(g_DeviceLock);
    // Closing does not destroy the context; DestroyContext does that separately.
    if (g_Device)
        alcCloseDevice(g_Device);
    g_Device = nullptr;
    g_IsLoopback = false;
}

bool HasDevice()
{
    std::lock_guard<std::mutex> lock(g_DeviceLock);
    return g_Device != nullptr;
}

bool CreateContext()
{
    // The handle and the flag are copied under the lock, and the context is then created without
    // holding it.
    ALCdevice* device = nullptr;
    bool loopback = false;
    {
        std::lock_guard<std::mutex> lock(g_DeviceLock);
        device = g_Device;
        loopback = g_IsLoopback;
    }
    if (!device)
        return false;
    if (loopback) {
        // A loopback context needs its format named: 16-bit stereo at g_LoopbackRate, with the
        // list ended by 0. This matches RenderLoopback's 2 samples a frame.
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                     ALC_FREQUENCY, g_LoopbackRate, 0};
        g_Context = alcCreateContext(device, attributes);
    } else {
        g_Context = alcCreateContext(device, nullptr);
    }
    if (!g_Context)
        return false;
    alcMakeContextCurrent(g_Context);
    return true;
}

void DestroyContext()
{
    if (!g_Context)
        return;
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(g_Context);
    g_Context = nullptr;
}

bool HasContext() { return g_Context != nullptr; }

void SetListenerDefaults()
{
    const ALfloat zero[3] = {0, 0, 0};
    const ALfloat orientation[6] = {0, 0, -1, 0, 1, 0};
    alListenerfv(AL_POSITION, zero);
    alListenerfv(AL_VELOCITY, zero);
    alListenerfv(AL_ORIENTATION, orientation);
}

const char* TakeError()
{
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR)
        return nullptr;
    const char* text = alGetString(error);
    return text ? text : "Unknown OpenAL error";
}

const char* TakeContextError()
{
    ALCdevice* device = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_DeviceLock);
        device = g_Device;
    }
    const ALCenum error = alcGetError(device);
    if (error == ALC_NO_ERROR)
        return nullptr;
    const char* text = alcGetString(device, error);
    return text ? text : "Unknown OpenAL context error";
}

SourceId GenSource()
{
    ALuint source = 0;
    alGenSources(1, &source);
    return source;
}

void DeleteSource(SourceId source)
{
    ALuint s = source;
    alDeleteSources(1, &s);
}

void GenBuffers(int count, BufferId* buffers)
{
    // Zeroing first means any name OpenAL does not fill reads as 0.
    std::memset(buffers, 0, sizeof(BufferId) * size_t(count));
    alGenBuffers(count, buffers);
}

void DeleteBuffers(int count, const BufferId* buffers) { alDeleteBuffers(count, buffers); }

void BufferData(BufferId buffer, bool stereo, const void* data, int bytes, int rate)
{
    alBufferData(buffer, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, data, bytes, rate);
}

int GetBufferSize(BufferId buffer)
{
    ALint size = 0;
    alGetBufferi(buffer, AL_SIZE, &size);
    return size;
}

void QueueBuffers(SourceId source, int count, const BufferId* buffers)
{
    alSourceQueueBuffers(source, count, buffers);
}

void UnqueueBuffers(SourceId source, int count, const BufferId* buffers)
{
    // OpenAL writes the names it took off the queue; they are the ones the caller expects.
    ALuint names[8];
    // The local array holds 8 names, so a larger count is cut to 8. OpenAL writes into the copy,
    // which is then discarded, so the caller's array is left untouched.
    if (count > 8)
        count = 8;
    std::memcpy(names, buffers, sizeof(ALuint) * size_t(count > 0 ? count : 0));
    alSourceUnqueueBuffers(source, count, names);
}

int GetBuffersProcessed(SourceId source)
{
    ALint n = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &n);
    return n;
}

int GetBuffersQueued(SourceId source)
{
    ALint n = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &n);
    return n;
}

SourceState GetSourceState(SourceId source)
{
    // If the query fails, AL_INITIAL stays and maps to Initial.
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    switch (state) {
    case AL_PLAYING: return SourceState::Playing;
    case AL_PAUSED: return SourceState::Paused;
    case AL_STOPPED: return SourceState::Stopped;
    default: return SourceState::Initial;
    }
}

void Play(SourceId source) { alSourcePlay(source); }
void Pause(SourceId source) { alSourcePause(source); }
void Stop(SourceId source) { alSourceStop(source); }
void SetGain(SourceId source, float gain) { alSourcef(source, AL_GAIN, gain); }

float GetGain(SourceId source)
{
    ALfloat gain = 0;
    alGetSourcef(source, AL_GAIN, &gain);
    return gain;
}

bool GetSecOffset(SourceId source, float* seconds)
{
    ALfloat offset = 0;
    alGetSourcef(source, AL_SEC_OFFSET, &offset);
    *seconds = offset;
    // alGetError clears the error state, so this also takes an error left over from an earlier
    // call.
    return alGetError() == AL_NO_ERROR;
}

std::string FirstDeviceName()
{
    const ALCchar* list = nullptr;
    // Both lists are zero-separated. std::string(list) stops at the first zero, which keeps only
    // the first entry.
    if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT"))
        list = alcGetString(nullptr, ALC_ALL_DEVICES_SPECIFIER);
    else
        list = alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
    return list ? std::string(list) : std::string();
}

bool IsDeviceConnected()
{
    std::lock_guard<std::mutex> lock(g_DeviceLock);
    if (!g_Device)
        return false;
    // Without the disconnect extension, the device is taken as connected.
    if (!alcIsExtensionPresent(g_Device, "ALC_EXT_disconnect"))
        return true;
    ALCint connected = 1;
    alcGetIntegerv(g_Device, ALC_CONNECTED, 1, &connected);
    return connected != 0;
}

void UseLoopbackDevice(bool on, int rate)
{
    // Not locked; the setting takes effect at the next OpenDevice.
    g_UseLoopback = on;
    g_LoopbackRate = rate;
}

bool RenderLoopback(int16_t* out, int frames)
{
    std::lock_guard<std::mutex> lock(g_DeviceLock);
    if (!g_Device || !g_IsLoopback)
        return false;
    // The function-local static looks up the function only on the first call.
    static LPALCRENDERSAMPLESSOFT render =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!render)
        return false;
    // out must hold frames × 2 samples.
    render(g_Device, out, frames);
    return true;
}

} // namespace qz::al
