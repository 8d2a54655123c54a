// The options: defaults from the constants, options.xml written and read back, the screen mode and
// cursors applied through the display, and the per-profile records selected and updated.
#include <gtest/gtest.h>

#include <fstream>
#include <tuple>
#include <vector>

#include "core/settings.h"
#include "game/game_options.h"
#include "support/log_capture.h"
#include "support/read_all.h"
#include "support/work_folder.h"

namespace {

using game::CGameOptions;
namespace fs = std::filesystem;

// Takes the screen mode asked for unless told to refuse full screen; records every call.
struct FakeDisplay : CGameOptions::Display {
    // Every ChangeScreenMode call in call order, as (full, bpp32, width, height). The screen mode
    // test compares the whole list.
    std::vector<std::tuple<bool, bool, int, int>> modes;
    bool fullScreen = false, keepAspect = true, refuseFullScreen = false;
    std::vector<bool> cursors;

    bool ChangeScreenMode(bool full, bool bpp32, int width, int height) override
    {
        modes.emplace_back(full, bpp32, width, height);
        // A refused full-screen request is still recorded, leaves fullScreen as it was and reports
        // failure.
        if (full && refuseFullScreen) return false;
        fullScreen = full;
        return true;
    }
    void SetKeepAspect(bool keep) override { keepAspect = keep; }
    bool IsFullscreen() const override { return fullScreen; }
    bool GetKeepAspect() const override { return keepAspect; }
    void EnableCustomCursors(bool enable) override { cursors.push_back(enable); }
};

class GameOptionsTest : public ::testing::Test {
protected:
    GameOptionsTest() : folder("qz_game_options_")
    {
        // sound_volume is listed twice (80, then 10) to show that the first match wins.
        // music_volume has no value, brightness has no entry, and the id "dificulty_level" is
        // spelled as the code reads it.
        constants.LoadXmlString(R"(<?xml version="1.0"?><Constants><default_options>
            <option id="sound_volume" value="80"/>
            <option id="sound_volume" value="10"/>
            <option id="music_volume"/>
            <option id="voice_volume" value="60.5"/>
            <option id="custom_cursors" value="false"/>
            <option id="dificulty_level" value="1"/>
            <option id="save_proportions" value="false"/>
            </default_options></Constants>)");
    }
    const qz::core::CSettingsGroup* Constants() const { return &constants.GetChild("Constants"); }
    std::unique_ptr<CGameOptions> Make()
    {
        // The options keep pointers to the constants and the display. Both are fixture members
        // that outlive every object Make returns.
        auto options = std::make_unique<CGameOptions>(Constants(), &display);
        options->SetFolder(folder.Path().u16string());
        return options;
    }
    std::string File() const { return qz::testing::ReadAll(folder / "options.xml"); }

