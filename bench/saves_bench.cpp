/*
 * Builds one shared fixture of 20 profiles in a fresh folder and saves it once, keeping the bytes
 * of saves.xml as the reference text. The profile manager's Load and Save are then timed on those
 * bytes, along with the scanner, the settings tree and the XML writer. Every benchmark calls
 * Fixture() first, so the first one to run pays the setup outside its timed loop. Every benchmark
 * also reports the reference text's size as its byte count, so their rates compare directly.
 */
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/settings.h"
#include "game/game_options.h"
#include "game/profile_manager.h"
#include "misc/string_conversion.h"
#include "misc/xml_reader.h"
#include "misc/xml_writer.h"

// Saving and loading a list of 20 profiles with 1,000 variables each (saves happen between
// levels), against the bare XML layer on the same bytes: the scanner with no callbacks for the
// load, the writer producing the same elements for the save. The folder is in memory when the
// machine has one, so the syncs cost little and the code is what is measured.
namespace {

namespace fs = std::filesystem;

// A display that accepts every mode change and reports windowed with the aspect kept, so
// CGameOptions can be built with no window.
struct NoDisplay : game::CGameOptions::Display {
    bool ChangeScreenMode(bool, bool, int, int) override { return true; }
    void SetKeepAspect(bool) override {}
    bool IsFullscreen() const override { return false; }
    bool GetKeepAspect() const override { return true; }
    void EnableCustomCursors(bool) override {}
};

// Members are built in declaration order, and options takes &display while manager takes &options,
// so display must stay above options and options above manager.
struct Saves {
    Saves()
        : folder(fs::path(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : fs::temp_directory_path()) /
                 ("qz_saves_bench_" + std::to_string(getpid()))),
          options(&qz::core::CSettingsGroup::Empty(), &display), manager(&options)
    {
        // Clears anything a previous run with the same pid left, so Load never sees stale
        // profiles.
        fs::remove_all(folder);
        fs::create_directories(folder);
        options.SetFolder(folder.u16string());
        manager.SetSavesFolder(folder.u16string());
        for (int p = 0; p < 20; ++p) {
            game::CProfile* profile = manager.CreateProfile(u"Player " + qz::misc::Utf8ToWide(std::to_string(p)), false);
            // Values run from 0*7-300 = -300 up to 999*7-300 = 6693, so both negative and
            // four-digit numbers are written.
            for (int v = 0; v < 1000; ++v) profile->SetVariableValue("variable_" + std::to_string(v), v * 7 - 300);
            // Each profile gets one easy level, which BM_BareXmlWrite mirrors with its easy/level
            // elements.
            profile->GetAchievementsStats().AddEasyLevel("level_1");
        }
        manager.SetCurrentProfile(0u);
        manager.Save();
        // Reads back the file the first Save produced; the load benchmarks parse this text and
        // every benchmark uses its size as the byte count.
        std::ifstream in(folder / "saves.xml", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        text = s.str();
    }
    ~Saves() { fs::remove_all(folder); }

    fs::path folder;
    NoDisplay display;
    game::CGameOptions options;
    game::CProfileManager manager;
    std::string text;
};

Saves& Fixture()
{
    // Function-local static, so it is built on first use and its destructor removes the folder
    // after all benchmarks end.
    static Saves saves;
    return saves;
}

void BM_ProfileListLoad(benchmark::State& state)
{
    Saves& s = Fixture();
    // A second manager on the same options and folder, so repeated loads leave s.manager's
    // profiles untouched for the save benchmarks.
    game::CProfileManager loaded(&s.options);
    loaded.SetSavesFolder(s.folder.u16string());
    for (auto _ : state) {
        loaded.Load();
        benchmark::DoNotOptimize(loaded.EnumProfiles());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.text.size()));
}
BENCHMARK(BM_ProfileListLoad)->Unit(benchmark::kMillisecond);

void BM_BareXmlScan(benchmark::State& state)
{
    Saves& s = Fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            qz::misc::ParseXml(s.text.data(), s.text.size(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.text.size()));
}
BENCHMARK(BM_BareXmlScan)->Unit(benchmark::kMillisecond);

// The settings tree the list is read into, on the same bytes: most of a load's cost.
void BM_SettingsTreeOnly(benchmark::State& state)
{
    Saves& s = Fixture();
    for (auto _ : state) {
        qz::core::CSettings tree;
        benchmark::DoNotOptimize(tree.LoadXmlString(s.text));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.text.size()));
}
BENCHMARK(BM_SettingsTreeOnly)->Unit(benchmark::kMillisecond);

void BM_ProfileListSave(benchmark::State& state)
{
    Saves& s = Fixture();
    // Each iteration rewrites the profile list into the fixture folder.
    for (auto _ : state) benchmark::DoNotOptimize(s.manager.Save());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.text.size()));
}
BENCHMARK(BM_ProfileListSave)->Unit(benchmark::kMillisecond);

// The writer making the same elements and attributes, saved to one file.
void BM_BareXmlWrite(benchmark::State& state)
{
    Saves& s = Fixture();
    const std::string path = (s.folder / "bare.xml").string();
    for (auto _ : state) {
        qz::misc::CXmlWriter writer(true);
        {
            qz::misc::CXmlElement root(writer, "Profiles");
            root.Attr("current_profile_name", std::u16string(u"Player 0"));
            for (unsigned p = 0; p < s.manager.EnumProfiles(); ++p) {
                qz::misc::CXmlElement profile(root, "profile");
                profile.Attr("name", s.manager.GetProfile(p)->GetName());
                profile.Attr("guid", s.manager.GetProfile(p)->GetGUID());
                // Eleven per-profile fields, each written as 0.
                for (const char* name : {"save_game_CRC", "game_guid", "step", "points_count", "hints_count",
                                         "thermometer_points", "alpha_thermometer_points", "step_type", "level_state",
                                         "hints_use_count", "hints_use_flag"})
                    profile.Attr(name, 0);
                for (int v = 0; v < 1000; ++v) {
                    qz::misc::CXmlElement var(profile, "var");
                    var.Attr("name", "variable_" + std::to_string(v));
                    var.Attr("value", v * 7 - 300);
                }
                qz::misc::CXmlElement stats(profile, "ach_stats");
                for (const char* name : {"right_clicks", "hog_objects", "game_time", "hog_time"}) stats.Attr(name, 0);
                {
                    qz::misc::CXmlElement easy(stats, "easy");
                    qz::misc::CXmlElement level(easy, "level");
                    level.Attr("id", "level_1");
                }
                qz::misc::CXmlElement hard(stats, "hard");
            }
        }
        benchmark::DoNotOptimize(writer.SaveToFile(path));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.text.size()));
}
BENCHMARK(BM_BareXmlWrite)->Unit(benchmark::kMillisecond);

} // namespace
