#pragma once
#include <cstdint>

namespace qz::core {

// A loaded buffer: either allocated by its reader with malloc (owned) or borrowed from the game
// pack (not owned). A zero-initialised value holds nothing.
struct CFileData {
    const void* Data = nullptr;
    uint32_t Size = 0;
    bool Owned = false;

    // free() when owned, otherwise CGamePack::ReleaseFile; afterwards the value holds nothing.
    void Release();
};

} // namespace qz::core
