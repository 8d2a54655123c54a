#include "misc/anim/clip_services.h"

#include "core/time_manager.h"
#include "sound/audiomanager.h"

namespace qz::misc::anim {

namespace {

class AudioManagerSounds : public IClipSounds {
public:
    static core::CAudioManager& Audio() { return core::CAudioManager::Instance(); }
    uint32_t Play(const StringA88& id) override { return Audio().Play(id, -2, -2, -2, -2, -2); }
    int GetTypeRepeatCount(const StringA88& id) override { return Audio().GetTypeRepeatCount(id); }
    double GetLength(const StringA88& id) override { return Audio().GetLength(id); }
    double GetLengthById(uint32_t handle) override { return Audio().GetLengthById(handle); }
    bool IsSound(uint32_t handle) override { return Audio().IsSound(handle); }
    void Stop(uint32_t handle) override { Audio().Stop(handle, 0); }
    void SetPosition(uint32_t handle, float seconds) override { Audio().SetPosition(handle, seconds); }
    void Pause(uint32_t handle, bool pause) override { Audio().PauseById(handle, pause); }
    void SetVolume(uint32_t handle, float volume) override { Audio().SetVolume(handle, volume, 0, 0); }
    float GetMaxVolume(uint32_t handle) override { return Audio().GetMaxVolume(handle); }
};

// Until a font manager answers, texts have no font: they keep their box and draw no glyphs.
class NoFonts : public IClipText {
public:
    const graphics::CFont* FindFont(const char*) override { return nullptr; }
    std::string GetFontId(const graphics::CFont*) override { return {}; }
    Vector<int> GetTextSize(const graphics::CFont*, const std::u16string&, const Rect<int>&, unsigned) override
    {
        return {0, 0};
    }
    int GetCharBottom(const graphics::CFont*, const std::u16string&, const Rect<int>&, unsigned, int) override
    {
        return 0;
    }
};

core::CTimeManager* g_Time = nullptr;
IClipSounds* g_Sounds = nullptr;
IClipText* g_Text = nullptr;

} // namespace

void SetClipTimeManager(core::CTimeManager* time)
{
    g_Time = time;
}

void SetClipSounds(IClipSounds* sounds)
{
    g_Sounds = sounds;
}

void SetClipText(IClipText* text)
{
    g_Text = text;
}

core::CTimeManager& ClipTime()
{
    return g_Time ? *g_Time : core::CTimeManager::Instance();
}

IClipSounds& ClipSounds()
{
    static AudioManagerSounds audio;
    return g_Sounds ? *g_Sounds : audio;
}

IClipText& ClipText()
{
    static NoFonts none;
    return g_Text ? *g_Text : none;
}

} // namespace qz::misc::anim
