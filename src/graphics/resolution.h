#pragma once
#include <cstdint>
#include <list>

namespace qz::graphics {

// One display mode.
struct Resolution {
    uint32_t Width = 0;
    uint32_t Height = 0;
    bool Bpp32 = false;

    Resolution() = default;
    Resolution(uint32_t width, uint32_t height, bool bpp32) : Width(width), Height(height), Bpp32(bpp32) {}
};

using ResolutionsT = std::list<Resolution>;

} // namespace qz::graphics
