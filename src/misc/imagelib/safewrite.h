#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace qz::misc::imagelib {

// Writes <path>.tmp, checks every step and renames it over path; false on any failure.
bool WriteFileSafely(const std::string& path, const void* data, size_t size);

} // namespace qz::misc::imagelib
