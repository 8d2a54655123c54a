/*
 * Generates a gui-like XML text in memory and times building the settings tree from it, at 10 and
 * 50 widgets per window. The scanner alone, with no callbacks, is timed on the 50-widget text for
 * comparison.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "core/settings.h"
#include "misc/xml_reader.h"

namespace {

// A gui.xml-like document: windows holding widgets with a handful of attributes each.
std::string MakeSettingsText(int windows, int widgets)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<gui>\n";
    for (int w = 0; w < windows; ++w) {
        text += "<window id=\"window_" + std::to_string(w) + "\" pos=\"10 20\" size=\"800 600\" modal=\"false\">\n";
        for (int i = 0; i < widgets; ++i) {
            // For i = 2 this writes pos="6 40.500" and text="$1002"; the &amp; in hint makes each
            // button carry an entity.
            text += "  <button id=\"button_" + std::to_string(i) + "\" pos=\"" + std::to_string(i * 3) +
                    " 40.500\" text=\"$" + std::to_string(1000 + i) +
                    "\" color=\"-16777216\" button_template=\"default\" visible=\"true\" hint=\"A &amp; B\"/>\n";
        }
        text += "</window>\n";
    }
    text += "</gui>\n";
    return text;
}

void BM_SettingsLoad(benchmark::State& state)
{
    // 200 windows times range(0) widgets, e.g. Arg(50) gives 10,000 buttons.
    const std::string text = MakeSettingsText(200, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        qz::core::CSettings settings;
        benchmark::DoNotOptimize(settings.LoadXmlString(text));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    // Reports the input size next to the rate, since it differs between the two arguments.
    state.counters["file_bytes"] = double(text.size());
}
BENCHMARK(BM_SettingsLoad)->Arg(10)->Arg(50);

// The scanner alone, with no tree built.
void BM_XmlScanOnly(benchmark::State& state)
{
    const std::string text = MakeSettingsText(200, 50);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            qz::misc::ParseXml(text.data(), text.size(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_XmlScanOnly);

} // namespace
