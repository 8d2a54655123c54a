// Quest descriptions from untrusted XML: whatever the settings reader keeps must load into the
// quest model, save, and load again from its own text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/settings.h"
#include "fuzz/driver/seeds.h"
#include "fuzz/quest_seeds.h"
#include "qe/quest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qz::core::CSettings settings;
    if (!qz::core::CSettings::ParseInto(settings, reinterpret_cast<const char*>(data), size)) return 0;
    qe::CQuest quest;
    quest.LoadFrom(settings);
    for (const auto& level : quest.GetLevelList()) {
        for (const auto& scene : level->GetSceneList()) {
            scene->Update();
            for (const auto& object : scene->GetChildList()) object->IsContains(object->GetPos());
            for (const auto& area : scene->GetAreaList()) area->IsContains(area->GetPos());
        }
        qe::CLevelPtr clone(level->Clone());
    }
    std::string text = quest.SaveToText();
    qz::core::CSettings again;
    if (!qz::core::CSettings::ParseInto(again, text.data(), text.size())) __builtin_trap(); // our own text
    qe::CQuest reloaded;
    reloaded.LoadFrom(again);
    return 0;
}

std::vector<std::vector<uint8_t>> qz::fuzz::MakeSeeds()
{
    std::vector<std::vector<uint8_t>> out;
    for (const std::string& s : qz::fuzz::QuestXmlSeeds()) out.emplace_back(s.begin(), s.end());
    return out;
}
