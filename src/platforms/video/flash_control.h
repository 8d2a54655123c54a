#pragma once
// What a Flash movie needs of a Flash player: the calls the movie class makes on the control.
// No Flash player exists for this platform, so CreateFlashControl answers null (and says so in
// the log); tests hand in a control of their own.
#include <cstdint>
#include <memory>
#include <string>

namespace qz::video {

class IFlashControl {
public:
    virtual ~IFlashControl() = default;
    virtual void Play() = 0;
    virtual void StopPlay() = 0;
    virtual void GotoFrame(int frame) = 0;
    virtual bool IsPlaying() = 0;
    virtual int CurrentFrame() = 0;
    virtual int GetTotalFrames() = 0;
    virtual int FlashVersion() = 0;
    virtual void PutWMode(const std::u16string& mode) = 0;
    virtual void PutScaleMode(int mode) = 0;
    // False when the movie cannot be loaded.
    virtual bool PutMovie(const std::u16string& absolutePath) = 0;
    virtual void PutQuality2(const std::u16string& quality) = 0;
    virtual void SetVariable(const std::u16string& name, const std::u16string& value) = 0;
    virtual std::u16string GetVariable(const std::u16string& name) = 0;
    // Position and clipping rectangle of the movie's picture.
    virtual void SetObjectRects(int left, int top, int right, int bottom) = 0;
    // Paints the movie into 32-bit A8R8G8B8 rows (`pitch` words apart) without clearing them.
    virtual void Draw(uint32_t* pixels, int width, int height, int pitch) = 0;
};

using FlashControlFactory = std::unique_ptr<IFlashControl> (*)();

// A new control, or null when no Flash player can be had.
std::unique_ptr<IFlashControl> CreateFlashControl();
// For tests: controls come from `factory` (null goes back to the platform's answer).
void SetFlashControlFactory(FlashControlFactory factory);

} // namespace qz::video
