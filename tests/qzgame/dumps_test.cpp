// The dumps are a pure function of their sources: two processes (with their own address-space
// layouts) writing the dumps of the same data write the same bytes, and "--dump-textures" writes
// the textures dump "--create-dumps" writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/game_process.h"
#include "support/read_all.h"

namespace {

namespace fs = std::filesystem;
using qz::testing::GameCopy;

// Every dump file in the game folder, by path relative to it.
std::map<std::string, std::string> Dumps(const GameCopy& game)
{
    // Files are keyed by path relative to the game folder, so dumps from two copies in different
    // temporary folders compare by the same keys.
    std::map<std::string, std::string> out;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(game.Game())) {
        const std::string name = e.path().filename().string();
        // Matches both the .bindump files and encoded string dumps such as
        // strings.xml.bin_utf16le.
        if (e.is_regular_file() && (name.ends_with(".bindump") || name.find(".bin_") != std::string::npos))
            out[fs::relative(e.path(), game.Game()).string()] = qz::testing::ReadAll(e.path());
    }
    return out;
}

std::map<std::string, std::string> WriteDumps(const std::string& option)
{
    // Each run gets a fresh game copy named from the option without its leading dashes, so
    // "--create-dumps" gives the prefix "qz_dumps_create-dumps_".
    const GameCopy game("qz_dumps_" + option.substr(2) + "_");
    qz::testing::GameLaunch launch;
    launch.executable = game.Executable();
    launch.arguments = {option};
    launch.workingFolder = game.Root();
    launch.output = game.Root() / "output.txt";
    // Data and runtime folders point into the copy, and SDL's dummy video and OpenAL's null driver
    // let the game run with no display or sound device.
    launch.environment = {{"XDG_DATA_HOME", game.Data().string()},
                          {"XDG_RUNTIME_DIR", game.Run().string()},
                          {"SDL_VIDEODRIVER", "dummy"},
                          {"ALSOFT_DRIVERS", "null"}};
    qz::testing::GameProcess process(launch);
    // A failing exit code prints the process's captured output.
    EXPECT_EQ(process.Wait(), 0) << qz::testing::ReadAll(launch.output);
    return Dumps(game);
}

// The first byte at which two images differ, for the message.
std::string FirstDifference(const std::string& a, const std::string& b)
{
    // Sizes are compared first, so the loop only indexes where both strings have bytes.
    if (a.size() != b.size())
        return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return "offset " + std::to_string(i);
    return "none";
}

TEST(Dumps, TwoRunsWriteTheSameBytes)
{
    const std::map<std::string, std::string> first = WriteDumps("--create-dumps");
    const std::map<std::string, std::string> second = WriteDumps("--create-dumps");
    std::vector<std::string> names;
    for (const auto& [name, bytes] : first)
        names.push_back(name);
    // The map iterates in sorted order, so this list is sorted too.
    EXPECT_EQ(names, (std::vector<std::string>{"fonts/sample.xml.bindump", "properties/clips.bindump",
                                               "properties/particles.bindump", "properties/quest.bindump",
                                               "properties/resources.bindump",
                                               "properties/sounds.bindump", "strings.xml.bin_utf16le",
                                               "strings.xml.bin_utf32le"}));
    ASSERT_EQ(second.size(), first.size());
    for (const auto& [name, bytes] : first) {
        ASSERT_EQ(second.count(name), 1u) << name;
        EXPECT_TRUE(bytes == second.at(name)) << name << " differs at " << FirstDifference(bytes, second.at(name));
    }

    // "--dump-textures" must write only the resources dump, byte for byte the one "--create-dumps"
    // wrote.
    const std::map<std::string, std::string> textures = WriteDumps("--dump-textures");
    ASSERT_EQ(textures.size(), 1u);
    const std::string& dump = textures.at("properties/resources.bindump");
    EXPECT_TRUE(dump == first.at("properties/resources.bindump"))
        << "differs at " << FirstDifference(dump, first.at("properties/resources.bindump"));
}

} // namespace
