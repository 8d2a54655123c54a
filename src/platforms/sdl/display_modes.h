#pragma once
#include <vector>

namespace qz::platform {

struct DisplayMode {
    int width = 0;
    int height = 0;
    bool bpp32 = true;
    bool operator==(const DisplayMode&) const = default;
};

// The modes of the first display in the driver's order (largest first), each size and depth once.
// Xvfb and the dummy driver offer one mode, so tests may put a list of their own in its place.
std::vector<DisplayMode> EnumDisplayModes();
// The desktop's current mode; false when no display is known.
bool GetDesktopMode(DisplayMode& mode);

// Tests: replaces the list EnumDisplayModes returns (and the desktop mode, when given) until cleared.
void SetDisplayModesForTest(const std::vector<DisplayMode>& modes, const DisplayMode* desktop = nullptr);
void ClearDisplayModesForTest();
bool HasDisplayModesForTest();

} // namespace qz::platform
