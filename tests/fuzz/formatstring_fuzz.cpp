#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "misc/string_format.h"

// FormatString's six argument shapes: the first byte picks the shape, the rest is split at the
// first two zero units into the format and the text arguments (UTF-16, little-endian); the
// integers come from the first byte and the format's length, so every width and sign is reached.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const int shape = data[0] % 6;
    std::vector<std::u16string> parts(3);
    size_t part = 0;
    for (size_t i = 1; i + 1 < size; i += 2) {
        const char16_t unit = char16_t(data[i] | data[i + 1] << 8);
        if (unit == 0 && part < 2) ++part;
        else parts[part] += unit;
    }
    const int32_t n1 = int32_t(uint32_t(data[0]) * 0x01010101u), n2 = int32_t(size) - 40;
    using qz::misc::FormatArg;
    std::vector<FormatArg> args;
    switch (shape) {
    case 0: args = {parts[1]}; break;
    case 1: args = {n1}; break;
    case 2: args = {parts[1], parts[2]}; break;
    case 3: args = {n1, n2}; break;
    case 4: args = {parts[1], n2}; break;
    default: args = {n1, parts[2]}; break;
    }
    static char16_t out[32768];
    const size_t written = qz::misc::FormatPrintfWArgs(out, 32768, parts[0].c_str(), args);
    if (written > 32767 || out[written] != 0) __builtin_trap();
    return 0;
}

std::vector<std::vector<uint8_t>> qz::fuzz::MakeSeeds()
{
    const auto seed = [](uint8_t shape, std::u16string format, std::u16string a, std::u16string b) {
        std::vector<uint8_t> bytes{shape};
        for (const std::u16string* s : {&format, &a, &b}) {
            for (char16_t c : *s) {
                bytes.push_back(uint8_t(c));
                bytes.push_back(uint8_t(c >> 8));
            }
            bytes.push_back(0);
            bytes.push_back(0);
        }
        return bytes;
    };
    return {seed(0, u"%s and %-8.3s|%%", u"alpha", u""), seed(1, u"%+05d %#x %o %c %*d", u"", u""),
            seed(2, u"%s %s %s %n %p", u"a", u"\u042F"), seed(3, u"%.*d %u %X %5%", u"", u""),
            seed(4, u"%s=%I64d %lld %hhd", u"n", u""), seed(5, u"%d:%20s %e %S", u"", u"tail")};
}
