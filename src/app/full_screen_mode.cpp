/*
 * Scans the list once, in order. For example, asking for 768x1024 at 32 bits against a list
 * holding only 1024x768 at 16 bits matches the swapped size, so 768x1024 at 16 bits comes back.
 */
#include "app/full_screen_mode.h"

namespace qz::core {

graphics::Resolution ChooseFullScreenMode(const graphics::ResolutionsT& modes, int width, int height, bool bpp32)
{
    graphics::Resolution result(uint32_t(width), uint32_t(height), bpp32);
    if (modes.empty())
        return result;
    bool sizeFound = false;
    for (const graphics::Resolution& m : modes) {
        const bool same = int(m.Width) == width && int(m.Height) == height;
        const bool swapped = int(m.Width) == height && int(m.Height) == width;
        if (!same && !swapped)
            continue;
        sizeFound = true;
        if (m.Bpp32 == bpp32)
            return result;
    }
    if (sizeFound) {
        result.Bpp32 = !bpp32;
        return result;
    }
    return modes.back();
}

} // namespace qz::core
