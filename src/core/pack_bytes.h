#pragma once
#include "misc/dump_bytes.h"

namespace qz::core {

class CGamePack;

// The file's bytes as the pack gives them (language folder first, then the plain path, in the pack
// and then on disk), lent by the pack: the holder hands them back through pack.ReleaseFile. Empty
// for a null or empty path (nothing logged) and for a file that is nowhere (logged by the pack).
misc::CDumpBytes ReadPackBytes(CGamePack& pack, const char* path);

} // namespace qz::core
