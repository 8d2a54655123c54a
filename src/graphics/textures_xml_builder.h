#pragma once
#include <cstddef>

#include "misc/dump_bytes.h"

namespace qz::core {

// Builds the texture descriptions from the text of properties/resources.xml into the layout of
// properties/resources.bindump (graphics/texture_info.h). Surfaces whose images give no explicit
// parts are measured from their image files. `source` names the text in log lines.
// The image is owned by the result; empty when the descriptions would not fit
// CTexturesBindump::kScratchSize (logged) or memory runs out.
misc::CDumpBytes BuildTexturesDump(const char* xml, size_t xmlSize, const char* source);

} // namespace qz::core
