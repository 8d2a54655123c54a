// quest.xml from untrusted bytes through the dump converter: an image it makes must pass the
// reader's own checks and build every level the document names.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/settings.h"
#include "fuzz/driver/seeds.h"
#include "fuzz/quest_seeds.h"
#include "qe/level.h"
#include "qe/quest_dump_reader.h"
#include "qe/quest_dump_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qz::core::CSettings settings;
    if (!qz::core::CSettings::ParseInto(settings, reinterpret_cast<const char*>(data), size)) return 0;
    std::vector<uint8_t> image;
    if (!qe::dump::ConvertQuest(settings, image)) return 0;
    qe::dump::DumpError error;
    if (!qe::dump::ValidateImage(image.data(), image.size(), error)) __builtin_trap(); // our own image
    if (const auto* document = settings.GetFirstChildRef())
        for (const auto& child : document->GetChildren()) {
            if (!(child->GetId() == "level")) continue;
            // The first level of an id is found; a repeated id builds that first one again.
            qe::CLevelPtr level(qe::dump::BuildLevel(image.data(), image.size(), child->GetValue("id").c_str()));
            if (!level) __builtin_trap();
        }
    return 0;
}

std::vector<std::vector<uint8_t>> qz::fuzz::MakeSeeds()
{
    std::vector<std::vector<uint8_t>> out;
    for (const std::string& s : qz::fuzz::QuestXmlSeeds()) out.emplace_back(s.begin(), s.end());
    return out;
}
