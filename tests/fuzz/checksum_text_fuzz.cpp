#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "game/profile_manager.h"

// The checksum file's parser against strtoll on the same text: the same number whenever strtoll
// reads one that fits 32 bits signed or unsigned, no number otherwise.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<int32_t> parsed = game::ParseChecksumText(reinterpret_cast<const char*>(data), size);
    std::string text(reinterpret_cast<const char*>(data), size);
    const size_t zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
    // strtoll also takes blanks the file reader does not ("\v" and "\f" are both), so compare only
    // texts that start with a sign or a digit after ordinary blanks.
    size_t i = text.find_first_not_of(" \t\n\v\f\r");
    if (i == std::string::npos || (text[i] != '-' && text[i] != '+' && (text[i] < '0' || text[i] > '9'))) {
        if (parsed && i != std::string::npos) std::abort();
        return 0;
    }
    if (i + 1 < text.size() && (text[i] == '-' || text[i] == '+') && (text[i + 1] == ' ' || text[i + 1] == '+' || text[i + 1] == '-'))
        return 0;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str() + i, &end, 10);
    const bool number = end != text.c_str() + i && errno == 0 && value >= INT32_MIN && value <= int64_t(UINT32_MAX);
    if (number != parsed.has_value() || (number && *parsed != int32_t(uint32_t(value)))) std::abort();
    return 0;
}

std::vector<std::vector<uint8_t>> qz::fuzz::MakeSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    for (const char* s : {"-899311408", " -899311408\n", "", "abc", "+5", "99999999999", "3395655888", "4294967296"})
        seeds.emplace_back(s, s + std::char_traits<char>::length(s));
    return seeds;
}
