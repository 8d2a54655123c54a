// Whole-file replacement: the old file stays until the commit, a dropped or failed write leaves no
// temporary file, and the two-step form keeps a synced temporary for a later rename.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "misc/atomic_file.h"
#include "support/read_all.h"
#include "support/work_folder.h"

namespace {

namespace fs = std::filesystem;
using qz::misc::CAtomicFile;
using qz::testing::ReadAll;

class AtomicFileTest : public ::testing::Test {
protected:
    AtomicFileTest() : folder("qz_atomic_file_") { std::ofstream(Path()) << "old"; }
    std::string Path() const { return (folder / "file.txt").string(); }
    qz::testing::TempFolder folder;
};

TEST_F(AtomicFileTest, CommitReplacesAndDroppingKeepsTheOldFile)
{
    {
        CAtomicFile file;
        ASSERT_TRUE(file.Open(Path()));
        ASSERT_TRUE(file.Write("new", 3));
        EXPECT_EQ(ReadAll(Path()), "old");
    }
    EXPECT_EQ(ReadAll(Path()), "old");
    EXPECT_FALSE(fs::exists(Path() + ".tmp"));
    EXPECT_TRUE(qz::misc::WriteFileAtomically(Path(), "new", 3));
    EXPECT_EQ(ReadAll(Path()), "new");
    EXPECT_FALSE(fs::exists(Path() + ".tmp"));
}

TEST_F(AtomicFileTest, SyncNowRenameLater)
{
    CAtomicFile file;
    ASSERT_TRUE(file.Open(Path()));
    ASSERT_TRUE(file.Write("next", 4));
    ASSERT_TRUE(file.Sync());
    EXPECT_TRUE(file.IsSynced());
    EXPECT_EQ(ReadAll(file.TempPath()), "next");
    EXPECT_EQ(ReadAll(Path()), "old");
    EXPECT_FALSE(file.Write("more", 4));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadAll(Path()), "next");
    EXPECT_FALSE(fs::exists(Path() + ".tmp"));

    // A synced temporary that is never committed goes with the object.
    {
        CAtomicFile dropped;
        ASSERT_TRUE(dropped.Open(Path()) && dropped.Write("x", 1) && dropped.Sync());
    }
    EXPECT_EQ(ReadAll(Path()), "next");
    EXPECT_FALSE(fs::exists(Path() + ".tmp"));
}

TEST_F(AtomicFileTest, AFileThatCannotBeWrittenFailsEveryStep)
{
    fs::create_directory(Path() + ".tmp");
    CAtomicFile file;
    EXPECT_FALSE(file.Open(Path()));
    EXPECT_FALSE(file.Write("x", 1));
    EXPECT_FALSE(file.Sync());
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(ReadAll(Path()), "old");
}

} // namespace
