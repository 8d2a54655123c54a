#pragma once
#include <cstddef>

namespace qz::luabind {

// Text crossing the border as wide C strings goes through eight rotating buffers of 512
// characters per direction: a pointer stays valid until eight further conversions. Longer text
// is cut at a character boundary, never written past the buffer. UTF-8 is the narrow encoding.
const char16_t* ToWideRing(const char* text, size_t length);
const char* ToNarrowRing(const char16_t* text);

} // namespace qz::luabind
