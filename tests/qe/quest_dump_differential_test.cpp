// A level built from the converted dump image equals the level quest.xml gives, but for what the
// dump does not hold: scenes come reversed, and there is no user data, no editor flags and no
// scene group id.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../graphics/device_test_helpers.h"
#include "core/settings.h"
#include "misc/xml_writer.h"
#include "qe/quest.h"
#include "qe/quest_dump_reader.h"
#include "qe/quest_dump_writer.h"
#include "qe/scene_group.h"

namespace {

using namespace qe;

// The XML side without what the dump leaves out.
void DropWhatTheDumpDoesNotHold(CLevel& level)
{
    for (const auto& scene : level.GetSceneList()) {
        // The dump holds no scene group id, no user data and none of the flags SetFlags sets, so
        // the XML side clears them before the comparison.
        scene->SetGroupId(ObjectId());
        // Applied to each top-level object, each group state and each area.
        auto drop = [](CBaseSceneObject& object) {
            object.SetUserData("");
            object.SetFlags(0);
        };
        for (const auto& object : scene->GetObjectList()) {
            drop(*object);
            if (auto* group = dynamic_cast<CSceneGroup*>(object.get()))
                for (const auto& state : group->GetChildList()) drop(*state);
        }
        for (const auto& area : scene->GetAreaList()) drop(*area);
    }
}

// Writes the scene through Save with false, the form that is not state-only, and then appends the
// full id of each entry in the flattened child list. The comparison therefore covers both the
// saved fields and the order of that list.
std::string SceneText(CScene& scene)
{
    qz::misc::CXmlWriter writer(false);
    {
        qz::misc::CXmlElement element(writer, "scene");
        scene.Save(element, false);
    }
    std::string text = writer.GetText();
    for (const auto& child : scene.GetChildList()) text += "|" + child->GetFullId();
    return text;
}

// Links the text does not show: every object knows its scene, every state its group.
void ExpectLinked(CScene& scene)
{
    for (const auto& object : scene.GetObjectList()) {
        EXPECT_EQ(object->GetParentScene(), &scene);
        if (auto* group = dynamic_cast<CSceneGroup*>(object.get()))
            for (const auto& state : group->GetChildList()) {
                EXPECT_EQ(state->GetParentGroup(), group);
                EXPECT_EQ(state->GetParentScene(), &scene);
            }
    }
    for (const auto& area : scene.GetAreaList()) EXPECT_EQ(area->GetParentScene(), &scene);
}

// Converts the settings once and loads the same settings through CQuest. It then builds each XML
// level from the image by its id and compares the two after clearing what the dump lacks.
void ExpectDumpEqualsXml(const std::string& xml)
{
    qz::core::CSettings settings;
    ASSERT_TRUE(settings.LoadXmlString(xml));
    std::vector<uint8_t> image;
    ASSERT_TRUE(dump::ConvertQuest(settings, image));
    CQuest quest;
    quest.LoadFrom(settings);
    // A quest with no levels would compare nothing, so at least one level is required.
    ASSERT_GT(quest.EnumLevels(), 0u);
    for (const auto& level : quest.GetLevelList()) {
        SCOPED_TRACE(std::string(level->GetId().View()));
        CLevelPtr built(dump::BuildLevel(image.data(), image.size(), level->GetId().c_str()));
        ASSERT_TRUE(built);
        DropWhatTheDumpDoesNotHold(*level);
        EXPECT_EQ(built->GetId(), level->GetId());
        for (int i = 0; i < CLevel::ScriptCount; ++i) EXPECT_EQ(built->GetLuaScript(i), level->GetLuaScript(i));
        ASSERT_EQ(built->EnumScenes(), level->EnumScenes());
        // The built level's scenes are walked from the back to undo the reversal the dump makes.
        auto fromDump = built->GetSceneList().rbegin();
        for (const auto& scene : level->GetSceneList()) {
            EXPECT_EQ(SceneText(**fromDump), SceneText(*scene));
            // Each built scene must point back to the built level, not to the XML one.
            EXPECT_EQ((*fromDump)->GetParentLevel(), built.get());
            ExpectLinked(**fromDump);
            ++fromDump;
        }
    }
}

TEST(QuestDumpDifferential, TheSampleQuest)
{
    qz::testing::UseRecordingDevice();
    // Reads the sample quest from the source tree in binary, so its bytes reach the parser
    // unchanged.
    std::ifstream in(QZ_SOURCE_DIR "/sample/properties/quest.xml", std::ios::binary);
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    ExpectDumpEqualsXml(text.str());
}

// Quests with every key the format holds, in varied forms, and the keys it drops.
std::string GeneratedQuest(unsigned seed)
{
    // The seed is spread by a multiplication. Each call then steps a linear congruential generator
    // and takes the bits from 16 upward modulo n, so next(n) lies in 0..n-1 and a given seed gives
    // the same quest on every run.
    unsigned state = seed * 2654435761u + 1;
    auto next = [&](unsigned n) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % n;
    };
    // Gives an integer part from -500 to 1499 and a fraction of up to three digits written without
    // leading zeros; draws of 700 and 5, for example, give "200.5".
    auto number = [&] { return std::to_string(int(next(2000)) - 500) + "." + std::to_string(next(1000)); };
    auto pair = [&] { return number() + " " + number(); };
    // Hints and scripts include an empty value, non-ASCII text, entity escapes and an encoded
    // newline.
    const char* const hints[] = {"", "Key", "Ключ &amp; замок", "abcd", "Ring&#x0A;gold"};
    const char* const scripts[] = {"", "take()", "quest.on_found(&quot;x&quot;)&#x0A;done()", "a=1"};
    // A null entry leaves the colour attribute out entirely; the "#" form is covered as well.
    const char* const colors[] = {nullptr, "-1", "-2130706433", "#128 1 2 3"};
    // Gives every object, group and area the shared keys, including ud and editor_flags, which the
    // dump drops and the comparison clears.
    auto common = [&](const std::string& id) {
        std::string text = " id=\"" + id + "\" object_flags=\"" + std::to_string(next(64)) + "\" hint=\"" +
                           hints[next(5)] + "\" ud=\"user " + id + "\" editor_flags=\"" + std::to_string(next(16)) +
                           "\"";
        for (int i = 1; i <= 4; ++i) text += " s" + std::to_string(i) + "=\"" + scripts[next(4)] + "\"";
        return text;
    };
    auto visible = [&](const std::string& id) {
        const bool clip = next(3) == 0;
        std::string text = "<object" + common(id) + " offset=\"" + pair() + "\" angle=\"" + number() +
                           "\" size=\"" + pair() + "\" type=\"" + (clip ? "clip" : "image") + "\"";
        if (const char* color = colors[next(4)]) text += std::string(" color=\"") + color + "\"";
        text += clip ? std::string(" clip_id=\"\" use_alpha=\"") + (next(2) ? "true" : "false") + "\""
                     : " image_id=\"img" + std::to_string(next(5)) + "\"";
        return text + "/>";
    };
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Quest>";
    // There are one to three levels, each with zero to three scenes. A scene has zero to seven
    // objects and zero to two areas, and an area has zero to four points, so empty levels, scenes
    // and areas occur.
    const unsigned levels = 1 + next(3);
    for (unsigned l = 0; l < levels; ++l) {
        xml += "<level id=\"level" + std::to_string(l) + "\" s1=\"" + scripts[next(4)] + "\" s2=\"" +
               scripts[next(4)] + "\">";
        const unsigned scenes = next(4);
        for (unsigned s = 0; s < scenes; ++s) {
            xml += "<scene id=\"scene" + std::to_string(s) + "\" size=\"" + pair() + "\" offset=\"" + pair() +
                   "\" flags=\"" + std::to_string(next(4)) + "\" script=\"" + scripts[next(4)] +
                   "\" group_id=\"grp\"><objects>";
            const unsigned objects = next(8);
            for (unsigned o = 0; o < objects; ++o) {
                const std::string id = "o" + std::to_string(o);
                // About one object in four is a group, holding zero to three states.
                if (next(4) == 0) {
                    xml += "<group" + common(id) + ">";
                    for (unsigned c = next(4); c > 0; --c) xml += visible(id + "_" + std::to_string(c));
                    xml += "</group>";
                } else {
                    xml += visible(id);
                }
            }
            xml += "</objects><areas>";
            for (unsigned a = next(3); a > 0; --a) {
                xml += "<area" + common("a" + std::to_string(a)) + ">";
                for (unsigned p = next(5); p > 0; --p) xml += "<point offset=\"" + pair() + "\"/>";
                xml += "</area>";
            }
            xml += "</areas></scene>";
        }
        xml += "</level>";
    }
    return xml + "</Quest>";
}

TEST(QuestDumpDifferential, GeneratedQuests)
{
    qz::testing::UseRecordingDevice();
    // Forty seeds give forty quests, and SCOPED_TRACE names the seed of any quest that fails.
    for (unsigned seed = 0; seed < 40; ++seed) {
        SCOPED_TRACE(seed);
        ExpectDumpEqualsXml(GeneratedQuest(seed));
    }
}

} // namespace
