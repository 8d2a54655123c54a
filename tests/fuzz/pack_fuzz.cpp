/*
 * Writes each input as game.pack into a temporary folder, then opens a pack over that folder. Four
 * names are read, and each file found has its bytes and size added to a global sink and is then
 * released. The whole pack and the scripts/ prefix are also enumerated, with the characters of
 * each name added to the sink. The sink makes every byte read and every name visited count toward
 * the program's state.
 */
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/game_pack.h"
#include "fixtures/packwriter.h"
#include "fuzz/driver/seeds.h"
#include "misc/user_language.h"
#include "support/work_folder.h"

namespace {

// The pack's folder, removed when the process ends.
const std::string& Folder()
{
    static const qz::testing::TempFolder temp("qz_pack_fuzz_");
    // The user language is set to "de" once, inside the static initialiser, before any pack is
    // opened; the first seed has a matching !langs/de entry.
    static const std::string folder = [] {
        qz::misc::SetUserLanguage("de");
        return temp.Path().string();
    }();
    return folder;
}

// Sum of everything read or enumerated. It is never checked; it only gives the reads an effect.
unsigned g_Sink = 0;

void Touch(void*, const char* name)
{
    for (const char* p = name; *p; ++p) g_Sink += static_cast<unsigned char>(*p);
}

} // namespace

// Opens the bytes as game.pack and runs every lookup over whatever directory survived validation.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path = Folder() + "/game.pack";
    // If the file cannot be opened, the previous run's game.pack stays in place and is opened
    // instead.
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    qz::core::CGamePack pack(Folder());
    // "zzz" exists only in the one-file seed, and "a.txt" only in the first.
    for (const char* name : {"a.txt", "properties/gui.xml", "scripts/main.lua", "zzz"}) {
        uint32_t n = 0;
        if (const void* p = pack.ReadFile(name, &n)) {
            for (uint32_t i = 0; i < n; ++i) g_Sink += static_cast<const uint8_t*>(p)[i];
            g_Sink += pack.GetFileSize(p);
            pack.ReleaseFile(p);
        }
    }
    pack.EnumFiles("", Touch, nullptr);
    pack.EnumFiles("scripts/", Touch, nullptr);
    return 0;
}

std::vector<std::vector<uint8_t>> qz::fuzz::MakeSeeds()
{
    qz::fixtures::CPackWriter writer;
    writer.Add("a.txt", "hello");
    writer.Add("!langs/de/properties/gui.xml", "<?xml?><gui/>");
    writer.Add("properties/gui.xml", "<?xml?><gui/>");
    writer.Add("scripts/main.lua", "print(1)");
    writer.Add("scripts/init.lua", "");
    qz::fixtures::CPackWriter one;
    one.Add("zzz", "z");
    // Three seeds: a five-file pack with a language override, a one-file pack and an empty pack.
    return {writer.Build(), one.Build(), qz::fixtures::CPackWriter().Build()};
}
