#pragma once
#include <cstddef>
#include <cstdint>

namespace qz::core {

// Builds the texture descriptions from the text of properties/resources.xml into the layout of
// properties/resources.bindump (graphics/texture_info.h). Surfaces whose images give no explicit
// parts are measured from their image files. `source` names the text in log lines.
// Returns a malloc'd image (the caller frees it) and its size in imageSize; null when the
// descriptions would not fit CTexturesBindump::kScratchSize (logged) or memory runs out.
uint8_t* BuildTexturesDump(const char* xml, size_t xmlSize, const char* source, size_t& imageSize);

} // namespace qz::core
