/*
 * Tests ReadFileBytes, which reads a file through a CGamePack into a CDumpBytes that borrows the
 * pack's buffer and gives it back on Reset. The fixture's folder has no game.pack, so the single
 * disk file is served as a memory mapping, and GetMappedFileSize shows whether that mapping is
 * still alive.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <optional>

#include "core/game_pack.h"
#include "core/mapped_file_table.h"
#include "misc/file_source.h"
#include "diag/log.h"
#include "misc/user_language.h"
#include "support/work_folder.h"

using qz::core::CGamePack;

namespace {

// A game folder of its own with one disk file (no game.pack, so files are memory-mapped).
class PackBytesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Folder.emplace("qz_packbytes_", "properties");
        std::ofstream(*m_Folder / "properties" / "a.bin", std::ios::binary) << "dump bytes";
        qz::diag::CLog::Instance().Open((*m_Folder / "log.qzlog").string());
        qz::misc::SetUserLanguage("en");
    }
    void TearDown() override
    {
        qz::diag::CLog::Instance().Close();
        qz::misc::SetUserLanguage("");
        m_Folder.reset();
    }

    std::optional<qz::testing::TempFolder> m_Folder;
};

} // namespace

TEST_F(PackBytesTest, AFileIsLentByThePackAndGoesBackToIt)
{
    CGamePack pack(m_Folder->Path().string());
    qz::misc::CDumpBytes bytes = qz::misc::ReadFileBytes(pack, "properties/a.bin");
    ASSERT_FALSE(bytes.Empty());
    EXPECT_TRUE(bytes.IsLent());
    // operator<< writes the 10 characters of "dump bytes" without the literal's terminating zero.
    ASSERT_EQ(bytes.Size(), 10u);
    EXPECT_EQ(std::memcmp(bytes.Data(), "dump bytes", 10), 0);
    const uint8_t* view = bytes.Data();
    EXPECT_EQ(qz::misc::GetMappedFileSize(view), 10u) << "a disk file is a mapping";
    bytes.Reset();
    // The pointer is kept only as a key for the size lookup after Reset and is not read through.
    EXPECT_EQ(qz::misc::GetMappedFileSize(view), 0u) << "given back through the pack, the mapping is gone";
}

TEST_F(PackBytesTest, MissingFilesAndEmptyPathsGiveNothing)
{
    CGamePack pack(m_Folder->Path().string());
    EXPECT_TRUE(qz::misc::ReadFileBytes(pack, "properties/none.bin").Empty());
    EXPECT_TRUE(qz::misc::ReadFileBytes(pack, "").Empty());
    // An empty path and a null path both give empty bytes.
    EXPECT_TRUE(qz::misc::ReadFileBytes(pack, nullptr).Empty());
}
