/*
 * Returns the request unchanged when the DPI-scaled outer size fits the work area; otherwise it
 * shrinks the client area and restores the design aspect.
 */
#include "app/window_fit.h"

namespace qz::core {

void FitWindowToScreen(const FitInput& in, int& width, int& height)
{
    width = in.width;
    height = in.height;
    const int clientW = int(float(in.width) * in.sx);
    const int clientH = int(float(in.height) * in.sy);
    const int outerW = int(float(in.outerWidth) * in.sx);
    const int outerH = int(float(in.outerHeight) * in.sy);
    if (outerW <= in.workWidth && outerH <= in.workHeight)
        return;
    // For example, at scale 1, a client of 1280x720 with an outer size of 1296x759 in a 1280x680
    // work area gives 1249x626, and the 1280x720 aspect then cuts the width to 1112.
    width = int(float(in.workWidth - (outerW - clientW)) - 15.0f * in.sx);
    height = int(float(in.workHeight - (outerH - clientH)) - 15.0f * in.sy);
    if (in.sourceHeight <= 0 || height <= 0)
        return;
    const float a = float(in.sourceWidth) / float(in.sourceHeight);
    const float c = float(width) / float(height);
    if (c > a)
        width = int(float(height) * a);
    else
        height = int(float(width) / a);
}

} // namespace qz::core
