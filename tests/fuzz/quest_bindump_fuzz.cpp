// Quest dumps from untrusted bytes: whatever the loader accepts must build every level it holds
// without reading past the image.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "core/settings.h"
#include "diag/message.h"
#include "fuzz/driver/seeds.h"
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
    std::vector<std::string> quests;
    std::ifstream sample(QZ_SOURCE_DIR "/sample/properties/quest.xml", std::ios::binary);
    if (sample) quests.emplace_back(std::istreambuf_iterator<char>(sample), std::istreambuf_iterator<char>());
    quests.push_back(R"x(<?xml version="1.0"?><Quest><level id="L"/><level id="two" s1="a()" s2="b()"><scene id="P" flags="3" script="x=1"><objects>
<object id="cup" hint="Cup" s1="t()" s4="u()" type="image" offset="1 2" size="3 4" angle="0.5" color="-2130706433" image_id="cup"/>
<group id="g" hint="G"><object id="a" type="image"/><object id="b" type="clip" use_alpha="true"/><object id="z" type="video"/></group>
<object id="odd" type="video" hint="skipped"/></objects>
<areas><area id="door" s1="open()"><point offset="0 0"/><point offset="10 0"/><point offset="10 10"/></area><area id="e"/></areas></scene>
<scene id="Q" offset="5 6"/></level></Quest>)x");
    std::vector<std::vector<uint8_t>> out;
    for (const std::string& xml : quests) {
        qz::core::CSettings settings;
        std::vector<uint8_t> image;
        if (settings.LoadXmlString(xml) && qe::dump::ConvertQuest(settings, image)) out.push_back(image);
    }
    return out;
}
