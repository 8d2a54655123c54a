/*
 * Tests CSoundDecls, which builds a flat image of sound records from properties/sounds.xml or
 * loads a prebuilt properties/sounds.bindump. Each test writes its inputs with Write, calls Load
 * and checks the records through GetRecord or the raw bytes through GetImage and Size. The image
 * starts with an 8-byte header holding "SNDS" and a record count, followed by fixed-size SoundDecl
 * records. When a valid dump exists, Load uses it in place; when it does not, Load parses the XML
 * into an owned image, and WriteBindump saves that image for later loads.
 */
#include "sound/sounddecls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "diag/log.h"

using qz::sound::CSoundDecls;
using qz::sound::SoundDecl;
namespace fs = std::filesystem;

namespace {

// Each test program reads the game pack of its own folder.
class SoundDecls : public ::testing::Test {
protected:
    // The suite works in a folder of its own, so every relative "properties/..." path resolves
    // there; the folder is created first so that the change of directory can succeed.
    static void SetUpTestSuite()
    {
        fs::create_directories("sounddecls_test/properties");
        fs::current_path("sounddecls_test");
    }
    void SetUp() override
    {
        // Each test starts with neither file, because a dump left behind by an earlier test would
        // be loaded instead of the XML the next test writes.
        fs::remove("properties/sounds.bindump");
        fs::remove("properties/sounds.xml");
    }
    static void Write(const std::string& path, const std::string& text)
    {
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before Load reads it.
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::vector<SoundDecl> Records(const CSoundDecls& d)
    {
        // Each slot is filled by GetRecord; a record that fails to read stays default-constructed
        // and the EXPECT reports it.
        std::vector<SoundDecl> out(d.GetCount());
        for (uint32_t i = 0; i < d.GetCount(); ++i)
            EXPECT_TRUE(d.GetRecord(i, out[i]));
        return out;
    }
};

// Numbers are read only as far as they parse: "2.5e0x" gives 2.5, "12abc" gives 12, "+4" gives 4
// and "abc" gives 0. "After" follows a nested group so that the outer group's flags can be checked
// again.
const char* kXml = R"(<?xml version="1.0" encoding="utf-8"?>
<sounds>
  <sound id="Outside" file="a.ogg" volume="50"/>
  <sound_group flags="music load_on_demand">
    <sound id="Rain" file="Sounds\Ambient\Rain.OGG" group_template="Ambient" balance="-0.5" priority="3"
           repeat="-1" max_concurrent_sound_play="2" concurrent_sound_play_delay="300" speed="2.5e0x"/>
    <sound_group flags="music">
      <sound id="Nested" file="b.ogg" volume="abc" priority="12abc" repeat="+4"/>
    </sound_group>
    <sound id="After" file="c.ogg"/>
  </sound_group>
</sounds>
)";

} // namespace

TEST_F(SoundDecls, ParsesRecordsFlagsNumbersAndDefaults)
{
    Write("properties/sounds.xml", kXml);
    CSoundDecls d;
    ASSERT_TRUE(d.Load());
    EXPECT_TRUE(d.Owned);
    const std::vector<SoundDecl> r = Records(d);
    ASSERT_EQ(r.size(), 4u);

    EXPECT_STREQ(r[0].id.c_str(), "Outside");
    EXPECT_EQ(r[0].flags, 0) << "outside any group";
    EXPECT_FLOAT_EQ(r[0].volume, 50.0f);
    // Omitted numbers keep the declared values, not whatever the memory held.
    EXPECT_FLOAT_EQ(r[0].balance, -2.0f);
    EXPECT_EQ(r[0].priority, -2);
    EXPECT_EQ(r[0].repeat, -2);
    EXPECT_EQ(r[0].max_concurrent_sound_play, -1);
    EXPECT_FLOAT_EQ(r[0].concurrent_sound_play_delay, -1.0f);
    EXPECT_FLOAT_EQ(r[0].speed, 1.0f);

    // The path is stored with slashes and in lower case: "Sounds\Ambient\Rain.OGG" becomes
    // "sounds/ambient/rain.ogg".
    EXPECT_STREQ(r[1].file.c_str(), "sounds/ambient/rain.ogg");
    EXPECT_STREQ(r[1].id.c_str(), "Rain");
    EXPECT_STREQ(r[1].group_template.c_str(), "Ambient");
    EXPECT_EQ(r[1].flags, 1);
    EXPECT_FLOAT_EQ(r[1].balance, -0.5f);
    EXPECT_EQ(r[1].priority, 3);
    EXPECT_EQ(r[1].repeat, -1);
    EXPECT_EQ(r[1].max_concurrent_sound_play, 2);
    EXPECT_FLOAT_EQ(r[1].concurrent_sound_play_delay, 300.0f);
    EXPECT_FLOAT_EQ(r[1].speed, 2.5f);
    EXPECT_EQ(r[1].id.CachedHash(), qz::StringA88("Rain").GetHash()) << "hashes are stored with the text";

    EXPECT_EQ(r[2].flags, 0) << "a nested group does not inherit";
    EXPECT_FLOAT_EQ(r[2].volume, 0.0f) << "a value without a number gives 0";
    EXPECT_EQ(r[2].priority, 12);
    EXPECT_EQ(r[2].repeat, 4);
    EXPECT_EQ(r[3].flags, 1) << "back in the outer group";

    // No stray bytes: the tail of every string field is zero.
    const uint8_t* image = static_cast<const uint8_t*>(d.GetImage());
    for (size_t i = 0; i < r.size(); ++i) {
        // Record i starts after the 8-byte header, and the file text starts at byte 8 of the
        // record, so bytes 8 + length through 127 must all be zero. This is what lets the dump
        // tests compare whole images with memcmp.
        const uint8_t* rec = image + 8 + i * sizeof(SoundDecl);
        const size_t fileLength = r[i].file.Length();
        for (size_t k = 8 + fileLength; k < 128; ++k)
            ASSERT_EQ(rec[k], 0) << "record " << i << " byte " << k;
    }
}

