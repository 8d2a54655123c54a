/*
 * Adapts the audio manager to the sound interfaces that the graphics and animation modules own.
 * Two file-scope objects implement them and forward each call to the audio manager singleton,
 * which Audio() fetches anew on every call. InstallEngineBridges hands their addresses to the
 * modules, and RemoveEngineBridges sets both back to null. The video adapter's stream calls go to
 * the OpenAL pool's video-stream functions instead of the manager.
 */
#include "app/engine_bridges.h"

#include "graphics/video_sound_sink.h"
#include "misc/anim/clip_services.h"
#include "sound/audiomanager.h"
#include "sound/openalpool/openalpool.h"

namespace qz::core {

namespace {

CAudioManager& Audio() { return CAudioManager::Instance(); }

// Video and Flash sound: declared sound types played through the audio manager with their
// declared values; the video kit's sound track goes to the pool's video streams.
class CVideoSound : public graphics::IVideoSoundSink {
public:
    Handle Play(const char* name, int repeat) override
    {
        // A null name is passed on as an empty one; the repeat count is the caller's, and the
        // other values are the same fixed -2 arguments that CClipSounds uses.
        return Audio().Play(CAudioManager::Name(name ? name : ""), -2.0f, -2.0f, -2, repeat, -2.0f);
    }
    void Stop(Handle sound) override { Audio().Stop(sound, 0.0f); }
    void Pause(Handle sound, bool pause) override { Audio().PauseById(sound, pause); }
    void SetPosition(Handle sound, float seconds) override { Audio().SetPosition(sound, seconds); }
    void SetRepeatCount(Handle sound, int count) override { Audio().SetRepeatCountById(sound, count); }
    float GetVolume(Handle sound) override { return Audio().GetVolume(sound); }
    void SetVolume(Handle sound, float volume) override { Audio().SetVolume(sound, volume, 0.0f, 0.0f); }
    void* CreateStream(int frequency, int channels) override { return sound::VideoStreamCreate(frequency, channels); }
    void PutStreamData(void* stream, const float* samples, int bytes) override
    {
        sound::VideoStreamPutData(stream, samples, bytes);
    }
    void FreeStream(void* stream) override { sound::VideoStreamFree(stream); }
};

// Clip sound cues: declared sound types played with their declared values.
class CClipSounds : public misc::anim::IClipSounds {
public:
    // Unlike video sounds, clip cues pass -2 for the repeat count as well.
    uint32_t Play(const StringA88& id) override { return Audio().Play(id, -2.0f, -2.0f, -2, -2, -2.0f); }
    int GetTypeRepeatCount(const StringA88& id) override { return Audio().GetTypeRepeatCount(id); }
    double GetLength(const StringA88& id) override { return Audio().GetLength(id); }
    double GetLengthById(uint32_t handle) override { return Audio().GetLengthById(handle); }
    bool IsSound(uint32_t handle) override { return Audio().IsSound(handle); }
    void Stop(uint32_t handle) override { Audio().Stop(handle, 0.0f); }
    void SetPosition(uint32_t handle, float seconds) override { Audio().SetPosition(handle, seconds); }
    void Pause(uint32_t handle, bool pause) override { Audio().PauseById(handle, pause); }
    void SetVolume(uint32_t handle, float volume) override { Audio().SetVolume(handle, volume, 0.0f, 0.0f); }
    float GetMaxVolume(uint32_t handle) override { return Audio().GetMaxVolume(handle); }
};

// These are static objects, so the pointers the modules keep stay valid for the whole run.
CVideoSound g_VideoSound;
CClipSounds g_ClipSounds;

} // namespace

void InstallEngineBridges()
{
    graphics::SetVideoSoundSink(&g_VideoSound);
    misc::anim::SetClipSounds(&g_ClipSounds);
}

void RemoveEngineBridges()
{
    graphics::SetVideoSoundSink(nullptr);
    misc::anim::SetClipSounds(nullptr);
}

} // namespace qz::core
