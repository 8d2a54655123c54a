/*
 * Builds the list of starting quest.xml texts in a fixed order: the sample quest file, read whole
 * from the source tree, then four inline documents. The sample's path is QZ_SOURCE_DIR pasted
 * before a string literal, so the build must define it as a string literal. A sample that can't be
 * opened is skipped without error, which leaves four entries instead of five. As an inline
 * function in a header, it builds the same list separately in each fuzz target that includes it.
 */
#pragma once
// Starting quest.xml texts shared by the quest's fuzz targets: the sample's quest and small
// documents that touch every key, odd element names and odd values.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qz::fuzz {

inline std::vector<std::string> QuestXmlSeeds()
{
    std::vector<std::string> out;
    // Binary mode keeps the bytes exactly as stored, with no line-ending translation.
    std::ifstream sample(QZ_SOURCE_DIR "/sample/properties/quest.xml", std::ios::binary);
    if (sample) out.emplace_back(std::istreambuf_iterator<char>(sample), std::istreambuf_iterator<char>());
    // The x delimiter is needed because the texts contain )" sequences, as in s1="a()", and those
    // would end a plain R"( literal.
    const char* const seeds[] = {
        R"x(<?xml version="1.0"?><Quest><level id="l" s1="a()&#x0A;b()" s2="c()"><scene id="room" size="800 600" offset="1.5 2" flags="3" script="x=1" group_id="g">
<objects><object object_flags="33" id="cup" hint="Cup" ud="u" editor_flags="7" s1="t()" offset="10.250 10" angle="0.785" size="40 20" type="image" color="-2130706433" image_id="cup"/>
<object id="c" type="clip" clip_id="anim" use_alpha="true" color="#128 1 2 3"/>
<group id="drawer" hint="Drawer"><object id="closed" type="image" offset="1 1" size="5 5"/><object id="open" object_flags="2" type="clip"/><group id="nested"/></group>
<thing id="skip"/><object id="bad" type="video"/></objects>
<areas><area id="door"><point offset="0 0"/><point offset="10 0"/><point offset="10 10"/><point/></area><area id="empty"/></areas></scene>
<scene id="closeup" flags="2" offset="100 50"><objects/></scene></level></Quest>)x",
        R"x(<?xml version="1.0"?><a><level id="x"><scene/><other/></level><level/></a>)x",
        R"x(<?xml version="1.0"?><level id="only"><scene id="s" size="nan inf"><objects><object type="image" size="0 0" angle="1e30"/></objects><areas><area><point offset="-1e9 5"/></area></areas></scene></level>)x",
        R"x(<?xml version="1.0"?><Quest><level id="L"/><level id="two" s1="a()" s2="b()"><scene id="P" flags="3" script="x=1"><objects>
<object id="cup" hint="Ключ" s1="t()" s4="u()" type="image" offset="1 2" size="3 4" angle="0.5" color="-2130706433" image_id="cup"/>
<group id="g" hint="G"><object id="a" type="image"/><object id="b" type="clip" use_alpha="true"/><object id="z" type="video"/></group>
<object id="odd" type="video" hint="skipped"/></objects>
<areas><area id="door" s1="open()"><point offset="0 0"/><point offset="10 0"/><point offset="10 10"/></area><area id="e"/></areas></scene>
<scene id="Q" offset="5 6"/></level></Quest>)x",
    };
    // Each literal becomes a std::string copied up to its terminating NUL.
    for (const char* s : seeds) out.emplace_back(s);
    return out;
}

} // namespace qz::fuzz
