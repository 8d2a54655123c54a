#pragma once

namespace qz::core {

// The client size of a windowed request fitted to the screen: the outer size for the client
// size, both scaled by the screen's DPI, must fit the work area; if not, the client area shrinks
// to the work area less the frame and a 15-pixel margin and then back to the design aspect.
struct FitInput {
    int width, height;             // requested client size
    int outerWidth, outerHeight;   // outer size of the window for that client size
    int workWidth, workHeight;     // work area
    float sx, sy;                  // DPI scale
    int sourceWidth, sourceHeight; // design resolution
};
void FitWindowToScreen(const FitInput& in, int& width, int& height);

} // namespace qz::core
