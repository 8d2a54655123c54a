#pragma once
// The scratch folder of the saves fuzz targets: a saves folder inside it and a canary file beside
// it that no input may touch.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/game_options.h"
#include "support/read_all.h"
#include "support/work_folder.h"

namespace savesfuzz {

namespace fs = std::filesystem;

// Screen changes that do nothing.
struct NoDisplay : game::CGameOptions::Display {
    bool ChangeScreenMode(bool, bool, int, int) override { return true; }
    void SetKeepAspect(bool) override {}
    bool IsFullscreen() const override { return false; }
    bool GetKeepAspect() const override { return true; }
    void EnableCustomCursors(bool) override {}
};

struct Scratch {
    explicit Scratch(const char* prefix) : folder(prefix), saves(folder / "saves")
    {
        fs::create_directories(saves);
        std::ofstream(folder / "canary.sav") << "canary";
    }
    void Write(const char* name, const void* data, size_t size) const
    {
        std::ofstream(saves / name, std::ios::binary).write(static_cast<const char*>(data), std::streamsize(size));
    }
    // Anything outside the saves folder touched ends the run.
    void CheckCanary() const
    {
        size_t entries = 0;
        for (const auto& e : fs::directory_iterator(folder.Path())) (void)e, ++entries;
        if (entries != 2 || qz::testing::ReadAll(folder / "canary.sav") != "canary") {
            std::fprintf(stderr, "a file outside the saves folder was touched\n");
            std::abort();
        }
    }
    qz::testing::TempFolder folder;
    fs::path saves;
    NoDisplay display;
};

} // namespace savesfuzz
