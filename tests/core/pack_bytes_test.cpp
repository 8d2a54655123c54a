#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/game_pack.h"
#include "core/mapped_file_table.h"
#include "core/pack_bytes.h"
#include "diag/log.h"
#include "misc/user_language.h"

namespace fs = std::filesystem;
using qz::core::CGamePack;
using qz::core::ReadPackBytes;

namespace {

// A game folder of its own with one disk file (no game.pack, so files are memory-mapped).
class PackBytesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Folder = fs::temp_directory_path() / ("qz_packbytes_" + std::to_string(::getpid()));
        fs::remove_all(m_Folder);
        fs::create_directories(m_Folder / "properties");
        std::ofstream(m_Folder / "properties" / "a.bin", std::ios::binary) << "dump bytes";
        qz::diag::CLog::Instance().Open((m_Folder / "log.qzlog").string());
        qz::misc::SetUserLanguage("en");
    }
    void TearDown() override
    {
        qz::diag::CLog::Instance().Close();
        qz::misc::SetUserLanguage("");
        fs::remove_all(m_Folder);
    }

    fs::path m_Folder;
};

} // namespace

TEST_F(PackBytesTest, AFileIsLentByThePackAndGoesBackToIt)
{
    CGamePack pack(m_Folder.string());
    qz::misc::CDumpBytes bytes = ReadPackBytes(pack, "properties/a.bin");
    ASSERT_FALSE(bytes.Empty());
    EXPECT_TRUE(bytes.IsLent());
    ASSERT_EQ(bytes.Size(), 10u);
    EXPECT_EQ(std::memcmp(bytes.Data(), "dump bytes", 10), 0);
    const uint8_t* view = bytes.Data();
    EXPECT_EQ(qz::misc::GetMappedFileSize(view), 10u) << "a disk file is a mapping";
    bytes.Reset();
    EXPECT_EQ(qz::misc::GetMappedFileSize(view), 0u) << "given back through the pack, the mapping is gone";
}

TEST_F(PackBytesTest, MissingFilesAndEmptyPathsGiveNothing)
{
    CGamePack pack(m_Folder.string());
    EXPECT_TRUE(ReadPackBytes(pack, "properties/none.bin").Empty());
    EXPECT_TRUE(ReadPackBytes(pack, "").Empty());
    EXPECT_TRUE(ReadPackBytes(pack, nullptr).Empty());
}
