#pragma once
// What the sound classes need from the rest of the framework, in one place: the message box
// (kept by the OpenAL pool, which raises most of them) and the application clock.
#include "sound/openalpool/poolmessage.h"

namespace qz::sound {

// The application time in milliseconds.
int ApplicationTimeMs();

} // namespace qz::sound
