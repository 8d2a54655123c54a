/*
 * Generates a strings XML and times building a string table from it, against loading the binary
 * image of the same table. The image is made once, outside the timed loop, by loading the XML and
 * copying GetImage into a vector. Both benchmarks report strings per second rather than bytes.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "misc/string_table.h"

namespace {

std::string MakeStringsXml(int count)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<strings>\n";
    for (int i = 0; i < count; ++i)
        text += "<string id=\"" + std::to_string(i * 3) + "\">Text number " + std::to_string(i) +
                " with some \xC3\xBC\xC3\x9F words &amp; a reference</string>\n";
    text += "</strings>\n";
    return text;
}

void BM_StringTableFromXml(benchmark::State& state)
{
    const std::string xml = MakeStringsXml(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        qz::misc::CStringTable table;
        benchmark::DoNotOptimize(table.LoadXml(xml.data(), xml.size()));
    }
    // One item per string in the table.
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_StringTableFromXml)->Arg(1000)->Arg(10000);

// The dump of the same table: checked, then copied (the pack lends it in place, without the copy).
void BM_StringTableFromDump(benchmark::State& state)
{
    const std::string xml = MakeStringsXml(static_cast<int>(state.range(0)));
    qz::misc::CStringTable source;
    source.LoadXml(xml.data(), xml.size());
    std::vector<uint8_t> dump(static_cast<const uint8_t*>(source.GetImage()),
                              static_cast<const uint8_t*>(source.GetImage()) + source.GetImageSize());
    for (auto _ : state) {
        qz::misc::CStringTable table;
        // The copy in dump stays unchanged across iterations, so every load checks the same image.
        benchmark::DoNotOptimize(table.LoadImage(dump.data(), dump.size(), qz::misc::kStringTableMagic));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_StringTableFromDump)->Arg(1000)->Arg(10000);

} // namespace
