/*
 * Writes each input as options.xml into a scratch folder kept for the whole process and has game
 * options load it from there. For each stored profile, in key order, the profile is selected, its
 * sound volume is raised by one and the local settings are updated; everything is then saved, and
 * the scratch's canary is checked. The profiles are walked over a std::map copy of the stored
 * options, not over the container that the loop's own calls act on.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "core/settings_group.h"
#include "fuzz/driver/seeds.h"
#include "fuzz/saves_fuzz_support.h"
#include "game/game_options.h"

namespace {

savesfuzz::Scratch& Folder()
{
    // Static, so the scratch folder is created once and reused by every run.
    static savesfuzz::Scratch scratch("qz_options_fuzz_");
    return scratch;
}

} // namespace

// Reads the bytes as options.xml, then selects, updates and saves what it read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    savesfuzz::Scratch& s = Folder();
    s.Write("options.xml", data, size);
    game::CGameOptions options(&qz::core::CSettingsGroup::Empty(), &s.display);
    options.SetFolder(s.saves.u16string());
    options.Load();
    for (const auto& [guid, record] : std::map(options.GetStoredOptions())) {
        options.SelectProfileOptions(guid);
        options.SetSoundVolume(record.SoundVolume + 1);
        options.UpdateLocalSettings();
    }
    options.Save();
    s.CheckCanary();
    return 0;
}

std::vector<std::vector<uint8_t>> qz::fuzz::MakeSeeds()
{
    // The seed comes from the options saver itself: three profiles, one with characters that need
    // XML escaping and one with an empty id, plus full-screen mode.
    savesfuzz::Scratch s("qz_options_fuzz_seed_");
    game::CGameOptions options(&qz::core::CSettingsGroup::Empty(), &s.display);
    options.SetFolder(s.saves.u16string());
    for (const char16_t* guid : {u"{A}", u"b&\"<", u""}) {
        options.SelectProfileOptions(guid);
        options.SetBrightness(0.5f);
        options.SetDificultyLevel(1);
        options.UpdateLocalSettings();
    }
    options.SetFullScreenMode(true);
    options.Save();
    const std::string text = qz::testing::ReadAll(s.saves / "options.xml");
    return {std::vector<uint8_t>(text.begin(), text.end())};
}