    qz::testing::TempFolder folder;
    qz::core::CSettings constants;
    FakeDisplay display;
};

TEST_F(GameOptionsTest, NewRecordsTakeTheFirstMatchingDefaultOnlyWhenItHasAValue)
{
    auto options = Make();
    // 80 comes from the first sound_volume entry, not the second. Music stays 0 because its entry
    // has no value, and brightness is 0 because it has no entry at all.
    EXPECT_EQ(options->GetSoundVolume(), 80.0f);
    EXPECT_EQ(options->GetMusicVolume(), 0.0f);
    EXPECT_EQ(options->GetVoiceVolume(), 60.5f);
    EXPECT_EQ(options->GetBrightness(), 0.0f);
    EXPECT_FALSE(options->IsCustomCursors());
    EXPECT_EQ(options->GetDificultyLevel(), 1);
    EXPECT_FALSE(options->GetFullScreenMode());
    EXPECT_FALSE(options->GetProportionsMode());

    // With empty constants, the built-in defaults show. Custom cursors and proportions are true,
    // where the constants above set both to false, and the volumes are 0.
    CGameOptions bare(&qz::core::CSettingsGroup::Empty(), &display);
    EXPECT_TRUE(bare.IsCustomCursors());
    EXPECT_TRUE(bare.GetProportionsMode());
    EXPECT_EQ(bare.GetSoundVolume(), 0.0f);
}

TEST_F(GameOptionsTest, SavesTheExactFileAndLoadsItBack)
{
    auto options = Make();
    display.fullScreen = true;
    // B's changes reach its stored record only through UpdateLocalSettings, which runs before A is
    // selected. A, selected fresh, keeps every default.
    options->SelectProfileOptions(u"{B}");
    options->SetSoundVolume(33.3333f);
    options->SetBrightness(0.5f);
    options->SetCustomCursors(true);
    options->UpdateLocalSettings();
    options->SelectProfileOptions(u"{A}");
    options->SetFullScreenMode(true);
    ASSERT_TRUE(options->Save());
    // Common_Options holds only the screen flags. Records are written in guid order, A then B, not
    // in the order they were selected. Whole numbers have no decimals and others have three:
    // 33.3333 becomes 33.333, and 0.5 becomes 0.500.
    EXPECT_EQ(File(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<Options >\n"
                      "<Common_Options >\n"
                      "<option id=\"full_screen\" value=\"true\" />\n"
                      "<option id=\"save_proportions\" value=\"false\" />\n"
                      "</Common_Options>\n"
                      "<Profiles_Options >\n"
                      "<profile_options guid=\"{A}\" >\n"
                      "<option id=\"sound_volume\" value=\"80\" />\n"
                      "<option id=\"music_volume\" value=\"0\" />\n"
                      "<option id=\"voice_volume\" value=\"60.500\" />\n"
                      "<option id=\"brightness\" value=\"0\" />\n"
                      "<option id=\"custom_cursors\" value=\"false\" />\n"
                      "<option id=\"dificulty_level\" value=\"1\" />\n"
                      "</profile_options>\n"
                      "<profile_options guid=\"{B}\" >\n"
                      "<option id=\"sound_volume\" value=\"33.333\" />\n"
                      "<option id=\"music_volume\" value=\"0\" />\n"
                      "<option id=\"voice_volume\" value=\"60.500\" />\n"
                      "<option id=\"brightness\" value=\"0.500\" />\n"
                      "<option id=\"custom_cursors\" value=\"true\" />\n"
                      "<option id=\"dificulty_level\" value=\"1\" />\n"
                      "</profile_options>\n"
                      "</Profiles_Options>\n"
                      "</Options>\n");

    auto loaded = Make();
    loaded->Load();
    // The loaded B record carries the three-decimal value from the file, 33.333, not the 33.3333
    // that was set.
    ASSERT_EQ(loaded->GetStoredOptions().size(), 2u);
    const CGameOptions::ProfileOptions& b = loaded->GetStoredOptions().at(u"{B}");
    EXPECT_EQ(b.Guid, u"{B}");
    EXPECT_FLOAT_EQ(b.SoundVolume, 33.333f);
    EXPECT_FLOAT_EQ(b.Brightness, 0.5f);
    EXPECT_TRUE(b.CustomCursors);
    EXPECT_TRUE(loaded->GetFullScreenMode());
    EXPECT_FALSE(loaded->GetProportionsMode());
    // The file is read from the disk; saving the loaded object gives the same bytes.
    const std::string first = File();
    ASSERT_TRUE(loaded->Save());
    EXPECT_EQ(File(), first);
}

TEST_F(GameOptionsTest, CurrentOptionsReachTheFileOnlyThroughTheirRecord)
{
    auto options = Make();
    // SetSoundVolume changes only the current options. The first Save still writes the record's
    // 80, and only after UpdateLocalSettings does the record, and so the file, hold 5.
    options->SelectProfileOptions(u"g");
    options->SetSoundVolume(5);
    options->Save();
    EXPECT_NE(File().find("\"sound_volume\" value=\"80\""), std::string::npos);
    options->UpdateLocalSettings();
    options->Save();
    EXPECT_NE(File().find("\"sound_volume\" value=\"5\""), std::string::npos);

    // Without a guid, or with one whose record is no longer stored, nothing is updated.
    for (const char16_t* guid : {u"", u"gone"}) {
        CGameOptions other(Constants(), &display);
        other.SetFolder(folder.Path().u16string());
        // "gone" is selected before Load, and after Load the store holds only g's record. In
        // neither case do the 99 and the UpdateLocalSettings call change g or add a record.
        if (*guid) other.SelectProfileOptions(guid);
        other.Load();
        other.SetSoundVolume(99);
        other.UpdateLocalSettings();
        ASSERT_EQ(other.GetStoredOptions().size(), 1u);
        EXPECT_EQ(other.GetStoredOptions().at(u"g").SoundVolume, 5.0f);
    }
}

TEST_F(GameOptionsTest, AProfileRecordWithoutAnOptionKeepsThatDefault)
{
    // Guid x appears in two records. The first has brightness 7, a sound_volume with no value and
    // a non-numeric difficulty "hard". The second has only music_volume 3.
    std::ofstream(folder / "options.xml")
        << "<?xml version=\"1.0\"?><Options><Profiles_Options><profile_options guid=\"x\"><option id=\"brightness\" value=\"7\"/>"
           "<option id=\"sound_volume\"/><option id=\"dificulty_level\" value=\"hard\"/></profile_options>"
           "<profile_options guid=\"x\"><option id=\"music_volume\" value=\"3\"/></profile_options>"
           "</Profiles_Options></Options>";
    auto options = Make();
    options->Load();
    // The two records for x merge into one. Brightness 7 from the first and music 3 from the
    // second both survive, while the empty sound_volume and the unreadable difficulty keep the
    // defaults 80 and 1.
    ASSERT_EQ(options->GetStoredOptions().size(), 1u);
    const CGameOptions::ProfileOptions& x = options->GetStoredOptions().at(u"x");
    EXPECT_EQ(x.Brightness, 7.0f);
    EXPECT_EQ(x.SoundVolume, 80.0f);
    EXPECT_EQ(x.MusicVolume, 3.0f);
    EXPECT_EQ(x.DificultyLevel, 1);
    // No Common_Options: the screen flags stay.
    EXPECT_FALSE(options->GetProportionsMode());
}

TEST_F(GameOptionsTest, ScreenModeAppliesThroughTheDisplayAndReadsItBack)
{
    auto options = Make();
    options->SetDefaultWindowSize(800, 600);
    game::ScreenModeInfo mode{1920, 1080, true, true, true};
    // SetScreenMode stores the mode (Width reads back 1920) but leaves the full-screen and
    // proportions flags as they were.
    EXPECT_TRUE(options->SetScreenMode(mode));
    EXPECT_FALSE(options->GetFullScreenMode());
    EXPECT_FALSE(options->GetProportionsMode());
    EXPECT_EQ(options->GetScreenMode().Width, 1920);

    // First apply: windowed and 32-bit at the 800x600 default window size rather than the stored
    // 1920x1080, with cursors off as the constants set them.
    EXPECT_TRUE(options->ApplyOptionsChanges());
    options->SetFullScreenMode(true);
    options->SetProportionsMode(true);
    options->SetCustomCursors(true);
    EXPECT_TRUE(options->ApplyOptionsChanges());
    using Mode = std::tuple<bool, bool, int, int>;
    // The full-screen request carries 0 x 0. Only the windowed request uses the default window
    // size.
    EXPECT_EQ(display.modes, (std::vector<Mode>{{false, true, 800, 600}, {true, true, 0, 0}}));
    EXPECT_EQ(display.cursors, (std::vector<bool>{false, true}));
    EXPECT_TRUE(options->GetProportionsMode());

    // A switch that did not happen shows in the options.
    display.fullScreen = false;
    display.refuseFullScreen = true;
    EXPECT_FALSE(options->ApplyOptionsChanges());
    EXPECT_FALSE(options->GetFullScreenMode());
}

TEST_F(GameOptionsTest, RestoreReturnsToTheLastSelectedOrSavedState)
{
    auto options = Make();
    options->SelectProfileOptions(u"p");
    options->SetMusicVolume(42);
    options->SetFullScreenMode(true);
    // Restore goes back to the state at selection (music 0, windowed). After a Save, it goes back
    // to the saved state instead (music 42).
    options->RestoreOptions();
    EXPECT_EQ(options->GetMusicVolume(), 0.0f);
    EXPECT_FALSE(options->GetFullScreenMode());
    options->SetMusicVolume(42);
    options->Save();
    options->SetMusicVolume(1);
    options->RestoreOptions();
    EXPECT_EQ(options->GetMusicVolume(), 42.0f);
}

TEST_F(GameOptionsTest, AFailedSaveKeepsThePreviousFileAndSaysSo)
{
    auto options = Make();
    options->SelectProfileOptions(u"p");
    ASSERT_TRUE(options->Save());
    const std::string before = File();
    // A folder in the way of the temporary file stops the write.
    fs::create_directory(folder / "options.xml.tmp");
    qz::testing::LogCapture log;
    options->SetFullScreenMode(true);
    // Save returns false, options.xml keeps its earlier bytes, and the log names the failure.
    EXPECT_FALSE(options->Save());
    EXPECT_EQ(File(), before);
    EXPECT_TRUE(log.Contains("Options not saved to"));
}

} // namespace
