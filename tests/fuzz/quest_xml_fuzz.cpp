// Quest descriptions from untrusted XML: whatever the settings reader keeps must load into the
// quest model, save, and load again from its own text.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "core/settings.h"
#include "fuzz/driver/seeds.h"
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
    std::ifstream sample(QZ_SOURCE_DIR "/sample/properties/quest.xml", std::ios::binary);
    if (sample) out.emplace_back(std::istreambuf_iterator<char>(sample), std::istreambuf_iterator<char>());
    const std::string seeds[] = {
        R"x(<?xml version="1.0"?><Quest><level id="l" s1="a()&#x0A;b()" s2="c()"><scene id="room" size="800 600" offset="1.5 2" flags="3" script="x=1" group_id="g">
<objects><object object_flags="33" id="cup" hint="Cup" ud="u" editor_flags="7" s1="t()" offset="10.250 10" angle="0.785" size="40 20" type="image" color="-2130706433" image_id="cup"/>
<object id="c" type="clip" clip_id="anim" use_alpha="true" color="#128 1 2 3"/>
<group id="drawer" hint="Drawer"><object id="closed" type="image" offset="1 1" size="5 5"/><object id="open" object_flags="2" type="clip"/><group id="nested"/></group>
<thing id="skip"/><object id="bad" type="video"/></objects>
<areas><area id="door"><point offset="0 0"/><point offset="10 0"/><point offset="10 10"/><point/></area><area id="empty"/></areas></scene>
<scene id="closeup" flags="2" offset="100 50"><objects/></scene></level></Quest>)x",
        R"x(<?xml version="1.0"?><a><level id="x"><scene/><other/></level><level/></a>)x",
        R"x(<?xml version="1.0"?><level id="only"><scene id="s" size="nan inf"><objects><object type="image" size="0 0" angle="1e30"/></objects><areas><area><point offset="-1e9 5"/></area></areas></scene></level>)x",
    };
    for (const std::string& s : seeds) out.emplace_back(s.begin(), s.end());
    return out;
}
