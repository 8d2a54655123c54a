#pragma once
#include <cstddef>
#include <string>

#include "misc/anim/clips_loader.h"
#include "misc/dump_bytes.h"

namespace qz::misc::anim {

// Parses clip description text into finished clip records, one per clip id (a later clip with the
// same id replaces an earlier one). A clip that breaks the format is skipped with one log line;
// `source` names the text in log lines.
void ParseClipDescriptions(const char* data, size_t size, CClipsLoader::ClipMap& map, const char* source);
// The same for one description file, memory-mapped from disk; false (logged) when it cannot be read.
bool ParseClipDescriptionFile(const std::u16string& path, CClipsLoader::ClipMap& map);
// The store image of every record in the map: header, index sorted by id, then the records (owned
// by the result; empty when memory runs out). The map is emptied.
CDumpBytes BuildClipsImage(CClipsLoader::ClipMap& map);

} // namespace qz::misc::anim
