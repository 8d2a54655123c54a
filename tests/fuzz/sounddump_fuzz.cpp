// Sound-description dumps from untrusted bytes, read as the program reads them: the bytes are
// properties/sounds.bindump in the data folder, the descriptions load through the game pack, and
// the audio manager makes sound types from whatever the loader accepted.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/time_manager.h"
#include "fixtures/imagewriter.h"
#include "fuzz/driver/seeds.h"
#include "sound/audiomanager.h"
#include "sound/sounddecls.h"
#include "support/read_file.h"
#include "support/work_folder.h"

namespace {

// The data folder of the run: no sounds.xml, so a refused dump ends the load, and one sound file,
// so records naming it become sound types.
const qz::testing::TempFolder& DataFolder()
{
    static const qz::testing::TempFolder folder("qz_sounddump_fuzz_", "properties");
    static const bool soundFile = qz::fixtures::WriteBytes((folder / "sounds/a.ogg").string(), {'O', 'g', 'g', 'S'});
    (void)soundFile;
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The program reads its data relative to the working folder, and libFuzzer its own files too:
    // the data folder is the working folder only while an input runs (for crash inputs to land
    // where you look, give libFuzzer an absolute -artifact_prefix).
    const qz::testing::EnteredFolder entered(DataFolder().Path());
    // A new file each time: truncating one that was just written makes ext4 flush it to disk.
    std::filesystem::remove("properties/sounds.bindump");
    qz::fixtures::WriteBytes("properties/sounds.bindump", qz::fixtures::Bytes(data, data + size));
    qz::sound::CSoundDecls decls;
    if (!decls.Load())
        return 0;
    qz::core::CTimeManager time([] { return 0.0; });
    qz::core::CAudioManager audio(time, false);
    audio.LoadSoundTypes(decls);
    volatile float sum = 0;
    for (uint32_t i = 0; i < decls.GetCount(); ++i) {
        qz::sound::SoundDecl decl;
        if (!decls.GetRecord(i, decl) || !audio.IsSound(decl.id))
            continue;
        sum = sum + audio.GetTypeBalance(decl.id) + audio.GetGroupVolume(decl.group_template);
        sum = sum + float(audio.Play(decl.id, 0.0f, 100.0f, 0, 0, 1.0f)); // no device: nothing plays
    }
    return 0;
}

std::vector<std::vector<uint8_t>> qz::fuzz::MakeSeeds()
{
    const qz::testing::WorkFolder folder("qz_sounddump_fuzz_seeds_", "properties");
    std::ofstream("properties/sounds.xml")
        << "<?xml version=\"1.0\"?><sounds><sound id=\"a\" file=\"Sounds\\A.ogg\" volume=\"50\"/>"
           "<sound_group flags=\"load_on_demand\"><sound id=\"b\" file=\"sounds/a.ogg\" group_template=\"music\" "
           "balance=\"-0.5\" priority=\"3\" repeat=\"-1\" max_concurrent_sound_play=\"2\" "
           "concurrent_sound_play_delay=\"300\" speed=\"2\"/><sound id=\"gone\" file=\"missing.ogg\"/>"
           "</sound_group></sounds>";
    // The dump as --create-dumps writes it.
    qz::sound::CSoundDecls decls;
    if (!decls.ParseXml("properties/sounds.xml") || !decls.WriteBindump())
        return {};
    const std::string dump = qz::testing::ReadAll("properties/sounds.bindump");
    return {std::vector<uint8_t>(dump.begin(), dump.end()), {'S', 'N', 'D', 'S', 0, 0, 0, 0}};
}
