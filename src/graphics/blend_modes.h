#pragma once

namespace qz::graphics {

// BlendNone: the source replaces the target; BlendNormal: alpha blending (the default);
// BlendAdditive: alpha-weighted addition.
enum BlendModes { BlendNone = 1, BlendNormal = 2, BlendAdditive = 3 };

} // namespace qz::graphics
