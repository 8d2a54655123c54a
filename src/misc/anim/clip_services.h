#pragma once
#include <cstdint>
#include <string>

#include "misc/rect.h"
#include "misc/string.h"
#include "misc/vector.h"

namespace qz::core {
class CTimeManager;
}
namespace qz::graphics {
class CFont;
}

namespace qz::misc::anim {

// What clip objects ask of the sound system: sound cues by sound type name and live sounds by
// handle. anim does not use the sound module: the application installs the implementation over
// the audio manager (app/engine_bridges.h), tests hand in their own; without one, clips are
// silent.
class IClipSounds {
public:
    virtual ~IClipSounds() = default;
    // Declared values for everything but the name (the -2 arguments).
    virtual uint32_t Play(const StringA88& id) = 0;
    virtual int GetTypeRepeatCount(const StringA88& id) = 0;
    // Milliseconds; -1 when not known.
    virtual double GetLength(const StringA88& id) = 0;
    virtual double GetLengthById(uint32_t handle) = 0;
    virtual bool IsSound(uint32_t handle) = 0;
    virtual void Stop(uint32_t handle) = 0;
    virtual void SetPosition(uint32_t handle, float seconds) = 0;
    virtual void Pause(uint32_t handle, bool pause) = 0;
    virtual void SetVolume(uint32_t handle, float volume) = 0;
    virtual float GetMaxVolume(uint32_t handle) = 0;
};

// What text objects ask of the fonts and the text renderer.
class IClipText {
public:
    virtual ~IClipText() = default;
    virtual const graphics::CFont* FindFont(const char* id) = 0;
    virtual std::string GetFontId(const graphics::CFont* font) = 0;
    // Size of the text laid out in the rectangle with the renderer flags.
    virtual Vector<int> GetTextSize(const graphics::CFont* font, const std::u16string& text, const Rect<int>& box,
                                    unsigned flags) = 0;
    // Bottom (y + height) of the character at index in the laid-out text.
    virtual int GetCharBottom(const graphics::CFont* font, const std::u16string& text, const Rect<int>& box,
                              unsigned flags, int index) = 0;
};

// The clock, sounds and text services every clip object uses. Null restores the default (the
// process-wide time manager, no sound, the font manager).
void SetClipTimeManager(core::CTimeManager* time);
void SetClipSounds(IClipSounds* sounds);
void SetClipText(IClipText* text);
core::CTimeManager& ClipTime();
IClipSounds& ClipSounds();
IClipText& ClipText();

} // namespace qz::misc::anim
