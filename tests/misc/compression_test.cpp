/*
 * Exercises the CRC and gzip file helpers inside a fresh temporary folder per test, with the
 * process log opened in that same folder so each test can count what its calls wrote. P, Put and
 * Get name, write and read files under the folder. After the calls, ErrorLines inspects the log
 * and Files inspects the folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <zlib.h>

#include "diag/log.h"
#include "misc/compression.h"
#include "misc/string_conversion.h"
#include "support/read_file.h"
#include "support/work_folder.h"

namespace fs = std::filesystem;
using namespace qz::misc;

namespace {

class CompressionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Folder.emplace("qz_gz_");
        m_Root = m_Folder->Path();
        m_Log = (m_Root / "log.qzlog").string();
        qz::diag::CLog::Instance().Open(m_Log);
    }
    void TearDown() override
    {
        // Close the log before the folder goes, since the log file lives inside it.
        qz::diag::CLog::Instance().Close();
        m_Folder.reset();
    }
    std::u16string P(const char* name) { return Utf8ToWide((m_Root / name).string()); }
    void Put(const char* name, const std::string& bytes) { std::ofstream(m_Root / name, std::ios::binary) << bytes; }
    std::string Get(const char* name)
    {
        return qz::testing::ReadAll(m_Root / name);
    }
    int ErrorLines()
    {
        // Flush first, so lines the log still buffers reach the file before it is read.
        qz::diag::CLog::Instance().Flush();
        std::ifstream f(m_Log);
        int n = 0;
        // A line counts when it holds the level tag "][3]: ".
        for (std::string line; std::getline(f, line);) n += line.find("][3]: ") != std::string::npos;
        return n;
    }
    // Nothing but the named files remains: no temporary or partial output.
    std::vector<std::string> Files()
    {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(m_Root))
            if (e.path().filename() != "log.qzlog") names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::optional<qz::testing::TempFolder> m_Folder;
    fs::path m_Root;
    std::string m_Log;
};

TEST_F(CompressionTest, ChecksumsOfBuffersAndFiles)
{
    EXPECT_EQ(CalcBufferCRC("abc", 3), 0xCA6598D0u);
    // An empty buffer gives back the start value 0 unchanged.
    EXPECT_EQ(CalcBufferCRC("", 0), 0u);
    // zlib's CRC-32 inverts on the way in and out; ours starts at 0 and does not.
    const std::string text = "The quick brown fox jumps over the lazy dog";
    const auto* bytes = reinterpret_cast<const Bytef*>(text.data());
    // Passing 0xFFFFFFFF to zlib's crc32 makes its register start at zero, and the outer ~ undoes
    // its final inversion, so both sides follow the same convention.
    EXPECT_EQ(CalcBufferCRC(text.data(), text.size()), ~static_cast<uint32_t>(crc32(0xFFFFFFFFul, bytes, text.size())));

    Put("abc", "abc");
    Put("empty", "");
    EXPECT_EQ(CalcFileCRC(P("abc")), 0xCA6598D0u);
    // An empty file yields 0xFFFFFFFF, the same as a missing file or an empty path, so that value
    // cannot tell them apart.
    EXPECT_EQ(CalcFileCRC(P("empty")), 0xFFFFFFFFu);
    EXPECT_EQ(CalcFileCRC(P("missing")), 0xFFFFFFFFu);
    EXPECT_EQ(CalcFileCRC(u""), 0xFFFFFFFFu);
}

TEST_F(CompressionTest, GzipRoundTrip)
{
    std::string data;
    // Bytes step through values below 251, so the input is not one repeated byte and the round
    // trip checks real content.
    for (int i = 0; i < 100000; ++i) data += static_cast<char>((i * 7919) % 251);
    Put("src", data);
    ASSERT_TRUE(Compress(P("src"), P("src.gz")));
    const std::string packed = Get("src.gz");
    // 18 bytes is the smallest gzip file: a 10-byte header plus an 8-byte trailer. The next two
    // checks read the gzip magic bytes.
    ASSERT_GE(packed.size(), 18u);
    EXPECT_EQ(static_cast<unsigned char>(packed[0]), 0x1F);
    EXPECT_EQ(static_cast<unsigned char>(packed[1]), 0x8B);
    ASSERT_TRUE(Uncompress(P("src.gz"), P("back")));
    EXPECT_EQ(Get("back"), data);

    Put("empty", "");
    ASSERT_TRUE(Compress(P("empty"), P("empty.gz")));
    ASSERT_TRUE(Uncompress(P("empty.gz"), P("empty.out")));
    EXPECT_EQ(Get("empty.out"), "");

    // zlib reads data that is not gzip as it is.
    Put("plain", "not compressed at all");
    ASSERT_TRUE(Uncompress(P("plain"), P("plain.out")));
    EXPECT_EQ(Get("plain.out"), "not compressed at all");
    EXPECT_EQ(ErrorLines(), 0);
}

TEST_F(CompressionTest, FailuresLeaveNoPartialOutput)
{
    std::string data(200000, 'x');
    for (size_t i = 0; i < data.size(); i += 3) data[i] = static_cast<char>(i);
    Put("src", data);
    ASSERT_TRUE(Compress(P("src"), P("src.gz")));
    std::string packed = Get("src.gz");
    Put("cut.gz", packed.substr(0, packed.size() / 2));
    std::string corrupt = packed;
    // Flipping two bytes in the middle damages the compressed stream while the file keeps its full
    // length.
    corrupt[packed.size() / 2] ^= 0x55;
    corrupt[packed.size() / 2 + 1] ^= 0x55;
    Put("corrupt.gz", corrupt);
    Put("keep", "old contents");

    EXPECT_FALSE(Uncompress(P("cut.gz"), P("out1")));
    // Writing into the existing "keep" shows that a failed uncompress does not replace the target.
    EXPECT_FALSE(Uncompress(P("corrupt.gz"), P("keep")));
    EXPECT_EQ(Get("keep"), "old contents"); // the old file survives a failed write
    EXPECT_FALSE(Uncompress(P("missing.gz"), P("out2")));
    EXPECT_FALSE(Compress(P("missing"), P("out3")));
    EXPECT_FALSE(Compress(P("src"), Utf8ToWide((m_Root / "no" / "folder" / "x.gz").string())));
    EXPECT_FALSE(Compress(u"", P("out4")));
    // Each of the six failing calls above logs exactly one line.
    EXPECT_EQ(ErrorLines(), 6);
    // out1 to out4 are absent, so not one of the failed calls left its target behind.
    EXPECT_EQ(Files(), (std::vector<std::string>{"corrupt.gz", "cut.gz", "keep", "src", "src.gz"}));
}

} // namespace
