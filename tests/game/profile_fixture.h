#pragma once
// A profile manager over a saves folder of its own, with options that record what they apply,
// and the golden profile list the golden tests and the fuzz seeds share.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/settings_group.h"
#include "game/game_options.h"
#include "game/golden_saves.h"
#include "game/profile_manager.h"
#include "misc/compression.h"
#include "misc/string_conversion.h"
#include "support/read_all.h"
#include "support/work_folder.h"

namespace profiles {

namespace fs = std::filesystem;

// Screen changes that always work and are only counted.
struct QuietDisplay : game::CGameOptions::Display {
    int changes = 0;
    bool ChangeScreenMode(bool, bool, int, int) override { return ++changes, true; }
    void SetKeepAspect(bool) override {}
    bool IsFullscreen() const override { return false; }
    bool GetKeepAspect() const override { return true; }
    void EnableCustomCursors(bool) override {}
};

inline void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ChecksumText(const std::string& bytes)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", int(int32_t(qz::misc::CalcBufferCRC(bytes.data(), bytes.size()))));
    return text;
}

// A saves folder of its own with options and a manager on it.
struct ProfilesFolder {
    explicit ProfilesFolder(const std::string& prefix)
        : folder(prefix), saves(folder.Path() / "saves")
    {
        fs::create_directories(saves);
        options = std::make_unique<game::CGameOptions>(&qz::core::CSettingsGroup::Empty(), &display);
        options->SetFolder(saves.u16string());
        manager = Fresh();
    }
    std::unique_ptr<game::CProfileManager> Fresh()
    {
        auto m = std::make_unique<game::CProfileManager>(options.get());
        m->SetSavesFolder(saves.u16string());
        return m;
    }
    std::unique_ptr<game::CProfileManager> Loaded()
    {
        auto m = Fresh();
        m->Load();
        return m;
    }
    // A list and its checksum file as a save leaves them.
    void WritePair(const std::string& list)
    {
        WriteFile(saves / "saves.xml", list);
        WriteFile(saves / "saves.xml.crc", ChecksumText(list));
    }
    std::string List() const { return qz::testing::ReadAll(saves / "saves.xml"); }
    std::string Checksum() const { return qz::testing::ReadAll(saves / "saves.xml.crc"); }

    qz::testing::TempFolder folder;
    fs::path saves;
    QuietDisplay display;
    std::unique_ptr<game::CGameOptions> options;
    std::unique_ptr<game::CProfileManager> manager;
};

class ProfilesTest : public ::testing::Test, public ProfilesFolder {
protected:
    explicit ProfilesTest(const std::string& prefix = "qz_profiles_") : ProfilesFolder(prefix) {}
};

} // namespace profiles
