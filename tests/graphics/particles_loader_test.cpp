// The particle description store: XML keys, the dump and its checks, lookups.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "diag/log.h"
#include "diag/message.h"
#include "graphics/particles_loader.h"
#include "support/work_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace qz::graphics;
using qz::StringA88;

// Files are written and read through relative paths such as properties/particle.xml and log.qzlog.
// These match files under m_Folder only while it is the current directory.
class ParticlesLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Folder.emplace("qz_particles_", "properties");
        // The log file is opened for each test so LogText can search the messages the loader
        // wrote.
        ASSERT_TRUE(qz::diag::CLog::Instance().Open((*m_Folder / "log.qzlog").string()));
        qz::diag::message::Supress(true);
    }
    void TearDown() override
    {
        // Messages are turned back on and the log closed before the folder and its log file are
        // removed.
        qz::diag::message::Supress(false);
        qz::diag::CLog::Instance().Close();
        m_Folder.reset();
    }
    static std::string LogText()
    {
        // Flush first so buffered log lines are in the file before it is read.
        qz::diag::CLog::Instance().Flush();
        std::ifstream f("log.qzlog");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    static void Write(const std::string& path, const std::string& text)
    {
        // Parent folders are created, so paths like properties/particles/a.xml can be written in
        // one call.
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::vector<char> ReadAll(const std::string& path)
    {
        std::ifstream f(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(f), {});
    }
    static std::string Xml(const std::string& body) { return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + body; }

    std::optional<qz::testing::WorkFolder> m_Folder;
};

TEST_F(ParticlesLoaderTest, AttributesFillTheRecordAndAbsentKeysKeepTheirDefaults)
{
    // "emission" appears twice and the second value, 15, wins. "unknown" is ignored. The <other>
    // element does not count as a record, so the count is 1. start_color "-1" gives all 32 bits
    // set.
    Write("properties/particle.xml",
          Xml("<root><group><particle id=\"smoke\" flags=\"2048\" start_color=\"-1\" mid_color=\"4278190335\" "
              "size=\"1 2\" pos=\"3.5 -4\" emiter_size=\"7\" spin=\"0.5 1 1.5 0.25 2\" emission=\"12.5\" "
              "max_life_particles=\"40\" emiter_type=\"1\" direction=\"1.25\" life_time_max=\"2000\" "
              "tex_id=\"spark\" unknown=\"9\" emission=\"15\" var_color=\"16711680\"/></group>"
              "<other id=\"ignored\" flags=\"1\"/></root>"));
    CParticlesLoader store;
    ASSERT_TRUE(store.Load());
    ASSERT_EQ(store.GetCount(), 1u);
    const ParticleDescription* d = store.Find("smoke");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->flags, 0x800);
    EXPECT_EQ(d->start_color, Color(0xFFFFFFFFu));
    EXPECT_EQ(d->mid_color, Color(0xFF0000FFu)); // unsigned text: the same 32-bit pattern
    EXPECT_EQ(d->var_color, Color(0x00FF0000u));
    // "size" has two numbers, so only the first two of its five slots are filled and the rest stay
    // 0.
    const float size[5] = {1, 2, 0, 0, 0}, spin[5] = {0.5f, 1, 1.5f, 0.25f, 2};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(d->size[i], size[i]) << i;
        EXPECT_EQ(d->spin[i], spin[i]) << i;
    }
    EXPECT_EQ(d->pos.x, 3.5f);
    EXPECT_EQ(d->pos.y, -4.f);
    EXPECT_EQ(d->emiter_size.x, 7.f);
    EXPECT_EQ(d->emiter_size.y, 0.f);
    EXPECT_EQ(d->emission, 15.f); // a repeated attribute overwrites
    EXPECT_EQ(d->max_life_particles, 40);
    EXPECT_EQ(d->emiter_type, 1);
    EXPECT_EQ(d->direction, 1.25f);
    EXPECT_EQ(d->life_time_max, 2000.f);
    EXPECT_STREQ(d->tex_id.c_str(), "spark");
    // The stored tex_id carries a cached hash equal to the hash of the same text computed fresh.
    EXPECT_EQ(d->tex_id.CachedHash(), StringA88("spark").GetHash());
    // Absent keys.
    EXPECT_EQ(d->base_var_color.Red, 255);
    EXPECT_EQ(d->base_var_color.Alpha, 255);
    EXPECT_EQ(d->end_color, Color(0xFFFFFFFFu));
    // This value comes from the defaults, because the XML never names "unused".
    EXPECT_EQ(d->unused, 0.0001f);
    EXPECT_EQ(d->wind.x, 0.f);
    EXPECT_EQ(d->grav_max, 0.f);
    // A store built from XML owns its block. Compare the dump test, where a store loaded from a
    // dump does not.
    EXPECT_TRUE(store.OwnsBlock());
}

