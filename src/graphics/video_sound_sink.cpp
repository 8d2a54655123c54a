#include "graphics/video_sound_sink.h"

namespace qz::graphics {

namespace {

// No sound system: nothing starts, so there is nothing to stop, pause or move.
class CSilentSink : public IVideoSoundSink {
public:
    Handle Play(const char*, int) override { return 0; }
    void Stop(Handle) override {}
    void Pause(Handle, bool) override {}
    void SetPosition(Handle, float) override {}
    void SetRepeatCount(Handle, int) override {}
    float GetVolume(Handle) override { return 0.0f; }
    void SetVolume(Handle, float) override {}
    void* CreateStream(int, int) override { return nullptr; }
    void PutStreamData(void*, const float*, int) override {}
    void FreeStream(void*) override {}
};

IVideoSoundSink* g_Sink = nullptr;

} // namespace

void SetVideoSoundSink(IVideoSoundSink* sink) { g_Sink = sink; }

IVideoSoundSink& VideoSoundSink()
{
    static CSilentSink silent;
    return g_Sink ? *g_Sink : silent;
}

} // namespace qz::graphics