TEST_F(SoundDecls, EmptyAndMalformedFiles)
{
    Write("properties/sounds.xml", "<?xml version=\"1.0\"?><sounds></sounds>");
    CSoundDecls d;
    ASSERT_TRUE(d.Load());
    // A file with no records yields only the header: the magic and a count of zero.
    ASSERT_EQ(d.Size, 8u);
    EXPECT_EQ(std::memcmp(d.GetImage(), "SNDS", 4), 0);
    EXPECT_EQ(d.GetCount(), 0u);

    Write("properties/sounds.xml", "<?xml version=\"1.0\"?><sounds><sound id=\"a\" file=\"x\"/><sound id=\"b\" fi");
    ASSERT_TRUE(d.Load());
    ASSERT_GE(d.GetCount(), 1u) << "records before the fault survive";
    SoundDecl first;
    ASSERT_TRUE(d.GetRecord(0, first));
    EXPECT_STREQ(first.id.c_str(), "a");

    fs::remove("properties/sounds.xml");
    // With neither the XML nor a dump present, Load fails and leaves no image.
    EXPECT_FALSE(d.Load());
    EXPECT_EQ(d.GetImage(), nullptr);
}

TEST_F(SoundDecls, DumpRoundTripAndDamagedDumpsFallBackToTheXml)
{
    Write("properties/sounds.xml", kXml);
    CSoundDecls fromXml;
    ASSERT_TRUE(fromXml.Load());
    ASSERT_TRUE(fromXml.WriteBindump());
    const std::vector<uint8_t> image(static_cast<const uint8_t*>(fromXml.GetImage()),
                                     static_cast<const uint8_t*>(fromXml.GetImage()) + fromXml.Size);

    CSoundDecls fromDump;
    ASSERT_TRUE(fromDump.Load());
    // The image read from the dump is released before the loop below overwrites the file.
    EXPECT_FALSE(fromDump.Owned) << "the dump is used in place";
    ASSERT_EQ(fromDump.Size, image.size());
    EXPECT_EQ(std::memcmp(fromDump.GetImage(), image.data(), image.size()), 0);
    EXPECT_FALSE(fromDump.WriteBindump()) << "only an image built from the XML is written";
    fromDump.Release();

    struct Bad {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    auto patched = [&](size_t at, std::vector<uint8_t> with) {
        std::vector<uint8_t> b = image;
        std::memcpy(b.data() + at, with.data(), with.size());
        return b;
    };
    // Each case is a damaged copy of the good image. The count is patched as little-endian bytes
    // at offset 4, and the first string's length and capacity are patched at offsets 8 and 10.
    std::vector<Bad> bad = {
        {"short", std::vector<uint8_t>(image.begin(), image.begin() + 6)},
        {"magic", patched(0, {'S', 'N', 'D', 'X'})},
        {"count beyond the size", patched(4, {0xff, 0xff, 0xff, 0x0f})},
        {"count below the size", patched(4, {1, 0, 0, 0})},
        {"cut record", std::vector<uint8_t>(image.begin(), image.end() - 10)},
        {"string length past its capacity", patched(8, {200, 0})},
        {"string capacity", patched(8 + 2, {7, 0})},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        // The XML stays in place while each damaged dump is written, so every Load must reject the
        // dump, rebuild an owned image from the XML and match the original byte for byte.
        std::ofstream("properties/sounds.bindump", std::ios::binary)
            .write(reinterpret_cast<const char*>(b.bytes.data()), std::streamsize(b.bytes.size()));
        CSoundDecls d;
        ASSERT_TRUE(d.Load());
        EXPECT_TRUE(d.Owned) << "read from the XML instead";
        ASSERT_EQ(d.Size, image.size());
        EXPECT_EQ(std::memcmp(d.GetImage(), image.data(), image.size()), 0);
    }
}