TEST_F(ParticlesLoaderTest, NumbersReadInTheCLocaleWithBadTextLeavingDefaults)
{
    struct Case {
        const char* attributes;
        float sizeStart, sizeMid;
        float grav;
    } cases[] = {
        {"size=\"  +2.5e1   3\"", 25, 3, 0},
        {"size=\"1 x 3\"", 1, 0, 0},
        {"size=\"abc\" grav_max=\"9.75garbage\"", 0, 0, 9.75f},
        {"grav_max=\"1e99\"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Each case rewrites the file and builds a new store, so no case sees another case's
        // records.
        Write("properties/particle.xml", Xml(std::string("<p><particle id=\"a\" ") + c.attributes + "/></p>"));
        CParticlesLoader store;
        store.Load();
        const ParticleDescription* d = store.Find("a");
        ASSERT_NE(d, nullptr) << c.attributes;
        EXPECT_EQ(d->size[0], c.sizeStart) << c.attributes;
        EXPECT_EQ(d->size[1], c.sizeMid) << c.attributes;
        EXPECT_EQ(d->grav_max, c.grav) << c.attributes;
    }
}

TEST_F(ParticlesLoaderTest, LongIdsAreCutAndLogged)
{
    const std::string longId(120, 'q');
    Write("properties/particle.xml", Xml("<p><particle id=\"" + longId + "\"/></p>"));
    CParticlesLoader store;
    store.Load();
    ASSERT_EQ(store.GetCount(), 1u);
    // The 120-character id is stored as 87 characters.
    EXPECT_EQ(store.GetRecords()[0].id.Length(), 87u);
    // A lookup with the full 120-character text still finds the record, so the key is cut the same
    // way before it is compared.
    EXPECT_NE(store.Find(StringA88(longId.c_str())), nullptr);
    EXPECT_NE(LogText().find("particle id longer than 87 characters cut"), std::string::npos);
}

TEST_F(ParticlesLoaderTest, ParticleXmlWinsOverTheFolderAndTheFolderIsReadWithoutIt)
{
    Write("properties/particles/a.xml", Xml("<p><particle id=\"from_a\"/></p>"));
    // b.xml holds the same id twice. Both are kept as records, which is why the folder load below
    // counts 3.
    Write("properties/particles/b.xml", Xml("<p><particle id=\"from_b\"/><particle id=\"from_b\"/></p>"));
    Write("properties/particles/c.txt", Xml("<p><particle id=\"from_txt\"/></p>"));
    Write("properties/particle.xml", Xml("<p><particle id=\"main\"/></p>"));
    {
        CParticlesLoader store;
        store.Load();
        // When particle.xml exists, the particles folder is not read at all.
        EXPECT_EQ(store.GetCount(), 1u);
        EXPECT_NE(store.Find("main"), nullptr);
    }
    fs::remove("properties/particle.xml");
    CParticlesLoader store;
    store.Load();
    // Without particle.xml, every .xml file in the folder is read (a: 1, b: 2) and the .txt file
    // is skipped.
    EXPECT_EQ(store.GetCount(), 3u);
    EXPECT_NE(store.Find("from_a"), nullptr);
    EXPECT_NE(store.Find("from_b"), nullptr); // one of the two equal ids
    EXPECT_EQ(store.Find("from_txt"), nullptr);
    EXPECT_EQ(store.Find("main"), nullptr);
}

TEST_F(ParticlesLoaderTest, NoFilesGiveAnEmptyStoreAndFindOnItIsNull)
{
    CParticlesLoader store;
    // Find on a store that was never loaded returns null.
    EXPECT_EQ(store.Find("x"), nullptr);
    // A missing file is not an error: Load returns true with no records, and the log check below
    // expects no "message" text in it.
    EXPECT_TRUE(store.Load());
    EXPECT_EQ(store.GetCount(), 0u);
    EXPECT_EQ(store.Find("x"), nullptr);
    EXPECT_EQ(LogText().find("message"), std::string::npos);
}

TEST_F(ParticlesLoaderTest, FindSearchesSortedIdsByByteOrder)
{
    std::string body = "<p>";
    // The mix of upper case, lower case, a prefix pair and an id with bytes above 0x7F tests
    // byte-order sorting. Each record's emission is its id length, so a lookup can be matched to
    // its own record.
    const char* ids[] = {"zeta", "alpha", "Beta", "\xC3\xA9t\xC3\xA9", "m", "alpha2", "b"};
    for (const char* id : ids)
        body += std::string("<particle id=\"") + id + "\" emission=\"" + std::to_string(std::strlen(id)) + "\"/>";
    Write("properties/particle.xml", Xml(body + "</p>"));
    CParticlesLoader store;
    store.Load();
    ASSERT_EQ(store.GetCount(), 7u);
    for (uint32_t i = 1; i < store.GetCount(); ++i)
        EXPECT_LT(std::strcmp(store.GetRecords()[i - 1].id.c_str(), store.GetRecords()[i].id.c_str()), 0);
    for (const char* id : ids) {
        const ParticleDescription* d = store.Find(id);
        ASSERT_NE(d, nullptr) << id;
        EXPECT_EQ(d->emission, float(std::strlen(id)));
    }
    // These cover misses before the first id, a prefix of "alpha", a gap between "alpha" and
    // "alpha2", past the last id, and a wrong case of "b".
    for (const char* id : {"", "a", "alpha1", "zz", "B"})
        EXPECT_EQ(store.Find(id), nullptr) << id;
}

TEST_F(ParticlesLoaderTest, DumpRoundTripIsUsedInPlaceAndWinsOverTheXml)
{
    Write("properties/particle.xml",
          Xml("<p><particle id=\"b\" emission=\"3\" tex_id=\"t\"/><particle id=\"a\" flags=\"4096\"/></p>"));
    CParticlesLoader xml;
    xml.Load();
    // SaveBindump writes properties/particles.bindump from the block built from XML.
    ASSERT_TRUE(xml.SaveBindump());
    const std::vector<char> dump = ReadAll("properties/particles.bindump");
    // 8 header bytes plus 384 bytes for each of the 2 records gives 776.
    ASSERT_EQ(dump.size(), 8u + 2 * 384u);
    // The file is the in-memory block byte for byte, so a later load can use it in place.
    EXPECT_EQ(std::memcmp(dump.data(), xml.GetBlock(), dump.size()), 0);
    EXPECT_EQ(std::memcmp(dump.data(), "PAR\x01", 4), 0);
    EXPECT_FALSE(fs::exists("properties/particles.bindump.tmp"));

    // The XML changes, but the dump that is now present is loaded instead. That is why "other" is
    // missing and "a" and "b" keep their first values.
    Write("properties/particle.xml", Xml("<p><particle id=\"other\"/></p>"));
    CParticlesLoader store;
    store.Load();
    EXPECT_FALSE(store.OwnsBlock());
    // A store loaded from the dump does not own its block, and SaveBindump returns false for it.
    EXPECT_FALSE(store.SaveBindump()); // only a store built from XML is written
    ASSERT_EQ(store.GetCount(), 2u);
    EXPECT_EQ(store.Find("other"), nullptr);
    ASSERT_NE(store.Find("a"), nullptr);
    EXPECT_EQ(store.Find("a")->flags, 0x1000);
    EXPECT_EQ(store.Find("b")->emission, 3.f);
    EXPECT_STREQ(store.Find("b")->tex_id.c_str(), "t");
    // Loading again releases the first block.
    store.Load();
    EXPECT_EQ(store.GetCount(), 2u);
}

TEST_F(ParticlesLoaderTest, EqualXmlBuildsGiveByteEqualDumps)
{
    // Two stores built from the same XML must produce byte-equal blocks, so dumps written from
    // equal sources compare equal.
    Write("properties/particle.xml", Xml("<p><particle id=\"x\" tex_id=\"abc\" pos=\"1 2\"/></p>"));
    CParticlesLoader a, b;
    a.Load();
    b.Load();
    ASSERT_EQ(a.GetBlockSize(), b.GetBlockSize());
    EXPECT_EQ(std::memcmp(a.GetBlock(), b.GetBlock(), a.GetBlockSize()), 0);
}

// A valid dump image of n records with ids "r0", "r1", ...
std::vector<char> MakeDump(uint32_t count, uint32_t storedCount, size_t extra = 0)
{
    // The buffer is zero-filled and sized for count records plus extra bytes. storedCount may
    // differ from count, so a header can claim more or fewer records than are present.
    std::vector<char> out(8 + size_t(count) * 384 + extra, 0);
    const ParticlesDumpHeader h{CParticlesLoader::Magic, storedCount};
    std::memcpy(out.data(), &h, 8);
    for (uint32_t i = 0; i < count; ++i) {
        ParticleDescription d;
        // Each record starts from the defaults, gets id "r<i>" and has both hashes filled in,
        // because a dump without hashes is refused (see "id without its hash").
        ParticleDescription::MakeDefault(d);
        const std::string id = "r" + std::to_string(i);
        d.id = id.c_str();
        d.id.UpdateHash();
        d.tex_id.UpdateHash();
        // Each record takes 384 bytes after the 8-byte header, the same stride the size check
        // above uses.
        std::memcpy(out.data() + 8 + size_t(i) * 384, &d, 384);
    }
    return out;
}

TEST_F(ParticlesLoaderTest, BadDumpsAreRejectedWithTheFormatMessageAndNoXmlIsRead)
{
    // particle.xml defines r0. Each case expects r0 to be missing, which shows that a dump that is
    // present but refused also stops the XML from being read.
    Write("properties/particle.xml", Xml("<p><particle id=\"r0\"/></p>"));
    struct Case {
        const char* name;
        std::vector<char> bytes;
        // The message names format 1 as supported and then the version found in the file. That is
        // byte 3, or 0 when the file is shorter than a header.
        const char* found; // the version the message names
    };
    std::vector<Case> cases;
    {
        auto v = MakeDump(1, 1);
        // Byte 3 is the version byte, so this dump reports version 2.
        v[3] = 2;
        cases.push_back({"version 2", v, "format in bindump: 2"});
    }
    // The header claims 4 records, which needs 8 + 4 * 384 = 1544 bytes, but the file has only 8 +
    // 3 * 384 + 100 = 1260.
    cases.push_back({"count above the records", MakeDump(3, 4, 100), "format in bindump: 1"});
    // A whole record beyond the stored count is refused, though DumpWithTrailingBytesIsAccepted
    // shows 100 loose bytes at the end are allowed.
    cases.push_back({"count below the records", MakeDump(3, 2), "format in bindump: 1"});
    // A count whose record area is far larger than the file must be refused.
    cases.push_back({"huge count", MakeDump(1, 0xFFFFFFFFu), "format in bindump: 1"});
    // Two bytes are fewer than the 8-byte header, so the version is reported as 0.
    cases.push_back({"shorter than a header", std::vector<char>{'P', 'A'}, "format in bindump: 0"});
    // Only the first magic byte differs. The version byte is still 1, and the message reports
    // that.
    cases.push_back({"foreign magic", std::vector<char>{'X', 'A', 'R', 1, 0, 0, 0, 0}, "format in bindump: 1"});
    {
        auto v = MakeDump(2, 2);
        const uint16_t length = 300;
        // Offset 8 + 384 is the start of the second record, where a 16-bit id length of 300 is
        // written.
        std::memcpy(v.data() + 8 + 384, &length, 2);
        cases.push_back({"id length beyond its field", v, "format in bindump: 1"});
    }
    {
        auto v = MakeDump(1, 1);
        // Offset 288 + 8 inside the record is taken as the tex_id text. All 88 bytes are filled
        // with 'x', so no terminating zero is left.
        std::memset(v.data() + 8 + 288 + 8, 'x', 88); // tex_id text without a terminating zero
        cases.push_back({"unterminated texture id", v, "format in bindump: 1"});
    }
    {
        auto v = MakeDump(1, 1);
        // Zeroing bytes 4 and 5 of the first record clears the id hash, which a lookup would
        // otherwise have to compute and write into the shared block.
        std::memset(v.data() + 8 + 4, 0, 2); // a hash a lookup would have to write into the block
        cases.push_back({"id without its hash", v, "format in bindump: 1"});
    }
    for (const Case& c : cases) {
        Write("properties/particles.bindump", std::string(c.bytes.begin(), c.bytes.end()));
        CParticlesLoader store;
        // Load still returns true for a bad dump, and the store is left empty.
        EXPECT_TRUE(store.Load()) << c.name;
        EXPECT_EQ(store.GetCount(), 0u) << c.name;
        EXPECT_EQ(store.Find("r0"), nullptr) << c.name;
        const std::string log = LogText();
        EXPECT_NE(log.find("'properties/particles.bindump' has wrong format version or is corrupted.\n"
                           "Supported format: 1, " +
                           std::string(c.found)),
                  std::string::npos)
            << c.name;
    }
}

TEST_F(ParticlesLoaderTest, DumpWithTrailingBytesIsAccepted)
{
    // 3 records, a header count of 3 and 100 trailing bytes.
    auto v = MakeDump(3, 3, 100);
    Write("properties/particles.bindump", std::string(v.begin(), v.end()));
    CParticlesLoader store;
    store.Load();
    EXPECT_EQ(store.GetCount(), 3u);
    EXPECT_NE(store.Find("r2"), nullptr);
    // CheckDump is called on the bytes directly without a store and accepts the same image.
    EXPECT_TRUE(CParticlesLoader::CheckDump(v.data(), v.size()));
}

} // namespace

namespace {

// The sample game's particle effect reads whole and gives a usable pool.
TEST(ParticlesSample, SampleGameParticlesLoad)
{
    // QZ_SOURCE_DIR finds the sample file in the source tree no matter what the current directory
    // is.
    std::ifstream in(QZ_SOURCE_DIR "/sample/properties/particle.xml", std::ios::binary);
    ASSERT_TRUE(in.good());
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    CParticlesLoader store;
    // LoadXmlData parses an in-memory buffer, so no properties folder is needed.
    store.LoadXmlData(text.data(), text.size());
    ASSERT_GE(store.GetCount(), 1u);
    const ParticleDescription* sparks = store.Find("sparks");
    ASSERT_NE(sparks, nullptr);
    EXPECT_STREQ(sparks->tex_id.c_str(), "spark");
    EXPECT_GT(sparks->emission, 0.f);
    EXPECT_GT(sparks->max_life_particles, 0);
}

} // namespace
