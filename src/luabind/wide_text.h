#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace qz::luabind {

// A wide C-string argument: each call converts into storage of its own, released when the call
// ends, so a text of any length arrives whole and a nested call can't overwrite it. Short texts
// stay inline. UTF-8 is the narrow encoding; invalid bytes become U+FFFD one at a time.
class WideArgText {
public:
    WideArgText() = default;
    WideArgText(const char* text, size_t length);
    const char16_t* Get() const { return m_Null ? nullptr : m_Heap.empty() ? m_Inline : m_Heap.c_str(); }

private:
    static constexpr size_t kInline = 64;
    bool m_Null = true;
    char16_t m_Inline[kInline] = {};
    std::u16string m_Heap;
};

// The whole wide text as UTF-8; unpaired surrogates become U+FFFD.
std::string ToNarrowText(std::u16string_view text);

} // namespace qz::luabind
