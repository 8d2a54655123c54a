#pragma once
#include "graphics/resolution.h"

namespace qz::core {

// The mode a full-screen request ends up with, from a mode list in list order: an entry of the
// requested size (or the size swapped) with the requested depth keeps the request; entries of the
// size with the other depth only flip the depth; no entry of the size takes the last entry. An
// empty list keeps the request (the caller has already put the desktop size in place of a zero).
graphics::Resolution ChooseFullScreenMode(const graphics::ResolutionsT& modes, int width, int height, bool bpp32);

} // namespace qz::core
