/*
 * Writes each input as properties/quest.xml in a working folder kept for the whole process, then
 * has a game quest load it. The same bytes are also parsed into a settings tree, and the "id" of
 * each child of the root is looked up as a level; each level found has its scenes enumerated. The
 * lookups run in two rounds, so a second request for a level that was already fetched is also
 * exercised.
 */
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/settings.h"
#include "fuzz/driver/seeds.h"
#include "game/game_quest.h"
#include "qe/level.h"
#include "support/work_folder.h"

namespace {

// The working folder the game pack reads properties/quest.xml from.
const qz::testing::WorkFolder& Folder()
{
    // Static, so the folder is created once and reused by every run.
    static const qz::testing::WorkFolder folder("qz_game_quest_fuzz_", "properties");
    return folder;
}

} // namespace

// The bytes as properties/quest.xml: Load, then every level id the file names, twice.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The file is rewritten before Load is called, because Load reads it from the folder, not from
    // the bytes.
    std::ofstream(Folder() / "properties" / "quest.xml", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    qz::core::CSettings tree;
    tree.LoadXmlString(std::string(reinterpret_cast<const char*>(data), size));
    game::CGameQuest quest;
    quest.Load();
    for (int round = 0; round < 2; ++round)
        for (const auto& child : tree.GetFirstChild().GetChildren())
            if (qe::CLevel* level = quest.GetLevelById(qz::StringA88(std::string_view(child->GetValue("id")))))
                (void)level->EnumScenes();
    return 0;
}

std::vector<std::vector<uint8_t>> qz::fuzz::MakeSeeds()
{
    // The seed repeats the id "a", has an empty id and a level with no id, so duplicate and
    // missing ids are reached from the start.
    const std::string quest = "<?xml version=\"1.0\"?><quest><level id=\"a\" s1=\"x=1\"><scene id=\"s\"><object id=\"o\"/>"
                              "</scene></level><level id=\"a\"/><level id=\"\"/><level/><level id=\"b\"/></quest>";
    return {std::vector<uint8_t>(quest.begin(), quest.end())};
}
