// Quest dumps from untrusted bytes: whatever the loader accepts must build every level it holds
// without reading past the image.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/settings.h"
#include "diag/message.h"
#include "fuzz/driver/seeds.h"
#include "fuzz/quest_seeds.h"
#include "qe/level.h"
#include "qe/quest_data.h"
#include "qe/quest_dump.h"
#include "qe/quest_dump_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qz::diag::message::Supress(true);
    qe::CQuestData quest;
    // An exact-size copy, so that a read past the end is caught.
    if (!quest.TakeDump(qz::misc::CDumpBytes::Copy(data, size))) return 0;
    const uint8_t* image = quest.GetData();
    for (size_t pos = 4; pos < quest.GetSize();) {
        qe::dump::LevelRecord record;
        std::memcpy(&record, image + pos, sizeof record);
        const std::string id(record.Id.Text, record.Id.Length);
        qe::CLevelPtr level(quest.CreateLevel(id.c_str()));
        if (!level) __builtin_trap(); // accepted, so every level builds
        for (const auto& scene : level->GetSceneList())
            for (const auto& object : scene->GetChildList()) object->IsContains(object->GetPos());
        pos += size_t(record.LevelBytes);
    }
    return 0;
}

std::vector<std::vector<uint8_t>> qz::fuzz::MakeSeeds()
{
    std::vector<std::vector<uint8_t>> out;
    for (const std::string& xml : qz::fuzz::QuestXmlSeeds()) {
        qz::core::CSettings settings;
        std::vector<uint8_t> image;
        if (settings.LoadXmlString(xml) && qe::dump::ConvertQuest(settings, image)) out.push_back(image);
    }
    return out;
}
