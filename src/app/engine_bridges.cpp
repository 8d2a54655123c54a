#include "app/engine_bridges.h"

#include "graphics/video_sound_sink.h"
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

CVideoSound g_VideoSound;

} // namespace

void InstallEngineBridges()
{
    graphics::SetVideoSoundSink(&g_VideoSound);
}

void RemoveEngineBridges()
{
    graphics::SetVideoSoundSink(nullptr);
}

} // namespace qz::core
