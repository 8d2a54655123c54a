#pragma once
#include <cstddef>
#include <string>

namespace qz::os {

// A read-only view of a whole file.
struct MappedFile {
    const void* data = nullptr;
    size_t size = 0;
};

// Maps an existing regular file read-only. An empty file cannot be mapped. On failure `out` stays
// empty and `error` (when given) says why.
bool MapFile(const std::string& path, MappedFile& out, std::string* error = nullptr);
// Unmaps a view made by MapFile and clears it; an empty view is ignored.
void UnmapFile(MappedFile& file);

} // namespace qz::os
