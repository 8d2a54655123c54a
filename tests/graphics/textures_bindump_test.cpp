/*
 * Tests CTexturesBindump, which builds an in-memory set of surface, group and image records from
 * properties/resources.xml, saves it as properties/resources.bindump, and later attaches to such a
 * dump instead of parsing again. The fixture gives each test its own work folder with the log in
 * it, writes a 256x128 PNG under two names and a 64x32 PVR, and WriteXml emits the surfaces list
 * ahead of the test's groups. Tests look images up by id with Find and Info, and follow the stored
 * offsets to groups and surfaces with At. Covered are frame grids, parts, animation maps and
 * delays, dump round trips, rejection of damaged dumps, and the builder's limits.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "diag/log.h"
#include "fixtures/imagewriter.h"
#include "graphics/textures_bindump.h"
#include "support/read_file.h"
#include "support/work_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace qz::core;
using qz::StringA88;

// Runs each test in a data folder of its own, with the log in it.
class TexturesBindumpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Folder.emplace("qz_texdump_", "properties");
        // The log is opened before any parsing, so the builder's and loader's messages end up in
        // log.qzlog for LogText to search.
        ASSERT_TRUE(qz::diag::CLog::Instance().Open((m_Folder->Path() / "log.qzlog").string()));
        const auto picture = qz::fixtures::MakeTestPicture(256, 128);
        qz::fixtures::WriteBytes("images/sheet.png", qz::fixtures::MakePng(picture, 256, 128));
        qz::fixtures::WriteBytes("images/one!nearest.png", qz::fixtures::MakePng(picture, 256, 128));
        qz::fixtures::WriteBytes("images/packed.pvr",
                                 qz::fixtures::MakePvr(0x20, 64, 32, qz::fixtures::Bytes(64 * 32 / 2)));
    }
    void TearDown() override
    {
        // The log is closed before the work folder holding its file is dropped.
        qz::diag::CLog::Instance().Close();
        m_Folder.reset();
    }
    static std::string LogText()
    {
        return qz::testing::ReadLog("log.qzlog");
    }
    // Only sheet.png states width and height in the XML; the other two surfaces take their sizes
    // from the image files, as the checks on "still" and "pvr" show.
    static void WriteXml(const std::string& body)
    {
        std::ofstream f("properties/resources.xml");
        f << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n<surfaces>\n"
             "<surface path=\"images/sheet.png\" width=\"256\" height=\"128\"/>\n"
             "<surface path=\"images/one!nearest.png\"/>\n"
             "<surface path=\"images/packed.pvr\"/>\n"
             "</surfaces>\n"
          << body << "</resources>\n";
    }
    // Returns null for an unknown id, so tests can assert that an image was left out.
    static const TextureInfo* Image(const CTexturesBindump& d, const char* id)
    {
        const TextureIndexEntry* e = d.Find(StringA88(id));
        return e ? d.Info(e) : nullptr;
    }
    // Copies MapLength entries starting at FrameMap.
    static std::vector<int> Map(const TextureInfo* t) { return {t->FrameMap, t->FrameMap + t->MapLength}; }

    std::optional<qz::testing::WorkFolder> m_Folder;
};

TEST_F(TexturesBindumpTest, BuildsImagesWithFramesMapsAndDelays)
{
    // Group "g" lists an unknown word "x" beside load_on_demand, and "dup" is declared twice in
    // the inner group.
    WriteXml(R"(<group id="g" flags="x load_on_demand">
  <image id="sheet" path="images/sheet.png" cols="4" rows="2" anim_type="loop"/>
  <image id="pp" path="images/sheet.png" cols="4" rows="1" anim_type="pingpong" frame_delay="100"/>
  <image id="bl" path="images/sheet.png" cols="4" rows="1" anim_type="BACKward"/>
  <image id="bpp2" path="images/sheet.png" cols="2" rows="1" anim_type="backward pingpong"/>
  <image id="bpp4" path="images/sheet.png" cols="4" rows="1" anim_type="backward pingpong"/>
  <image id="ping" path="images/sheet.png" cols="2" rows="2" anim_type="PING" frame_map="3 1,0"/>
  <group id="inner">
    <image id="still" path="images/one!nearest.png"/>
    <image id="dup" path="images/sheet.png" cols="1" rows="1"/>
    <image id="dup" path="images/sheet.png" cols="2" rows="1" anim_type="once"/>
    <image id="parts" path="images/sheet.png"><part rect_x="64" rect_y="32" rect_w="32" rect_h="16"/><part rect_x="0" rect_y="0" rect_w="8" rect_h="8"/></image>
    <image id="pvr" path="images/packed.pvr" cols="1" rows="1"/>
  </group>
</group>
)");
    CTexturesBindump d;
    // A fresh folder has no dump, so Load builds the set from the XML.
    ASSERT_TRUE(d.Load());
    EXPECT_TRUE(d.IsOwned());
    EXPECT_EQ(d.SurfaceCount(), 3u);
    EXPECT_EQ(d.GroupCount(), 2u);
    // Eleven image elements give ten images because the two "dup" declarations count once.
    EXPECT_EQ(d.ImageCount(), 10u);

    const TextureInfo* sheet = Image(d, "sheet");
    ASSERT_NE(sheet, nullptr);
    // A 4x2 grid on 256x128 gives frames of 256/4 = 64 by 128/2 = 64, and 8 parts.
    EXPECT_EQ(sheet->FrameWidth, 64);
    EXPECT_EQ(sheet->FrameHeight, 64);
    ASSERT_EQ(sheet->PartCount, 8);
    // Part 1 is column 1 of row 0: left 64/256 = 0.25, right 128/256 = 0.5, bottom 64/128 = 0.5.
    EXPECT_FLOAT_EQ(sheet->Parts()[1].Left, 0.25f);
    EXPECT_FLOAT_EQ(sheet->Parts()[1].Right, 0.5f);
    EXPECT_FLOAT_EQ(sheet->Parts()[1].Bottom, 0.5f);
    // Without frame_delay the total time is 0.
    EXPECT_EQ(sheet->TotalTime, 0);
    EXPECT_EQ(sheet->Flags, 1u);

    const TextureInfo* pp = Image(d, "pp");
    // Pingpong over 4 frames runs 0 to 3 and back through 3 and 2, six entries; six entries of 100
    // ms give a total of 600.
    EXPECT_EQ(Map(pp), (std::vector<int>{0, 1, 2, 3, 3, 2}));
    for (int f = 0; f < 4; ++f)
        EXPECT_EQ(pp->FrameDelays[f], 100);
    EXPECT_EQ(pp->TotalTime, 600);
    EXPECT_EQ(Image(d, "bl")->AnimType, uint32_t(TextureInfo::AnimBackwardLoop));
    EXPECT_EQ(Map(Image(d, "bl")), (std::vector<int>{3, 2, 1, 0}));
    // Backward pingpong over 2 frames yields just 0 1, while over 4 frames it runs 3 down to 0 and
    // back up to 2.
    EXPECT_EQ(Map(Image(d, "bpp2")), (std::vector<int>{0, 1}));
    EXPECT_EQ(Map(Image(d, "bpp4")), (std::vector<int>{3, 2, 1, 0, 1, 2}));
    // "BACKward" and "PING" are accepted despite their case, and frame_map "3 1,0", mixing space
    // and comma separators, replaces the generated map.
    EXPECT_EQ(Image(d, "ping")->AnimType, uint32_t(TextureInfo::AnimPingPong));
    EXPECT_EQ(Map(Image(d, "ping")), (std::vector<int>{3, 1, 0}));

    const TextureInfo* still = Image(d, "still");
    // An image without cols and rows has one frame whose single part spans the whole surface.
    EXPECT_EQ(still->FrameCount, 1);
    EXPECT_EQ(still->PartCount, 1);
    EXPECT_FLOAT_EQ(still->Parts()[0].Right, 1.f);
    const SurfaceInfo* nearest = d.At<SurfaceInfo>(still->SurfaceOffset);
    // The surface whose path contains "!nearest" gets Flags 0x10, and its width of 256 comes from
    // the PNG because the XML gives none.
    EXPECT_EQ(nearest->Flags, 0x10);
    EXPECT_EQ(nearest->Width, 256);
    EXPECT_EQ(Image(d, "dup")->FrameCount, 2); // the later declaration wins
    EXPECT_EQ(Image(d, "dup")->AnimType, uint32_t(TextureInfo::AnimOnce));

    const TextureInfo* parts = Image(d, "parts");
    // The frame size comes from the first part, 32x16; its left is 64/256 = 0.25 and its bottom
    // (32 + 16)/128 = 0.375.
    EXPECT_EQ(parts->FrameWidth, 32);
    EXPECT_EQ(parts->FrameHeight, 16);
    EXPECT_FLOAT_EQ(parts->Parts()[0].Left, 0.25f);
    EXPECT_FLOAT_EQ(parts->Parts()[0].Bottom, 0.375f);
    // The group offset leads to "inner" and its parent offset to "g"; inner's Flags stay 0
    // although "g" lists flags.
    const TextureGroupInfo* inner = d.At<TextureGroupInfo>(parts->GroupOffset);
    EXPECT_EQ(std::string(inner->Id.c_str()), "inner");
    EXPECT_EQ(std::string(d.At<TextureGroupInfo>(inner->ParentOffset)->Id.c_str()), "g");
    EXPECT_EQ(inner->Flags, 0u);

    const SurfaceInfo* pvr = d.At<SurfaceInfo>(Image(d, "pvr")->SurfaceOffset);
    // Format and width come from the PVR header written in SetUp.
    EXPECT_EQ(pvr->Format, 11);
    EXPECT_EQ(pvr->Width, 64);
    // Surfaces are sorted by path in byte order: '!' sorts... "one!nearest" < "packed" < "sheet".
    EXPECT_EQ(std::string(d.Surfaces()[0].Path.c_str()), "images/one!nearest.png");
    EXPECT_EQ(Image(d, "missing"), nullptr);
}

TEST_F(TexturesBindumpTest, DumpRoundTripGivesTheSameDescriptions)
{
    // Image "b" has 8 frames but only two delays; image "a" has a single part.
    WriteXml(R"(<group id="g"><image id="b" path="images/sheet.png" cols="4" rows="2" anim_type="loop" frame_delay="10,20"/>
<image id="a" path="images/sheet.png"><part rect_x="1" rect_y="2" rect_w="3" rect_h="4"/></image></group>)");
    CTexturesBindump built;
    // ParseXml builds the set directly from the XML without looking for a dump, and Save then
    // writes it.
    ASSERT_TRUE(built.ParseXml(CTexturesBindump::kXmlPath));
    ASSERT_TRUE(built.Save());
    // A successful Save leaves no .tmp file behind.
    EXPECT_FALSE(fs::exists(std::string(CTexturesBindump::kDumpPath) + ".tmp"));

    CTexturesBindump loaded;
    // Load now finds the saved dump and attaches to it instead of parsing.
    ASSERT_TRUE(loaded.Load());
    EXPECT_FALSE(loaded.Save()); // a dump read from a file is never written back
    ASSERT_EQ(loaded.Size(), built.Size());
    // The attached dump must match the built set byte for byte.
    EXPECT_EQ(std::memcmp(loaded.Data(), built.Data(), built.Size()), 0);
    ASSERT_NE(Image(loaded, "a"), nullptr);
    // Frame 0 takes 10 and the last listed delay, 20, fills frames 1 to 7: 10 + 7 × 20 = 150.
    EXPECT_EQ(Image(loaded, "b")->TotalTime, 10 + 7 * 20);

    // "--dump-textures" leaves an existing valid dump as it is.
    const auto before = fs::last_write_time(CTexturesBindump::kDumpPath);
    // While a valid dump exists DumpTextures returns false and leaves the file's modification time
    // alone; after removal it writes a new dump and returns true.
    EXPECT_FALSE(DumpTextures());
    EXPECT_EQ(fs::last_write_time(CTexturesBindump::kDumpPath), before);
    fs::remove(CTexturesBindump::kDumpPath);
    EXPECT_TRUE(DumpTextures());
    EXPECT_TRUE(fs::exists(CTexturesBindump::kDumpPath));
}

// A dump image in a buffer of exactly its size (aligned), so ASan catches any stray read.
struct ExactBuffer {
    // Rounds the allocation up to a multiple of 16 for aligned_alloc: 12 bytes gives 16, and 32
    // stays 32.
    explicit ExactBuffer(const std::vector<uint8_t>& bytes)
        : size(bytes.size()), data(static_cast<uint8_t*>(std::aligned_alloc(16, (bytes.size() + 15) / 16 * 16)))
    {
        // An empty input skips the copy.
        if (size)
            std::memcpy(data, bytes.data(), size);
    }
    ~ExactBuffer() { std::free(data); }
    size_t size;
    uint8_t* data;
};

TEST_F(TexturesBindumpTest, DamagedDumpsAreRejectedAndTheSetStaysEmpty)
{
    WriteXml(R"(<group id="g"><image id="img" path="images/sheet.png" cols="2" rows="1" anim_type="loop"/></group>)");
    CTexturesBindump built;
    ASSERT_TRUE(built.ParseXml(CTexturesBindump::kXmlPath));
    const std::vector<uint8_t> good(built.Data(), built.Data() + built.Size());
    // Byte positions of the image's index entry and of its info record in a dump of three
    // surfaces, one group and one image; the cases below patch fields at fixed offsets inside
    // them.
    const uint32_t indexAt = 16 + 136 * 3 + 104;
    const uint32_t infoAt = indexAt + 104;
    // Each case is the good dump with one field overwritten, so only that field can make Attach
    // fail.
    auto patch = [&](uint32_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> b = good;
        std::memcpy(&b[at], bytes.data(), bytes.size());
        return b;
    };
    // Encodes a 32-bit value in little-endian byte order.
    auto u32 = [](uint32_t v) { return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"revision 2", patch(3, {2})},
        {"wrong magic", patch(0, {'X'})},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 12)},
        {"cut in the records", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"image count too large", patch(12, u32(0x10000000))},
        {"surface count overflow", patch(4, u32(0xFFFFFFFF))},
        {"info offset past the end", patch(indexAt + 96, u32(uint32_t(good.size())))},
        {"info offset inside the index", patch(indexAt + 96, u32(indexAt))},
        {"surface offset not a record", patch(infoAt + 208, u32(17))},
        {"group offset not a record", patch(infoAt + 204, u32(5))},
        {"id without terminator", patch(indexAt, {95, 0})},
        {"map entry beyond the frames", patch(infoAt + 172, {200})},
        {"part count past the end", patch(infoAt + 218, {0xFF, 0xFF})},
    };
    // After any failed Attach the set holds no data and no images, and Find returns null.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExactBuffer buffer(c.bytes);
        CTexturesBindump d;
        EXPECT_FALSE(d.Attach(buffer.data, buffer.size));
        EXPECT_FALSE(d.HasData());
        EXPECT_EQ(d.ImageCount(), 0u);
        EXPECT_EQ(d.Find(StringA88("img")), nullptr);
    }
    EXPECT_NE(LogText().find("Textures bindump is corrupted or has another version. Current revision: 1, "
                             "bindump's revision2"),
              std::string::npos);

    // Through the file: the XML is not tried, the set stays empty.
    std::ofstream(CTexturesBindump::kDumpPath, std::ios::binary).write(reinterpret_cast<const char*>(cases[0].bytes.data()),
                                                                      std::streamsize(cases[0].bytes.size()));
    CTexturesBindump fromFile;
    // Load fails on the bad dump and does not fall back to the XML, so the set stays empty.
    EXPECT_FALSE(fromFile.Load());
    EXPECT_EQ(fromFile.ImageCount(), 0u);
    EXPECT_NE(LogText().find("[texman][2]: properties/resources.bindump cannot be read"), std::string::npos)
        << "the file is named";
    // The unpatched bytes in the same kind of buffer attach, so each failure above comes from its
    // patch alone.
    ExactBuffer ok(good);
    CTexturesBindump d;
    EXPECT_TRUE(d.Attach(ok.data, ok.size));
}

TEST_F(TexturesBindumpTest, BuilderLimitsAreEnforced)
{
    std::string manyParts = "<group id=\"g\"><image id=\"many\" path=\"images/sheet.png\">";
    // Six hundred parts on one image, more than the builder keeps.
    for (int i = 0; i < 600; ++i)
        manyParts += "<part rect_x=\"0\" rect_y=\"0\" rect_w=\"1\" rect_h=\"1\"/>";
    manyParts += "</image>\n";
    std::string delays;
    // Forty delays for an 8x8 grid.
    for (int i = 0; i < 40; ++i)
        delays += "5 ";
    WriteXml(manyParts +
             "<image id=\"delays\" path=\"images/sheet.png\" cols=\"8\" rows=\"8\" anim_type=\"loop\" frame_delay=\"" +
             delays + "\"/>\n"
             "<image id=\"nocols\" path=\"images/sheet.png\" cols=\"0\" rows=\"2\" anim_type=\"loop\"/>\n"
             "<image id=\"badmap\" path=\"images/sheet.png\" cols=\"2\" rows=\"1\" anim_type=\"loop\" frame_map=\"0 7 1 300\"/>\n"
             "<image id=\"nosurface\" path=\"images/none.png\"/>\n"
             "<image id=\"unreadable\" path=\"images/gone.png\"/>\n"
             "</group>\n");
    {
        std::ofstream f("properties/resources.xml", std::ios::app);
    }
    // Declare a surface whose file is missing.
    std::string xml = qz::testing::ReadAll("properties/resources.xml");
    // A count of 0 makes replace insert the new surface just before "</surfaces>".
    xml.replace(xml.find("</surfaces>"), 0, "<surface path=\"images/gone.png\"/>\n");
    std::ofstream("properties/resources.xml") << xml;

    CTexturesBindump d;
    // Load still succeeds; faulty images are clamped, corrected or dropped one by one.
    ASSERT_TRUE(d.Load());
    // The parts are cut to kMaxParts, and the log names 512.
    EXPECT_EQ(Image(d, "many")->PartCount, CTexturesBindump::kMaxParts);
    const TextureInfo* dl = Image(d, "delays");
    // The 8x8 grid asks for 64 frames but 32 are kept, and 32 of the 40 delays are used: 32 × 5 =
    // 160.
    EXPECT_EQ(dl->FrameCount, 32);
    EXPECT_EQ(dl->MapLength, 32);
    EXPECT_EQ(dl->TotalTime, 32 * 5);
    const TextureInfo* nocols = Image(d, "nocols");
    // cols of 0 becomes 1 column, so a frame spans the full 256 pixels.
    EXPECT_EQ(nocols->Columns, 1);
    EXPECT_EQ(nocols->FrameWidth, 256);
    // Map entries 7 and 300 lie beyond the 2 frames and are dropped, leaving 0 1.
    EXPECT_EQ(Map(Image(d, "badmap")), (std::vector<int>{0, 1}));
    // A path not listed among the surfaces produces no image.
    EXPECT_EQ(Image(d, "nosurface"), nullptr);
    // A declared surface whose file is missing still produces the image, with frame width 0 and a
    // log message.
    const TextureInfo* unreadable = Image(d, "unreadable");
    ASSERT_NE(unreadable, nullptr);
    EXPECT_EQ(unreadable->FrameWidth, 0);
    const std::string log = LogText();
    EXPECT_NE(log.find("Cannot load surface dimensions: \"images/gone.png\""), std::string::npos);
    EXPECT_NE(log.find("parts beyond 512"), std::string::npos);
    EXPECT_NE(log.find("only 32 entries of \"frame_delay\""), std::string::npos);
    EXPECT_NE(log.find("\"cols\" and \"rows\" must be at least 1"), std::string::npos);
    EXPECT_NE(log.find("frame_map entries beyond 2 frames"), std::string::npos);
}

} // namespace
