// One profile's element: what a load keeps, replaces and refuses, the bonus slot, the save files'
// names and checksums.
#include <gtest/gtest.h>

#include "core/settings.h"
#include "game/profile_fixture.h"
#include "misc/xml_writer.h"
#include "support/log_capture.h"

namespace {

using namespace profiles;
using game::CProfile;

// The profile read from one "profile" element.
void LoadFrom(CProfile& profile, const std::string& element)
{
    // The XML declaration is prepended so the element parses as a whole document; because this
    // helper returns void, a failed ASSERT_TRUE only leaves the helper, so the profile is not
    // loaded and the calling test goes on.
    qz::core::CSettings tree;
    ASSERT_TRUE(tree.LoadXmlString("<?xml version=\"1.0\"?>" + element));
    profile.Load(tree.GetChild("profile"));
}

// Saves the profile into a lone "profile" element and returns the writer's text, which the tests
// search for attributes.
std::string SavedText(const CProfile& profile)
{
    qz::misc::CXmlWriter writer;
    {
        // The element lives in its own scope, so it is destroyed before GetText runs and anything
        // its destructor writes is part of the text.
        qz::misc::CXmlElement element(writer, "profile");
        profile.Save(element);
    }
    return writer.GetText();
}

class ProfileTest : public ProfilesTest {
protected:
    ProfileTest() : ProfilesTest("qz_profile_") {}
};

TEST_F(ProfileTest, AnElementWithoutGuidKeepsTheNewOneAndSavesIt)
{
    // A profile made by the manager already has a GUID that IsSafeGuid accepts.
    CProfile* p = manager->CreateProfile(u"p", false);
    const std::u16string made = p->GetGUID();
    ASSERT_TRUE(CProfile::IsSafeGuid(made));
    // The element has no guid attribute, so the load keeps the GUID made above, and the save below
    // still writes it out.
    LoadFrom(*p, "<profile name=\"p\" step=\"\" points_count=\"4\"/>");
    EXPECT_EQ(p->GetGUID(), made);
    EXPECT_EQ(p->GetPointsCount(), 4);
    EXPECT_NE(SavedText(*p).find("guid=\"" + qz::misc::WideToUtf8(made) + "\""), std::string::npos);
}

TEST_F(ProfileTest, LoadReplacesKeepsAndRefusesAsTheElementSays)
{
    CProfile p(u"p", u"g", manager.get());
    p.SetGameGUID(u"game");
    p.SetStep(u"kept");
    p.SetHintsCount(9);
    p.SetVariableValue("old", 1);
    p.GetAchievementsStats().GameTime = 5;
    p.GetAchievementsStats().AddEasyLevel("old");
    // Each attribute tests one rule, checked below: an empty game_guid clears the old value while
    // an empty step keeps "kept", "12x" is refused and the hints stay 9, -3 is taken as it is, and
    // the CRC goes to slot 0.
    LoadFrom(p, "<profile game_guid=\"\" step=\"\" hints_count=\"12x\" points_count=\"-3\" save_game_CRC=\"7\">"
                "<var name=\"v\"/><var name=\"w\" value=\"8\"/>"
                "<step id=\"s1\" type=\"comics\"/><step id=\"s2\" type=\"Comics\"/><step id=\"s3\"/>"
                "<aditional_levels_info index=\"5\" step=\"no\"/>"
                "<aditional_levels_info step=\"no\"/>"
                "<ach_stats right_clicks=\"2\"/></profile>");
    EXPECT_EQ(p.GetGameGUID(), u"");
    EXPECT_EQ(p.GetStep(), u"kept");
    EXPECT_EQ(p.GetHintsCount(), 9);
    EXPECT_EQ(p.GetPointsCount(), -3);
    EXPECT_EQ(p.GetSlot(0).SaveGameCRC, 7);
    // The element's var children replace the whole set: "old" is gone, and "v" with no value reads
    // 0, as does a name never set.
    EXPECT_EQ(p.GetVariableValue("old"), 0);
    EXPECT_EQ(p.GetVariableValue("v"), 0);
    EXPECT_EQ(p.GetVariableValue("w"), 8);
    // Only the lowercase type "comics" marks a comics step; "Comics" and a missing type both give
    // a level step.
    EXPECT_TRUE(p.IsComicsStepAvailable("s1"));
    EXPECT_TRUE(p.IsLevelStepAvailable("s2"));
    EXPECT_TRUE(p.IsLevelStepAvailable("s3"));
    // Neither aditional_levels_info element puts slot 1 in use, so the save writes none back.
    EXPECT_FALSE(p.GetSlot(1).InUse);
    // The stats are merged: right clicks come from the element, GameTime keeps its 5, and the easy
    // levels end up empty.
    EXPECT_EQ(p.GetAchievementsStats().RightClicksInSuccess, 2);
    EXPECT_EQ(p.GetAchievementsStats().GameTime, 5);
    EXPECT_TRUE(p.GetAchievementsStats().GetEasyLevels().empty());
    EXPECT_EQ(SavedText(p).find("aditional_levels_info"), std::string::npos);
}

TEST_F(ProfileTest, TheBonusSlotOnceSelectedIsAlwaysWritten)
{
    CProfile p(u"p", u"g", manager.get());
    EXPECT_EQ(SavedText(p).find("aditional_levels_info"), std::string::npos);
    // Setting a step while the bonus slot is selected puts slot 1 in use; after the switch back,
    // the save writes it at index 1 with its default fields.
    p.SetSaveGameType(CProfile::SaveGameTypeBonus);
    p.SetStep(u"b");
    p.SetSaveGameType(CProfile::SaveGameTypeBase);
    EXPECT_NE(SavedText(p).find("<aditional_levels_info index=\"1\" step=\"b\" level_state=\"0\" step_type=\"-1\" "
                                "save_game_CRC=\"-1\" />"),
              std::string::npos);
    // The step "b" belongs to the bonus slot, so the base slot's step is still empty.
    EXPECT_EQ(p.GetStep(), u"");
    // No third slot.
    qz::testing::LogCapture log;
    // Type 2 is refused and logged, and the selected type stays base.
    EXPECT_FALSE(p.SetSaveGameType(CProfile::SaveGameType(2)));
    EXPECT_EQ(p.GetSaveGameType(), CProfile::SaveGameTypeBase);
    EXPECT_TRUE(log.Contains("names no save slot"));
}

TEST_F(ProfileTest, SaveFilesAreNamedByGuidAndSlotAndChecked)
{
    CProfile p(u"p", u"{g}", manager.get());
    EXPECT_EQ(p.GetSaveFileName(), (saves / "{g}.sav").u16string());
    EXPECT_EQ(p.GetVariableValue("never set"), 0);
    // A missing file has the checksum -1, which is the slot's own at the start.
    EXPECT_TRUE(p.CheckSaveFileCRC());
    WriteFile(saves / "{g}.sav", "abc");
    // Once the file has content, its checksum no longer matches the slot's -1, until
    // UpdateSaveFileCRC stores the checksum of these three bytes.
    EXPECT_FALSE(p.CheckSaveFileCRC());
    p.UpdateSaveFileCRC();
    EXPECT_EQ(p.GetSlot(0).SaveGameCRC, -899311408);
    EXPECT_TRUE(p.CheckSaveFileCRC());
    // The bonus slot names its own "_bonus" file, which does not exist, and its checksum starts at
    // -1, so the check passes.
    p.SetSaveGameType(CProfile::SaveGameTypeBonus);
    EXPECT_EQ(p.GetSaveFileName(), (saves / "{g}_bonus.sav").u16string());
    EXPECT_TRUE(p.CheckSaveFileCRC());
}

TEST(ProfileGuid, OnlyPlainIdentifiersNameFiles)
{
    // Letters, digits, braces, hyphens and underscores pass; empty text, path separators, dots,
    // spaces and non-ASCII characters fail.
    for (const char16_t* good : {u"{6F9619FF-8B86-D011-B42D-00C04FC964FF}", u"a_b", u"0"})
        EXPECT_TRUE(CProfile::IsSafeGuid(good)) << qz::misc::WideToUtf8(good);
    for (const char16_t* bad : {u"", u"../x", u"a/b", u"a\\b", u"a.b", u"a b", u"\u00E9"})
        EXPECT_FALSE(CProfile::IsSafeGuid(bad)) << qz::misc::WideToUtf8(bad);
    // A GUID of 64 characters is the longest accepted; 65 is refused.
    EXPECT_TRUE(CProfile::IsSafeGuid(std::u16string(64, u'a')));
    EXPECT_FALSE(CProfile::IsSafeGuid(std::u16string(65, u'a')));
}

} // namespace
