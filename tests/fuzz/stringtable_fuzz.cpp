#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "misc/string_table.h"

// Checks the bytes as a binary string table; a table that passes is looked up and formatted
// throughout, so any index or offset that slips past the checks reads outside the buffer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> exact(data, data + size);
    qz::misc::CStringTable table;
    for (const char* magic : {qz::misc::kStringTableMagic, qz::misc::kStringTableDumpMagic}) {
        if (!table.LoadImage(exact.data(), exact.size(), magic)) continue;
        size_t sink = 0;
        for (int id = -2; id < 40; ++id) sink += std::char_traits<char16_t>::length(table.GetString(id));
        sink += table.FormatByStringsID(u"$0 $1 $$ $12x $4294967296").size();
        (void)sink;
    }
    return 0;
}

std::vector<std::vector<uint8_t>> qz::fuzz::MakeSeeds()
{
    const std::string xml = "<?xml encoding=\"utf-8\"?><t><s id=\"0\">zero</s><s id=\"1\">one \xE2\x82\xAC</s>"
                            "<s id=\"12\">twelve</s><s id=\"-5\">neg</s></t>";
    qz::misc::CStringTable table;
    table.LoadXml(xml.data(), xml.size());
    auto* image = static_cast<const uint8_t*>(table.GetImage());
    std::vector<uint8_t> seed(image, image + table.GetImageSize());
    std::vector<uint8_t> dump = seed;
    dump[3] = 0x01;
    return {seed, dump, std::vector<uint8_t>{'S', '1', '6', 'L', 0, 0, 0, 0}};
}
