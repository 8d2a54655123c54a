#pragma once
// What videos and Flash movies ask of the sound system. graphics does not use the sound module:
// the application installs an implementation over the audio manager and the OpenAL pool
// (app/engine_bridges.h). Until one is installed, videos and movies play silently.
#include <cstdint>

namespace qz::graphics {

class IVideoSoundSink {
public:
    // A live sound, counting up from 1; 0 is no sound.
    using Handle = uint32_t;

    virtual ~IVideoSoundSink() = default;

    // Starts the declared sound type `name` with its declared balance, volume, priority and
    // speed; `repeat` -1 plays it endlessly, -2 the declared number of times. 0 when no sound
    // started (no such type, no device).
    virtual Handle Play(const char* name, int repeat) = 0;
    virtual void Stop(Handle sound) = 0;
    virtual void Pause(Handle sound, bool pause) = 0;
    virtual void SetPosition(Handle sound, float seconds) = 0;
    virtual void SetRepeatCount(Handle sound, int count) = 0;
    // 0..100; 0 for a handle that is no live sound.
    virtual float GetVolume(Handle sound) = 0;
    virtual void SetVolume(Handle sound, float volume) = 0;

    // The sound track of a video decoded by the video kit: a stream of interleaved float
    // samples. Null when the sound layer offers no stream (the samples are then dropped).
    virtual void* CreateStream(int frequency, int channels) = 0;
    virtual void PutStreamData(void* stream, const float* samples, int bytes) = 0;
    virtual void FreeStream(void* stream) = 0;
};

// The sink every video and movie uses; null goes back to the silent one. Main thread only.
void SetVideoSoundSink(IVideoSoundSink* sink);
IVideoSoundSink& VideoSoundSink();

} // namespace qz::graphics
