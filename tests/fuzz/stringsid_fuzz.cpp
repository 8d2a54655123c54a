/*
 * Checks $-reference formatting against a small fixed table that SmallTable loads from inline XML
 * on first use. Each input is read both as UTF-16 byte pairs and as narrow text and is then
 * formatted three ways. A trap fires when GetStringLen doesn't predict the formatted length, or
 * when the std::string and C-string forms disagree.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "misc/string_table.h"

namespace {

const qz::misc::CStringTable& SmallTable()
{
    static qz::misc::CStringTable table;
    static bool loaded = false;
    if (!loaded) {
        const std::string xml = "<?xml encoding=\"utf-8\"?><t><s id=\"0\">zero</s><s id=\"1\">one $2</s>"
                                "<s id=\"12\">twelve \xE2\x82\xAC</s><s id=\"2147483647\">max</s><s id=\"-5\">neg</s></t>";
        // loaded takes the result of the load, so a failed load is tried again on the next call.
        loaded = table.LoadXml(xml.data(), xml.size());
    }
    return table;
}

} // namespace

// Any text, as UTF-16 (byte pairs) and as narrow text, through the three FormatByStringsID forms
// and GetStringLen against a small loaded table: references of any length, "$$", a "$" at the end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const qz::misc::CStringTable& table = SmallTable();
    std::u16string wide;
    // Low byte first: bytes 0x34 0x12 give 0x1234. An odd last byte is dropped.
    for (size_t i = 0; i + 1 < size; i += 2) wide += char16_t(data[i] | data[i + 1] << 8);
    const std::string narrow(reinterpret_cast<const char*>(data), size);
    const std::u16string a = table.FormatByStringsID(wide);
    const std::u16string b = table.FormatByStringsID(narrow);
    const std::u16string c = table.FormatByStringsID(narrow.c_str());
    if (table.GetStringLen(wide) != a.size()) __builtin_trap();
    // The C-string form stops at the first NUL, so the two narrow forms are compared only when the
    // input holds none.
    if (narrow.find('\0') == std::string::npos && b != c) __builtin_trap();
    return 0;
}

std::vector<std::vector<uint8_t>> qz::fuzz::MakeSeeds()
{
    const auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    // The last seed has an explicit length of 10 because it holds NULs, and "$\0" "1" is split so
    // the NUL is not read as the octal escape \01.
    return {bytes("a$1b$$10c$"), bytes("$2147483647$2147483648$99999999999999999999"), bytes("$-5$12$0$"),
            bytes(std::string("$\0" "1\0$\0$\0" "9\0", 10))};
}
