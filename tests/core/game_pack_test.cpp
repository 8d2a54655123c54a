/*
 * Tests CGamePack, which serves game files from game.pack in a game folder, falls back to loose
 * files on disk, and prefers copies under "!langs/<code>/". Each test gets a fresh folder from the
 * fixture, with the log opened inside it. The test writes a pack through CPackWriter, or raw
 * bytes, plus disk files, and sets the user language before it constructs each CGamePack. A test
 * that needs another language builds a new pack. Log lines are counted by substring to check how
 * many warnings each case writes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/game_pack.h"
#include "core/mapped_file_table.h"
#include "diag/log.h"
#include "fixtures/packwriter.h"
#include "misc/user_language.h"
#include "support/read_file.h"
#include "support/work_folder.h"

namespace fs = std::filesystem;
using qz::core::CGamePack;

namespace {

// A fresh game folder per test, with the log captured in it.
class GamePackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder is held in an optional so that TearDown can remove it after the log file
        // inside it has been closed.
        m_Temp.emplace("qz_pack_");
        m_Folder = m_Temp->Path();
        m_Log = (m_Folder / "log.qzlog").string();
        qz::diag::CLog::Instance().Open(m_Log);
    }
    void TearDown() override
    {
        qz::diag::CLog::Instance().Close();
        // SetUserLanguage changes state outside the fixture, so it is cleared to keep the next
        // test from inheriting a language.
        qz::misc::SetUserLanguage("");
        m_Temp.reset();
    }

    void WriteDisk(const std::string& name, const std::string& bytes)
    {
        fs::path p = m_Folder / name;
        fs::create_directories(p.parent_path());
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before any pack is opened.
        std::ofstream(p, std::ios::binary) << bytes;
    }
    void WritePack(const qz::fixtures::CPackWriter& writer)
    {
        // A failing ASSERT here returns only from this helper. The test goes on, with the failure
        // recorded.
        ASSERT_TRUE(writer.Write((m_Folder / "game.pack").string()));
    }
    void WritePackBytes(const std::vector<uint8_t>& bytes)
    {
        // Raw bytes let the corruption cases write a pack that CPackWriter itself would never
        // produce.
        std::ofstream(m_Folder / "game.pack", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    std::string LogText()
    {
        return qz::testing::ReadLog(m_Log);
    }
    // Every successful ReadFile is paired with a ReleaseFile here. A miss becomes the text
    // "<missing>", so a failed comparison shows it.
    static std::string Read(CGamePack& pack, const char* path)
    {
        uint32_t size = 0;
        const void* data = pack.ReadFile(path, &size);
        if (!data) return "<missing>";
        std::string text(static_cast<const char*>(data), size);
        pack.ReleaseFile(data);
        return text;
    }
    static int Count(const std::string& text, const std::string& what)
    {
        int n = 0;
        // Searching again from p + 1 also counts overlapping matches.
        for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
        return n;
    }

    std::optional<qz::testing::TempFolder> m_Temp;
    fs::path m_Folder;
    std::string m_Log;
};

// The lookup order shown here is: the pack's language copy, the pack's plain path, the disk's
// language copy, then the disk's plain path.
TEST_F(GamePackTest, LanguageFolderFirstThenPlainPathPackBeforeDisk)
{
    qz::fixtures::CPackWriter writer;
    writer.Add("properties/gui.xml", "plain");
    writer.Add("!langs/de/properties/gui.xml", "german");
    writer.Add("scripts/main.lua", "pack main");
    writer.Add("scripts/init.lua", "pack init");
    WritePack(writer);
    WriteDisk("!langs/de/scripts/main.lua", "disk german main");
    WriteDisk("only/on_disk.txt", "disk only");
    WriteDisk("!langs/de/only/on_disk.txt", "disk german only");

    qz::misc::SetUserLanguage("de");
    CGamePack de(m_Folder.string());
    ASSERT_TRUE(de.IsOpen());
    EXPECT_EQ(Read(de, "properties/gui.xml"), "german");
    EXPECT_EQ(Read(de, "scripts/main.lua"), "pack main"); // pack before disk, even a language copy
    EXPECT_EQ(Read(de, "only/on_disk.txt"), "disk german only");
    EXPECT_EQ(Read(de, "properties\\gui.xml"), "german");
    // IsLocalized is true only when the language copy is the one that would be served.
    EXPECT_TRUE(de.IsLocalized("properties/gui.xml"));
    EXPECT_FALSE(de.IsLocalized("scripts/main.lua"));

    qz::misc::SetUserLanguage("en");
    CGamePack en(m_Folder.string());
    EXPECT_EQ(Read(en, "properties/gui.xml"), "plain");
    EXPECT_EQ(Read(en, "only/on_disk.txt"), "disk only");
    EXPECT_FALSE(en.IsLocalized("properties/gui.xml"));
}

TEST_F(GamePackTest, MissingFileGivesNullAndOneLogLine)
{
    qz::misc::SetUserLanguage("en");
    CGamePack pack(m_Folder.string());
    // There is no game.pack, so the pack is not open, but reads still try the disk.
    EXPECT_FALSE(pack.IsOpen());
    // The size starts at 7 to show that a miss sets it back to 0.
    uint32_t size = 7;
    EXPECT_EQ(pack.ReadFile("properties/none.xml", &size), nullptr);
    EXPECT_EQ(size, 0u);
    qz::core::CFileData data;
    EXPECT_FALSE(pack.ReadFile("properties/none.xml", data));
    EXPECT_EQ(data.Data, nullptr);
    EXPECT_EQ(Count(LogText(), "[gamepack]"), 1 + 2); // language line + one line per miss
    EXPECT_EQ(Count(LogText(), "properties/none.xml"), 2);
    // An empty disk file reads as missing.
    WriteDisk("empty.txt", "");
    // The empty file exists, as FileExists reports, but a read still gives null.
    EXPECT_EQ(pack.ReadFile("empty.txt"), nullptr);
    EXPECT_TRUE(pack.FileExists("empty.txt"));
}

TEST_F(GamePackTest, DiskLookupIgnoresCaseAndBackslashes)
{
    WriteDisk("Properties/Strings.XML", "found");
    qz::misc::SetUserLanguage("en");
    CGamePack pack(m_Folder.string());
    EXPECT_EQ(Read(pack, "properties\\strings.xml"), "found");
    EXPECT_TRUE(pack.FileExists("PROPERTIES/strings.xml"));
}

TEST_F(GamePackTest, RegionCodeIsCutWhenOnlyTheLanguageHasEntries)
{
    qz::fixtures::CPackWriter writer;
    writer.Add("!langs/pt/a.txt", "portuguese");
    writer.Add("a.txt", "plain");
    WritePack(writer);
    // The pack holds entries only under !langs/pt, so "pt-BR" is cut to "pt" and that copy wins.
    qz::misc::SetUserLanguage("pt-BR");
    CGamePack pack(m_Folder.string());
    EXPECT_STREQ(pack.GetLanguage(), "pt");
    EXPECT_EQ(Read(pack, "a.txt"), "portuguese");
}

TEST_F(GamePackTest, LanguagePathOf111CharactersIsNotSought)
{
    // 111 − 10 = 101 x's, so the language path is exactly 111 characters. The writer accepts it
    // but refuses 112. The pack still serves the plain copy, so a 111-character language path is
    // not tried.
    std::string longPath = std::string(111 - std::strlen("!langs/de/"), 'x');
    qz::fixtures::CPackWriter writer;
    ASSERT_TRUE(writer.Add("!langs/de/" + longPath, "language"));
    ASSERT_TRUE(writer.Add(longPath, "plain"));
    ASSERT_FALSE(writer.Add(std::string(112, 'y'), "too long"));
    WritePack(writer);
    qz::misc::SetUserLanguage("de");
    CGamePack pack(m_Folder.string());
    EXPECT_EQ(Read(pack, longPath.c_str()), "plain");
    EXPECT_EQ(pack.ReadFile(std::string(200, 'z').c_str()), nullptr);
}

TEST_F(GamePackTest, BinarySearchOverByteOrderAndEnumeration)
{
    qz::fixtures::CPackWriter writer;
    std::vector<std::string> names;
    // 7919 and 1000 share no factor, so the 40 names are distinct, and they are added in a
    // scrambled order.
    for (int i = 0; i < 40; ++i) names.push_back("data/" + std::to_string(i * 7919 % 1000) + ".bin");
    names.push_back("data/\xC3\xA9t\xC3\xA9.bin"); // bytes above 0x7F sort after ASCII
    // The upper-case "Data/" sorts before every lower-case name in byte order.
    names.push_back("Data/Upper.bin");
    names.push_back("!langs/en/scripts/x.lua");
    names.push_back("scripts/a.lua");
    names.push_back("scripts/b.lua");
    for (const auto& n : names) writer.Add(n, "<" + n + ">");
    WritePack(writer);
    // No entry exists for "fr", so every name, "!langs/en/..." included, is found only by its full
    // path.
    qz::misc::SetUserLanguage("fr");
    CGamePack pack(m_Folder.string());
    ASSERT_TRUE(pack.IsOpen());
    for (const auto& n : names) EXPECT_EQ(Read(pack, n.c_str()), "<" + n + ">") << n;
    EXPECT_EQ(Read(pack, "data/upper.bin"), "<missing>"); // the pack is case-sensitive

    std::vector<std::string> listed;
    // The callback gets the user pointer back as void*. The prefix "scripts/" leaves out
    // "!langs/en/scripts/x.lua".
    pack.EnumFiles("scripts/", [](void* u, const char* n) { static_cast<std::vector<std::string>*>(u)->push_back(n); },
                   &listed);
    EXPECT_EQ(listed, (std::vector<std::string>{"scripts/a.lua", "scripts/b.lua"}));
    listed.clear();
    // An empty prefix lists all 45 entries, in byte order.
    pack.EnumFiles("", [](void* u, const char* n) { static_cast<std::vector<std::string>*>(u)->push_back(n); }, &listed);
    EXPECT_EQ(listed.size(), names.size());
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));

    uint32_t size = 0;
    const void* p = pack.ReadFile("scripts/a.lua", &size);
    EXPECT_EQ(pack.GetFileSize(p), size);
    // A pack entry gives a positive location and an absent one gives -1.
    EXPECT_GT(pack.GetEntryLocation("scripts/a.lua", &size), 0);
    EXPECT_EQ(pack.GetEntryLocation("scripts/none.lua", &size), -1);
    pack.StartPrefetch();
}

TEST_F(GamePackTest, ReleaseKeepsThePackAndFreesDiskSlots)
{
    qz::fixtures::CPackWriter writer;
    writer.Add("in_pack.txt", "p");
    WritePack(writer);
    WriteDisk("on_disk.txt", "d");
    qz::misc::SetUserLanguage("en");
    CGamePack pack(m_Folder.string());
    // A read from the pack takes no mapped-file slot, while a disk read takes one until it is
    // released.
    int before = qz::core::CMappedFileTable::Instance().UsedSlots();
    const void* inPack = pack.ReadFile("in_pack.txt");
    const void* onDisk = pack.ReadFile("on_disk.txt");
    EXPECT_EQ(qz::core::CMappedFileTable::Instance().UsedSlots(), before + 1);
    pack.ReleaseFile(inPack);
    pack.ReleaseFile(onDisk);
    EXPECT_EQ(qz::core::CMappedFileTable::Instance().UsedSlots(), before);
    // Releasing a pack entry leaves the pack readable.
    EXPECT_EQ(Read(pack, "in_pack.txt"), "p");
}

// Every way a directory can lie is refused when the pack opens; the program goes on from disk.
TEST_F(GamePackTest, InvalidPacksAreRefused)
{
    // The cases treat the layout this way: a 12-byte header with magic, entry count at offset 4
    // and file size at offset 8, then 128-byte entries from offset 12. In each entry, byte 0 is
    // the name length, byte 2 the capacity, bytes 4–5 the stored hash, offset 120 the data size
    // and offset 124 the data offset. A size word lies near the end of the file.
    qz::fixtures::CPackWriter writer;
    writer.Add("a.txt", "aaaa");
    writer.Add("b.txt", "bbbbbb");
    const std::vector<uint8_t> good = writer.Build();
    auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
    const size_t entry0 = 12, entry1 = 12 + 128;
    struct Corruption {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> apply;
    };
    // "huge count wrapping": 0x02000000 × 128 = 0x100000000, which is 0 in 32 bits. "offset inside
    // the directory": offset 20 lies inside the header and the first entry.
    const Corruption cases[] = {
        {"magic", [](auto& b) { b[3] = 2; }},
        {"size field one byte off", [&](auto& b) { put32(b, 8, uint32_t(b.size() + 1)); }},
        {"count beyond the file", [&](auto& b) { put32(b, 4, 1000000); }},
        {"huge count wrapping", [&](auto& b) { put32(b, 4, 0x02000000); }},
        {"data offset beyond the file", [&](auto& b) { put32(b, entry1 + 124, uint32_t(b.size())); }},
        {"data size beyond the file", [&](auto& b) { put32(b, entry1 + 120, 0xFFFFFFF0u); }},
        {"offset inside the directory", [&](auto& b) { put32(b, entry0 + 124, 20); }},
        {"size word disagrees", [&](auto& b) { b[b.size() - 7] ^= 1; }},
        {"name length past capacity", [&](auto& b) { b[entry0] = 200; }},
        {"name without terminator", [&](auto& b) { b[entry0] = 3; }},
        {"wrong stored hash", [&](auto& b) { b[entry0 + 4] ^= 0x10; }},
        {"zero stored hash", [&](auto& b) { b[entry0 + 4] = 0; b[entry0 + 5] = 0; }},
        {"wrong capacity", [&](auto& b) { b[entry0 + 2] = 100; }},
        {"unsorted", [&](auto& b) { std::swap_ranges(b.begin() + entry0, b.begin() + entry1, b.begin() + entry1); }},
        {"truncated header", [&](auto& b) { b.resize(10); }},
    };
    qz::misc::SetUserLanguage("en");
    WriteDisk("a.txt", "from disk");
    for (const Corruption& c : cases) {
        // Each case corrupts a fresh copy of the good bytes, so only one fault is present at a
        // time.
        std::vector<uint8_t> bad = good;
        c.apply(bad);
        WritePackBytes(bad);
        // Only the log text written after this point is searched, so each case must add exactly
        // one "invalid" line of its own.
        std::string before = LogText();
        CGamePack pack(m_Folder.string());
        EXPECT_FALSE(pack.IsOpen()) << c.name;
        // The disk copy of a.txt is served once the pack has been refused.
        EXPECT_EQ(Read(pack, "a.txt"), "from disk") << c.name;
        EXPECT_EQ(Count(LogText().substr(before.size()), "game.pack is invalid"), 1) << c.name;
    }
    // The untouched bytes open and serve the pack's copy, so each refusal above came from its
    // corruption alone.
    WritePackBytes(good);
    CGamePack pack(m_Folder.string());
    EXPECT_TRUE(pack.IsOpen());
    EXPECT_EQ(Read(pack, "a.txt"), "aaaa");
}

TEST_F(GamePackTest, LanguageCodesWithOtherCharactersAreRefused)
{
    // Codes with '/', '.', a space or '_' are refused by GetUserLanguage, so the pack opens with
    // no language. "pt-BR", with a hyphen, is kept as written.
    for (const char* bad : {"../x", "de/..", "e n", "de_DE"}) {
        qz::misc::SetUserLanguage(bad);
        char code[qz::misc::kLanguageCodeSize];
        EXPECT_FALSE(qz::misc::GetUserLanguage(code)) << bad;
        CGamePack pack(m_Folder.string());
        EXPECT_FALSE(pack.IsLanguageSet()) << bad;
    }
    qz::misc::SetUserLanguage("pt-BR");
    char code[qz::misc::kLanguageCodeSize];
    EXPECT_TRUE(qz::misc::GetUserLanguage(code));
    EXPECT_STREQ(code, "pt-BR");
}

} // namespace
