#pragma once

namespace qz::os {

// Keeps every library now loaded whose path contains `nameFragment` in memory until the process
// ends, even after its last user unloads it. Returns how many it found.
int KeepLoadedUntilExit(const char* nameFragment);

} // namespace qz::os
