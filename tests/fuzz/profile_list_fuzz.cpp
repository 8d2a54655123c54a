#include <cstdint>
#include <string>
#include <vector>

#include "core/settings_group.h"
#include "fuzz/driver/seeds.h"
#include "fuzz/saves_fuzz_support.h"
#include "game/game_options.h"
#include "game/golden_saves.h"
#include "game/profile_manager.h"
#include "misc/compression.h"

namespace {

savesfuzz::Scratch& Folder()
{
    static savesfuzz::Scratch scratch("qz_profiles_fuzz_");
    return scratch;
}

} // namespace

// The bytes as saves.xml. With its true checksum beside it (first byte even) the profile, variable,
// step and statistics readers run and the list is saved again; otherwise the check fails and the
// save files are set aside.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    savesfuzz::Scratch& s = Folder();
    s.Write("saves.xml", data, size);
    const std::string checksum = std::to_string(int32_t(qz::misc::CalcBufferCRC(data, size)));
    if (size == 0 || data[0] % 2 == 0)
        s.Write("saves.xml.crc", checksum.data(), checksum.size());
    else
        s.Write("saves.xml.crc", "1", 1);
    s.Write("a.sav", "a", 1);
    game::CGameOptions options(&qz::core::CSettingsGroup::Empty(), &s.display);
    options.SetFolder(s.saves.u16string());
    game::CProfileManager manager(&options);
    manager.SetSavesFolder(s.saves.u16string());
    manager.Load();
    for (unsigned i = 0; i < manager.EnumProfiles(); ++i) {
        const game::CProfile* p = manager.GetProfile(i);
        (void)p->GetSaveFileName();
        (void)p->GetAchievementsStats().EnumEasyLevels().IsEnd();
    }
    if (manager.EnumProfiles() > 0) manager.DeleteProfile(manager.GetProfile(0u)->GetName());
    manager.Save();
    s.CheckCanary();
    return 0;
}

std::vector<std::vector<uint8_t>> qz::fuzz::MakeSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    std::string golden = profiles::GoldenList();
    seeds.emplace_back(golden.begin(), golden.end());
    const std::string path = profiles::GoldenList("../x", "");
    seeds.emplace_back(path.begin(), path.end());
    std::string crlf;
    for (char c : golden) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    seeds.emplace_back(crlf.begin(), crlf.end());
    return seeds;
}
