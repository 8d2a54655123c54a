// The string table reads through the file source it is handed (the game pack in the program,
// tests/core/string_table_test.cpp): which files it asks for, in which order, and that a binary
// table used in place goes back to its source.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "misc/file_source.h"
#include "misc/string_table.h"

namespace {

using qz::misc::CStringTable;
using qz::misc::IFileSource;

// Two entries, ids 10 and 11, in the XML form the table parses; the tests read them back by id.
const std::string kXml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<strings>\n"
                         "<s id=\"10\">Hello</s>\n<s id=\"11\">World</s>\n</strings>\n";

// Files held in memory; every read and release is counted.
class MemorySource : public IFileSource {
public:
    // Every request is recorded, misses as well as hits, so tests can check the exact order in
    // which files are tried; only a hit raises lent.
    const void* ReadFile(const char* path, uint32_t* size) override
    {
        reads.push_back(path);
        const auto it = files.find(path);
        if (it == files.end())
            return nullptr;
        if (size)
            *size = uint32_t(it->second.size());
        // lent counts buffers handed out and not yet released; zero after a load means the source
        // got every buffer back.
        ++lent;
        return it->second.data();
    }
    void ReleaseFile(const void*) override { --lent; }
    bool FileExists(const char* path) const override { return files.count(path) != 0; }
    bool IsLocalized(const char*) const override { return false; }
    void EnumFiles(const char*, EnumCallback, void*) const override {}

    std::map<std::string, std::string> files;
    std::vector<std::string> reads;
    int lent = 0;
};

std::string DumpOf(const std::string& xml)
{
    CStringTable t;
    EXPECT_TRUE(t.LoadXml(xml.data(), xml.size()));
    // The loaded table's own image becomes the binary file, so the dump matches what the table
    // builds from kXml.
    std::string dump(static_cast<const char*>(t.GetImage()), t.GetImageSize());
    dump[3] = 0x01; // the bindump's magic
    return dump;
}

} // namespace

TEST(StringTableSourceTest, TheXmlIsReadWhenNoBinaryTableIsThere)
{
    MemorySource source;
    source.files["properties/strings.xml"] = kXml;
    CStringTable t;
    t.Load(source);
    // The bindump and the UTF-16 binary are asked for first, and the XML is read only after both
    // are missing.
    EXPECT_EQ(source.reads, (std::vector<std::string>{"properties/strings.bindump", "properties/strings.xml.bin_utf16le",
                                                      "properties/strings.xml"}));
    EXPECT_EQ(std::u16string(t.GetString(11)), u"World");
    EXPECT_EQ(source.lent, 0) << "the XML text is given back at once";
}

TEST(StringTableSourceTest, ABinaryTableIsUsedInPlaceUntilFreed)
{
    MemorySource source;
    source.files["properties/strings.bindump"] = DumpOf(kXml);
    source.files["properties/strings.xml"] = "not read";
    CStringTable t;
    t.Load(source);
    EXPECT_EQ(source.reads, (std::vector<std::string>{"properties/strings.bindump"}));
    EXPECT_EQ(std::u16string(t.GetString(10)), u"Hello");
    // The image points into the source's own buffer, so the table uses it in place instead of
    // copying it, and the buffer stays lent until Free.
    EXPECT_EQ(t.GetImage(), static_cast<const void*>(source.files["properties/strings.bindump"].data()));
    EXPECT_EQ(source.lent, 1);
    t.Free();
    EXPECT_EQ(source.lent, 0);
}

TEST(StringTableSourceTest, WithoutADataFileSourceNothingLoads)
{
    ASSERT_EQ(qz::misc::GetDataFileSource(), nullptr) << "misc alone installs no source";
    CStringTable t;
    t.Load();
    EXPECT_EQ(t.GetCount(), 0u);

    MemorySource source;
    source.files["properties/strings.xml"] = kXml;
    // The global source is cleared right after loading so that later tests again find none, and
    // the string is still read after it is cleared.
    qz::misc::SetDataFileSource(&source);
    t.Load();
    qz::misc::SetDataFileSource(nullptr);
    EXPECT_EQ(std::u16string(t.GetString(10)), u"Hello");
}
