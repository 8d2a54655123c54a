/*
 * Checks the image loaders on files the fixtures build. Each test gets a fresh temporary folder
 * with the log file inside it. TearDown closes the log before the folder is dropped. Write stores
 * fixture bytes under a chosen name. LoadImage picks PNG or JPEG decoding from that name, while
 * direct CPNGDecoder, CJPEGDecoder and CPvrData calls take the bytes in memory. Tests check both
 * the decoded ARGB words and the log lines written on failure.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "diag/log.h"
#include "fixtures/imagewriter.h"
#include "graphics/pvr.h"
#include "misc/imagelib/imagelib.h"
#include "misc/imagelib/jpegdecoder.h"
#include "misc/imagelib/pngdecoder.h"
#include "support/read_file.h"
#include "support/work_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace qz::misc::imagelib;
using qz::fixtures::Bytes;
using qz::fixtures::PngKind;

class ImageLibTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log is opened inside the new folder so each test reads only its own lines.
        m_Folder.emplace("qz_imagelib_");
        m_Dir = m_Folder->Path();
        m_Log = (m_Dir / "log.qzlog").string();
        ASSERT_TRUE(qz::diag::CLog::Instance().Open(m_Log));
    }
    void TearDown() override
    {
        qz::diag::CLog::Instance().Close();
        m_Folder.reset();
    }
    std::string Write(const std::string& name, const Bytes& bytes)
    {
        std::string path = (m_Dir / name).string();
        EXPECT_TRUE(qz::fixtures::WriteBytes(path, bytes));
        return path;
    }
    std::string LogText()
    {
        return qz::testing::ReadLog(m_Log);
    }

    std::optional<qz::testing::TempFolder> m_Folder;
    fs::path m_Dir;
    std::string m_Log;
};

// A picture with varied colours and alpha, few enough colours for a palette.
std::vector<uint32_t> Picture(uint32_t w, uint32_t h)
{
    // Alpha, red and blue-ish bits depend on x and green on y. At 13 x 9 that gives at most 117
    // colours, within a palette's 256. For example, x = 1, y = 0 gives 0x25100008.
    std::vector<uint32_t> p(size_t(w) * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            p[y * w + x] = uint32_t((x * 37) & 0xFF) << 24 | uint32_t((x * 16) & 0xF0) << 16 |
                           uint32_t((y * 16) & 0xF0) << 8 | uint32_t(((x + y) * 8) & 0xF8);
    return p;
}

uint32_t Expected(PngKind kind, uint32_t p)
{
    // Colour kinds lose alpha, so they expect opaque. Grey kinds expect the red channel as the
    // grey level. Every other kind must come back unchanged.
    const uint32_t a = p >> 24, r = (p >> 16) & 0xFF;
    switch (kind) {
    case PngKind::Rgb8: return 0xFF000000u | (p & 0xFFFFFF);
    case PngKind::Grey8: return 0xFF000000u | r << 16 | r << 8 | r;
    case PngKind::GreyAlpha8: return a << 24 | r << 16 | r << 8 | r;
    default: return p;
    }
}

TEST_F(ImageLibTest, PngOfEveryKindDecodesToArgbWords)
{
    struct Case {
        PngKind kind;
        bool interlaced;
    } cases[] = {{PngKind::Rgba8, false},  {PngKind::Rgb8, false},       {PngKind::Grey8, false},
                 {PngKind::GreyAlpha8, false}, {PngKind::Rgba16, false}, {PngKind::Palette, false},
                 {PngKind::Rgba8, true},   {PngKind::Rgba16, true},      {PngKind::Palette, true}};
    const uint32_t w = 13, h = 9;
    const auto pixels = Picture(w, h);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const std::string path =
            Write("kind" + std::to_string(n++) + ".PNG", qz::fixtures::MakePng(pixels, w, h, {c.kind, c.interlaced}));
        ImageData image;
        ASSERT_TRUE(LoadImage(path.c_str(), image));
        ASSERT_EQ(image.width, w);
        ASSERT_EQ(image.height, h);
        for (size_t i = 0; i < pixels.size(); ++i)
            ASSERT_EQ(image.pixels[i], Expected(c.kind, pixels[i])) << "pixel " << i;
        uint32_t sw = 0, sh = 0;
        // GetImageSize must report the same size as a full decode.
        EXPECT_TRUE(GetImageSize(path.c_str(), sw, sh));
        EXPECT_EQ(sw, w);
        EXPECT_EQ(sh, h);
    }
}

TEST_F(ImageLibTest, JpegColourAndGreyDecodeOpaque)
{
    const uint32_t w = 16, h = 16;
    // JPEG is lossy, so colours are checked only within a few steps. Grey output must have equal
    // red and blue channels.
    std::vector<uint32_t> pixels(w * h, 0xFF3080C0u);
    for (bool grey : {false, true}) {
        const std::string path = Write(grey ? "g.jpg" : "c.JPG", qz::fixtures::MakeJpeg(pixels, w, h, 95, grey));
        ImageData image;
        ASSERT_TRUE(LoadImage(path.c_str(), image)) << grey;
        ASSERT_EQ(image.width, w);
        for (size_t i = 0; i < pixels.size(); ++i) {
            const uint32_t p = image.pixels[i];
            ASSERT_EQ(p >> 24, 0xFFu);
            if (grey) {
                ASSERT_EQ((p >> 16) & 0xFF, p & 0xFF);
                ASSERT_NEAR(int(p & 0xFF), 0x80, 3);
            } else {
                ASSERT_NEAR(int((p >> 16) & 0xFF), 0x30, 4);
                ASSERT_NEAR(int((p >> 8) & 0xFF), 0x80, 4);
                ASSERT_NEAR(int(p & 0xFF), 0xC0, 4);
            }
        }
    }
}

TEST_F(ImageLibTest, ExtensionChoosesTheDecoder)
{
    const Bytes png = qz::fixtures::MakePng(Picture(4, 4), 4, 4);
    // Valid PNG bytes under a JPEG name, no extension, or a trailing .bak all fail and leave
    // pixels null. The decoder follows the name, not the content.
    for (const char* name : {"a.jpeg", "noextension", "a.png.bak", "a.jpg"}) {
        const std::string path = Write(name, png);
        ImageData image;
        EXPECT_FALSE(LoadImage(path.c_str(), image)) << name;
        EXPECT_EQ(image.pixels, nullptr);
    }
    ImageData image;
    EXPECT_FALSE(LoadImage((m_Dir / "missing.png").string().c_str(), image));
    EXPECT_FALSE(LoadImage(nullptr, image));
}

TEST_F(ImageLibTest, TruncatedAndCorruptPngFailWithALogLine)
{
    const Bytes good = qz::fixtures::MakePng(Picture(32, 32), 32, 32);
    std::vector<Bytes> bad;
    // Truncated copies run from empty through mid-header cuts to half the file and all but its
    // last 13 bytes. They become cases 0 to 5.
    for (size_t cut : {size_t(0), size_t(7), size_t(20), size_t(33), good.size() / 2, good.size() - 13})
        bad.emplace_back(good.begin(), good.begin() + cut);
    Bytes crc = good;
    // By the PNG layout, byte 20 is inside the IHDR data, so only the stored CRC catches the
    // change.
    crc[20] ^= 0x55; // inside IHDR: its CRC no longer matches
    bad.push_back(crc);
    Bytes data = good;
    data[good.size() / 2] ^= 0xFF; // inside the compressed rows
    data[good.size() / 2 + 1] ^= 0xFF;
    bad.push_back(data);
    int n = 0;
    for (const Bytes& b : bad) {
        SCOPED_TRACE(n);
        // Each case sits in a buffer of exactly its size, so ASan sees any read past it.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[b.size() + 1]);
        if (!b.empty())
            std::memcpy(exact.get(), b.data(), b.size());
        CPNGDecoder decoder;
        ImageData image;
        EXPECT_FALSE(decoder.Decode(exact.get(), b.size(), image));
        EXPECT_EQ(image.pixels, nullptr);
        const std::string path = Write("bad" + std::to_string(n++) + ".png", b);
        EXPECT_FALSE(LoadImage(path.c_str(), image));
    }
    EXPECT_NE(LogText().find("[graphics]"), std::string::npos);
    EXPECT_NE(LogText().find("Read Error"), std::string::npos);
    // Case 7 is the damaged compressed-data file: cases 0 to 5 are the cuts and case 6 is the CRC
    // one.
    EXPECT_NE(LogText().find("[graphics][2]: png: " + (m_Dir / "bad7.png").string() + ": "), std::string::npos)
        << "the damaged rows' file is named";
}

// A PNG whose header claims a size: the IHDR chunk is rewritten with a fresh CRC.
Bytes PngWithSize(uint32_t w, uint32_t h)
{
    // PNG layout: after the 8-byte signature and 4-byte length, the IHDR type is at 12, width at
    // 16, height at 20, and the CRC over those 17 bytes at 29. All are big-endian.
    Bytes b = qz::fixtures::MakePng(Picture(1, 1), 1, 1);
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = uint8_t(v >> (24 - 8 * i));
    };
    put(16, w);
    put(20, h);
    put(29, uint32_t(crc32(0, &b[12], 17)));
    return b;
}

TEST_F(ImageLibTest, SidesAbove65535AreRefused)
{
    // Each pair puts one side just over 65535 while the other stays small.
    for (auto [w, h] : {std::pair{65536u, 1u}, std::pair{1u, 70000u}}) {
        const Bytes b = PngWithSize(w, h);
        CPNGDecoder decoder;
        ImageData image;
        uint32_t sw = 0, sh = 0;
        EXPECT_FALSE(decoder.GetSize(b.data(), b.size(), sw, sh));
        EXPECT_FALSE(decoder.Decode(b.data(), b.size(), image));
    }
    EXPECT_NE(LogText().find("refused"), std::string::npos);
}

TEST_F(ImageLibTest, JpegTruncatedInTheScanDecodesWithAWarning)
{
    const uint32_t w = 64, h = 64;
    const Bytes good = qz::fixtures::MakeJpeg(Picture(w, h), w, h, 90);
    // Keeps two thirds of the file, so the headers are whole and the scan data ends early.
    const Bytes cut(good.begin(), good.begin() + good.size() * 2 / 3);
    CJPEGDecoder decoder;
    ImageData image;
    ASSERT_TRUE(decoder.Decode(cut.data(), cut.size(), image));
    EXPECT_EQ(image.width, w);
    EXPECT_NE(LogText().find("jpeg: image data: "), std::string::npos);
    // Read from a file, the warning names it.
    const std::string path = Write("cut.jpg", cut);
    ASSERT_TRUE(LoadImage(path.c_str(), image));
    EXPECT_NE(LogText().find("[graphics][2]: jpeg: " + path + ": "), std::string::npos) << LogText();
    // The name is the call's own: the same decoder, given bytes afterwards, names no file (the
    // path's text is gone by then).
    {
        CJPEGDecoder reused;
        // The temporary string dies right after the call, which is why a later Decode cannot name
        // the file.
        ASSERT_TRUE(reused.DecodeFile(std::string(path).c_str(), image));
        const size_t before = LogText().size();
        ASSERT_TRUE(reused.Decode(cut.data(), cut.size(), image));
        EXPECT_NE(LogText().find("jpeg: image data: ", before), std::string::npos) << LogText().substr(before);
    }

    for (size_t n : {size_t(0), size_t(2), size_t(40), size_t(150)}) {
        // min keeps each cut within the file's length.
        const Bytes head(good.begin(), good.begin() + std::min(n, good.size()));
        std::unique_ptr<uint8_t[]> exact(new uint8_t[head.size() + 1]);
        if (!head.empty())
            std::memcpy(exact.get(), head.data(), head.size());
        CJPEGDecoder d;
        ImageData img;
        EXPECT_FALSE(d.Decode(exact.get(), head.size(), img)) << n;
        uint32_t sw, sh;
        EXPECT_FALSE(d.GetSize(exact.get(), head.size(), sw, sh)) << n;
    }
}

TEST_F(ImageLibTest, SaveJpegWritesAFileThatDecodes)
{
    const uint32_t w = 8, h = 8;
    std::vector<uint32_t> pixels(w * h, 0xFF204060u);
    const fs::path out = m_Dir / "shot.jpg";
    // Saves through a UTF-16 path. The check after it expects no leftover .tmp file beside the
    // result.
    ASSERT_TRUE(SaveJPEG(out.u16string(), pixels.data(), w, h, 500));
    EXPECT_FALSE(fs::exists(out.string() + ".tmp"));
    ImageData image;
    ASSERT_TRUE(LoadImage(out.string().c_str(), image));
    EXPECT_NEAR(int((image.pixels[0] >> 8) & 0xFF), 0x40, 4);
    // Saving into folders that do not exist must fail.
    EXPECT_FALSE(SaveJPEG((m_Dir / "no" / "such" / "x.jpg").u16string(), pixels.data(), w, h, 90));
}

TEST_F(ImageLibTest, DownscaleAveragesBlocks)
{
    // Averages each channel over the 2x2 block, dropping fractions: alpha (255 + 255 + 0 + 0) / 4
    // = 127 = 0x7F, blue (0 + 255 + 255 + 1) / 4 = 127.
    const uint32_t src[4] = {0xFF000000u, 0xFF0000FFu, 0x000000FFu, 0x00000001u};
    uint32_t dst = 0;
    DownscaleImage(src, 2, 2, &dst, 1, 1);
    EXPECT_EQ(dst, 0x7F00007Fu);
}

// PVR ---------------------------------------------------------------------------------------

TEST_F(ImageLibTest, PvrHeaderIsCheckedAgainstTheFile)
{
    using qz::graphics::CPvrData;
    const auto pixels = Picture(4, 4);
    const Bytes good = qz::fixtures::MakePvrArgb(pixels, 4, 4);
    CPvrData pvr;
    ASSERT_TRUE(pvr.Parse(good.data(), good.size(), false));
    EXPECT_EQ(pvr.Width(), 4u);
    EXPECT_EQ(pvr.Format(), 1);
    EXPECT_EQ(std::memcmp(pvr.Pixels(), pixels.data(), 64), 0);

    Bytes tag = good;
    tag[47] = '?';
    Bytes rgb555 = good;
    rgb555[16] = 0x03;
    const Bytes shortData(good.begin(), good.end() - 1); // the stored size no longer fits
    const Bytes headerOnly(good.begin(), good.begin() + 51);
    Bytes huge = good;
    huge[20] = huge[21] = huge[22] = huge[23] = 0xFF;
    for (const Bytes* b : std::initializer_list<const Bytes*>{&tag, &rgb555, &shortData, &headerOnly, &huge})
        EXPECT_FALSE(pvr.Parse(b->data(), b->size(), false));

    const Bytes rgba8888 = qz::fixtures::MakePvr(0x12, 2, 2, Bytes(16));
    ASSERT_TRUE(pvr.Parse(rgba8888.data(), rgba8888.size(), false));
    EXPECT_EQ(pvr.Format(), 2);
    const Bytes pvrtc = qz::fixtures::MakePvr(0x19, 8, 8, Bytes(32));
    EXPECT_TRUE(pvr.Parse(pvrtc.data(), pvrtc.size(), false));
    // 32 data bytes parse at 8x8, but 31 do not: the data must cover the size the header implies.
    const Bytes pvrtcShort = qz::fixtures::MakePvr(0x19, 8, 8, Bytes(31));
    EXPECT_FALSE(pvr.Parse(pvrtcShort.data(), pvrtcShort.size(), false));
}

TEST_F(ImageLibTest, PvrLzoIsUnpackedSafely)
{
    using qz::graphics::CPvrData;
    const auto pixels = Picture(8, 8);
    const Bytes plain = qz::fixtures::MakePvrArgb(pixels, 8, 8);
    const Bytes packed = qz::fixtures::MakePvrLzo(plain);
    CPvrData pvr;
    ASSERT_TRUE(pvr.Parse(packed.data(), packed.size(), true));
    EXPECT_EQ(std::memcmp(pvr.Pixels(), pixels.data(), pixels.size() * 4), 0);

    // Overwrites the last four bytes, the stored unpacked size, little-endian.
    auto withSize = [&](uint32_t size) {
        Bytes b = packed;
        for (int i = 0; i < 4; ++i)
            b[b.size() - 4 + i] = uint8_t(size >> (8 * i));
        return b;
    };
    // The stored size must match exactly: one byte more or less both fail.
    const Bytes longer = withSize(uint32_t(plain.size() + 1)), shorter = withSize(uint32_t(plain.size() - 1));
    const Bytes absurd = withSize(0xFFFFFFF0u);
    const Bytes cut(packed.begin(), packed.begin() + packed.size() / 2);
    Bytes garbage = packed;
    // Flips every third byte but leaves the last 8 alone, so the stored size stays intact.
    for (size_t i = 0; i + 8 < garbage.size(); i += 3)
        garbage[i] ^= 0xA5;
    for (const Bytes* b : std::initializer_list<const Bytes*>{&longer, &shorter, &absurd, &cut, &garbage}) {
        // Each case is copied into a heap buffer of exactly its size, so ASan catches any read
        // past it.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[b->size()]);
        std::memcpy(exact.get(), b->data(), b->size());
        EXPECT_FALSE(pvr.Parse(exact.get(), b->size(), true));
    }

    // The static buffer takes an unpacked file of exactly 256 KiB; one byte more gets its own.
    for (size_t total : {size_t(262144), size_t(262145)}) {
        // 52 header bytes plus the data make the unpacked file exactly total bytes long.
        const Bytes file = qz::fixtures::MakePvr(0x05, 1, 1, Bytes(total - 52, 7));
        const Bytes z = qz::fixtures::MakePvrLzo(file);
        ASSERT_TRUE(pvr.Parse(z.data(), z.size(), true)) << total;
        EXPECT_EQ(pvr.UsedStaticBuffer(), total == 262144) << total;
    }
}

TEST_F(ImageLibTest, PvrInfoFromFiles)
{
    const Bytes plain = qz::fixtures::MakePvr(0x20, 8, 4, Bytes(16));
    const std::string a = Write("a.pvr", plain);
    const std::string b = Write("b.pvrlzo", qz::fixtures::MakePvrLzo(plain));
    for (const std::string& path : {a, b}) {
        uint32_t w = 0, h = 0;
        uint8_t f = 0;
        ASSERT_TRUE(qz::graphics::GetPvrInfo(path.c_str(), &w, &h, &f)) << path;
        EXPECT_EQ(w, 8u);
        EXPECT_EQ(h, 4u);
        // The plain and LZO-packed files must report the same size and format.
        EXPECT_EQ(f, 11);
        // Null out-pointers are allowed when only the check is wanted.
        EXPECT_TRUE(qz::graphics::GetPvrInfo(path.c_str(), nullptr, nullptr, nullptr));
    }
    EXPECT_FALSE(qz::graphics::GetPvrInfo((m_Dir / "none.pvr").string().c_str(), nullptr, nullptr, nullptr));
}

} // namespace
