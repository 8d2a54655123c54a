/*
 * Checks CStringTable, which loads id-keyed strings from XML, expands $id references, and writes
 * binary 16-bit and 32-bit dumps that it can read back. It also checks that damaged dumps are
 * refused in favour of the XML, and that CLocalString text is translated through the shared
 * instance. Each test gets a new TempFolder (given "properties" as its second argument) and opens
 * the log inside it. It sets the user language to "en" and diverts message boxes to RecordBox, so
 * error dialogs are recorded instead of shown. TearDown undoes each of these, so later tests start
 * from the defaults.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/game_pack.h"
#include "diag/log.h"
#include "fixtures/packwriter.h"
#include "misc/string_table.h"
#include "misc/user_language.h"
#include "platforms/os/message_box.h"
#include "support/read_file.h"
#include "support/work_folder.h"

namespace fs = std::filesystem;
using qz::misc::CStringTable;

namespace {

// The XML holds five entries: ids 11, 0, 12, an uppercase ID of 10, and 13 on a group whose text
// sits in a child element. The s element without an id is not stored, which is why GetCount is
// expected to be 5.
const std::string kXml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<strings>\n"
                         "<s id=\"11\">World</s>\n<s ID=\"10\">Hello</s>\n<s id=\"0\">zero</s>\n"
                         "<s>no id</s>\n<s id=\"12\">Gr\xC3\xBC\xC3\x9F &amp; \xE2\x82\xAC</s>\n"
                         "<group id=\"13\"><s>nested text</s></group>\n</strings>\n";

std::vector<std::string> g_Boxes;
// Stands in for the OS message box and returns 1 as the box's result. It records "caption|text" so
// a test can compare each dialog exactly and count how many appeared.
int RecordBox(const char* caption, const char* text)
{
    g_Boxes.push_back(std::string(caption) + "|" + text);
    return 1;
}

using qz::testing::ReadAll;

class StringTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder lives in an optional so TearDown can remove it explicitly, after the log file
        // inside it has been closed.
        m_Temp.emplace("qz_strings_", "properties");
        m_Folder = m_Temp->Path();
        m_Log = (m_Folder / "log.qzlog").string();
        qz::diag::CLog::Instance().Open(m_Log);
        qz::misc::SetUserLanguage("en");
        qz::os::SetMessageBoxHook(RecordBox);
        g_Boxes.clear();
    }
    void TearDown() override
    {
        qz::os::SetMessageBoxHook(nullptr);
        qz::diag::CLog::Instance().Close();
        qz::misc::SetUserLanguage("");
        m_Temp.reset();
    }
    void Put(const std::string& name, const std::string& bytes)
    {
        // Binary mode writes the bytes unchanged, and each call replaces any earlier file of the
        // same name.
        std::ofstream(m_Folder / name, std::ios::binary) << bytes;
    }
    std::string LogText() const
    {
        // Info lines are buffered until a flush, so reading the file without Flush could miss
        // them.
        qz::diag::CLog::Instance().Flush();
        return ReadAll(m_Log);
    }
    static std::vector<std::u16string> All(const CStringTable& t)
    {
        std::vector<std::u16string> out;
        // Ids -1 to 14 include ids the table lacks, so two tables compare equal only if their "not
        // found" texts match as well as their stored strings.
        for (int id = -1; id < 15; ++id) out.push_back(t.GetString(id));
        return out;
    }

    std::optional<qz::testing::TempFolder> m_Temp;
    fs::path m_Folder;
    std::string m_Log;
};

TEST_F(StringTableTest, XmlEntriesAndReferences)
{
    CStringTable t;
    ASSERT_TRUE(t.LoadXml(kXml.data(), kXml.size()));
    EXPECT_EQ(t.GetCount(), 5u);
    EXPECT_EQ(std::u16string(t.GetString(12)), u"Gr\u00fc\u00df & \u20ac");
    // An id waits for the next text, even of a child element.
    EXPECT_EQ(std::u16string(t.GetString(13)), u"nested text");
    EXPECT_EQ(t.FormatByStringsID(u"$10 $11"), u"Hello World");
    // "$$" is the escape for a literal dollar sign.
    EXPECT_EQ(t.FormatByStringsID(u"cost: 5$$"), u"cost: 5$");
    // A $ with no digits after it reads as id 0, so "$x" becomes "zero" followed by "x".
    EXPECT_EQ(t.FormatByStringsID(u"$x"), u"zerox");
    EXPECT_EQ(t.FormatByStringsID(u"[$10]"), u"[Hello]");
    EXPECT_EQ(t.FormatByStringsID(u"$99"), u"String \"$99\" has not found!");
    EXPECT_EQ(t.FormatByStringsID(std::string("$10!")), u"Hello!");
    EXPECT_EQ(t.FormatByStringsID(static_cast<const char*>(nullptr)), u"");
    // The length counted is that of the expanded text: "$10" becomes "Hello", which is 5 units.
    EXPECT_EQ(t.GetStringLen(u"$10"), 5u);

    CStringTable empty;
    EXPECT_EQ(std::u16string(empty.GetString(10)), u"String \"$10\" has not found!");
}

TEST_F(StringTableTest, DumpTwinsReloadToTheSameStrings)
{
    Put("properties/strings.xml", kXml);
    qz::core::CGamePack pack(m_Folder.string());
    CStringTable fromXml;
    fromXml.Load(pack);
    ASSERT_EQ(fromXml.GetCount(), 5u);
    ASSERT_TRUE(fromXml.SaveBinaries(m_Folder.string()));
    // SaveBinaries writes both twins next to the folder root, and no temporary file may remain
    // after it succeeds.
    EXPECT_FALSE(fs::exists(m_Folder / "strings.xml.bin_utf16le.tmp"));

    // The 32-bit twin: same ids, every unit widened.
    std::string wide = ReadAll(m_Folder / "strings.xml.bin_utf32le");
    // The layout the reads below rely on: a 4-byte magic at offset 0, 4 more header bytes, then
    // 8-byte index entries from offset 8. Each entry holds an Id and a byte Offset into the image,
    // with ids ascending, so id 0 comes first. Its 16 bytes are four 32-bit units.
    ASSERT_GE(wide.size(), 8u);
    EXPECT_EQ(wide.substr(0, 4), "S32L");
    qz::misc::StringTableIndexEntry first;
    std::memcpy(&first, wide.data() + 8, 8);
    EXPECT_EQ(first.Id, 0);
    std::u32string zero(4, 0);
    std::memcpy(zero.data(), wide.data() + first.Offset, 16);
    EXPECT_EQ(zero, U"zero");

    // Moved into place, the 16-bit dump is used instead of the XML (which now says something else).
    fs::rename(m_Folder / "strings.xml.bin_utf16le", m_Folder / "properties/strings.xml.bin_utf16le");
    // The XML is replaced so that equal results can only come from the dump.
    Put("properties/strings.xml", "<?xml?><s id=\"10\">changed</s>");
    CStringTable fromDump;
    fromDump.Load(pack);
    EXPECT_FALSE(fromDump.GetImage() == nullptr);
    EXPECT_EQ(All(fromDump), All(fromXml));
    EXPECT_TRUE(g_Boxes.empty());
    fromDump.Free();
}

TEST_F(StringTableTest, BindumpFromThePackIsUsedInPlace)
{
    CStringTable source;
    ASSERT_TRUE(source.LoadXml(kXml.data(), kXml.size()));
    std::string dump(static_cast<const char*>(source.GetImage()), source.GetImageSize());
    // A .bindump must differ from the 16-bit file in the fourth magic byte; the unchanged magic is
    // refused, as the end of the next test shows.
    dump[3] = 0x01;
    qz::fixtures::CPackWriter writer;
    writer.Add("properties/strings.bindump", dump);
    writer.Add("a", "x"); // shifts the dump's data to an odd address
    ASSERT_TRUE(writer.Write((m_Folder / "game.pack").string()));
    qz::core::CGamePack pack(m_Folder.string());
    ASSERT_TRUE(pack.IsOpen());
    CStringTable t;
    t.Load(pack);
    EXPECT_EQ(All(t), All(source));
    t.Free();
}

// Every kind of broken binary table takes the corrupted path and falls back to the XML.
TEST_F(StringTableTest, CorruptedDumpsFallBackToTheXml)
{
    CStringTable source;
    ASSERT_TRUE(source.LoadXml(kXml.data(), kXml.size()));
    const std::string good(static_cast<const char*>(source.GetImage()), source.GetImageSize());
    // Writes one 4-byte header or index field. Offset 4 is the count, offset 8 the first entry's
    // id, and offset 12 the first entry's offset.
    auto put32 = [](std::string& s, size_t at, uint32_t v) { std::memcpy(s.data() + at, &v, 4); };
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"wrong magic", "S16X" + good.substr(4)});
    cases.push_back({"too short", good.substr(0, 6)});
    std::string c = good;
    // A count this large would need an index far bigger than the image.
    put32(c, 4, 0x40000000);
    cases.push_back({"count beyond the image", c});
    c = good;
    put32(c, 12, uint32_t(good.size() + 100));
    cases.push_back({"offset beyond the image", c});
    c = good;
    // Offset 3 points into the header rather than at string data.
    put32(c, 12, 3);
    cases.push_back({"offset inside the index", c});
    // Dropping two bytes removes the final 16-bit unit, which is the last string's terminating
    // zero.
    c = good.substr(0, good.size() - 2);
    cases.push_back({"last string without terminator", c});
    c = good;
    // Id 500 in the first entry puts it after ids that are smaller, breaking the ascending order.
    put32(c, 8, 500);
    cases.push_back({"index out of order", c});

    Put("properties/strings.xml", kXml);
    qz::core::CGamePack pack(m_Folder.string());
    for (const Case& k : cases) {
        g_Boxes.clear();
        // The same pack is reused, and each case overwrites the 16-bit file before loading.
        Put("properties/strings.xml.bin_utf16le", k.bytes);
        CStringTable t;
        t.Load(pack);
        EXPECT_EQ(All(t), All(source)) << k.name;
        // Exactly one box per load: the refusal is reported once, and the XML fallback must then
        // load without further errors.
        ASSERT_EQ(g_Boxes.size(), 1u) << k.name;
        EXPECT_EQ(g_Boxes[0], "Error|strings.bindump is corrupted or contains wrong encoding.") << k.name;
    }
    EXPECT_NE(LogText().find("message: strings.bindump is corrupted or contains wrong encoding."), std::string::npos);

    // A bindump with the 16-bit file's magic is refused as well.
    g_Boxes.clear();
    // The untouched 16-bit image, saved under the bindump name, still carries the 16-bit magic.
    Put("properties/strings.bindump", good);
    CStringTable t;
    t.Load(pack);
    EXPECT_EQ(g_Boxes.size(), 1u);
    EXPECT_EQ(All(t), All(source));
}

TEST_F(StringTableTest, NothingToLoad)
{
    qz::core::CGamePack pack(m_Folder.string());
    CStringTable t;
    t.Load(pack);
    EXPECT_EQ(t.GetCount(), 0u);
    // With neither XML nor dump present, the failure is logged at level 3 and the table stays
    // empty. An empty table then has nothing to save.
    EXPECT_NE(LogText().find("[StringTable][3]: Failed to load StringTable data"), std::string::npos);
    EXPECT_FALSE(t.SaveBinaries(m_Folder.string()));
}

TEST_F(StringTableTest, LocalStringsTranslateWhenAssigned)
{
    // This is the process-wide instance that CLocalString reads, so it is freed at the end to keep
    // later tests from seeing these strings.
    CStringTable& table = CStringTable::Instance();
    ASSERT_TRUE(table.LoadXml(kXml.data(), kXml.size()));
    qz::misc::CLocalString s(u"$10, $11");
    EXPECT_EQ(std::u16string(s.c_str()), u"Hello, World");
    // Assign translates again, while GetSource keeps the untranslated text.
    s.Assign(u"$0");
    EXPECT_EQ(std::u16string(s.c_str()), u"zero");
    EXPECT_EQ(s.GetSource(), u"$0");
    table.Free();
}

} // namespace
