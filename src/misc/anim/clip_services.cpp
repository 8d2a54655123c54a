/*
 * Holds the clock, sound and text services that clip objects reach through ClipTime, ClipSounds
 * and ClipText. Each is a pointer the application may install; when it is null the getter falls
 * back to a default: the process-wide time manager, a silent sound set, or text measured through
 * the font manager. Callers always get a reference and never test for null.
 */
#include "misc/anim/clip_services.h"

#include <memory>

#include "core/time_manager.h"
#include "graphics/font_manager.h"
#include "graphics/text_render.h"

namespace qz::misc::anim {

namespace {

// No sound system: no cue starts and no sound is known (the audio manager's answers for a sound
// type that is not declared).
class SilentSounds : public IClipSounds {
public:
    uint32_t Play(const StringA88&) override { return 0; }
    // A repeat count of 0 rather than -1 makes ApplyState ask GetLength, which gives 0; Play then
    // returns handle 0, so no cue ever starts.
    int GetTypeRepeatCount(const StringA88&) override { return 0; }
    double GetLength(const StringA88&) override { return 0.0; }
    double GetLengthById(uint32_t) override { return 0.0; }
    bool IsSound(uint32_t) override { return false; }
    void Stop(uint32_t) override {}
    void SetPosition(uint32_t, float) override {}
    void Pause(uint32_t, bool) override {}
    void SetVolume(uint32_t, float) override {}
    float GetMaxVolume(uint32_t) override { return 0.0f; }
};

// Fonts of the font manager, measured by a text renderer of our own (measuring draws nothing).
class FontManagerText : public IClipText {
public:
    const graphics::CFont* FindFont(const char* id) override { return core::CFontManager::Instance().GetItem(id); }
    std::string GetFontId(const graphics::CFont* font) override
    {
        // A font the manager does not know gives an empty id.
        const char* id = core::CFontManager::Instance().GetItemId(font);
        return id ? id : "";
    }
    Vector<int> GetTextSize(const graphics::CFont* font, const std::u16string& text, const Rect<int>& box,
                            unsigned flags) override
    {
        Vector<int> size(0, 0);
        // A failed measurement gives a zero size.
        if (!Render().GetTextSize(font, text.c_str(), box, flags, unsigned(text.size()), size)) return {0, 0};
        return size;
    }
    int GetCharBottom(const graphics::CFont* font, const std::u16string& text, const Rect<int>& box, unsigned flags,
                      int index) override
    {
        Rect<int> at;
        if (!Render().GetCharPos(font, text.c_str(), box, flags, unsigned(text.size()), index, at)) return 0;
        return at.y + at.height;
    }

private:
    graphics::CTextRender& Render()
    {
        // Created on the first measurement and kept for the life of this service.
        if (!m_Render) m_Render = std::make_unique<graphics::CTextRender>();
        return *m_Render;
    }
    std::unique_ptr<graphics::CTextRender> m_Render;
};

// Not owned: an installed service must stay alive until it is replaced or reset to null.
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
    // The fallbacks are built on first use and live until the process ends.
    static SilentSounds silent;
    return g_Sounds ? *g_Sounds : silent;
}

IClipText& ClipText()
{
    static FontManagerText fonts;
    return g_Text ? *g_Text : fonts;
}

} // namespace qz::misc::anim
