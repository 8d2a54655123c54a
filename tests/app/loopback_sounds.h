#pragma once
// The audio manager on OpenAL Soft's loopback device (no sound card, no box), with the sound
// descriptions of the working folder loaded.
#include "platforms/al/openal.h"
#include "platforms/os/message_box.h"
#include "sound/audiomanager.h"
#include "sound/sounddecls.h"

namespace qz::testing {

// Null when the device or the descriptions could not be had.
inline core::CAudioManager* LoadSoundsOnLoopback()
{
    al::UseLoopbackDevice(true, 44100);
    os::SetMessageBoxHook([](const char*, const char*) { return 1; });
    core::CAudioManager& audio = core::CAudioManager::Instance();
    sound::CSoundDecls decls;
    if (!audio.IsAudioAvailable() || !decls.Load())
        return nullptr;
    audio.LoadSoundTypes(decls);
    return &audio;
}

} // namespace qz::testing
