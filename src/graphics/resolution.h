#pragma once
#include <cstdint>
#include <list>

#include "misc/script_liveness.h"

namespace qz::graphics {

// One display mode. Scripts may hold a mode of a list that is then refilled: it is tracked.
struct Resolution : misc::CScriptTracked {
    uint32_t Width = 0;
    uint32_t Height = 0;
    bool Bpp32 = false;

    Resolution() = default;
    Resolution(uint32_t width, uint32_t height, bool bpp32) : Width(width), Height(height), Bpp32(bpp32) {}
};

using ResolutionsT = std::list<Resolution>;

} // namespace qz::graphics
