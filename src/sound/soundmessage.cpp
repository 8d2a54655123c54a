#include "sound/soundmessage.h"

#include "core/time_manager.h"

namespace qz::sound {

// Read without a lock from the device-change thread: one aligned word, written once a frame.
int ApplicationTimeMs() { return core::g_AppTime; }

} // namespace qz::sound
