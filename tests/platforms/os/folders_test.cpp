/*
 * Tests the OS path and file helpers against a fresh temporary folder for each test. It covers
 * case-insensitive path resolution, folder creation and listing, path kinds, data and temp folders
 * taken from the environment, memory-mapped reads, and replacing a file by rename. The fixture
 * creates the folder in SetUp, and every test works only beneath m_Root, so no two tests share
 * files. The environment test changes process-wide variables and puts each one back before it
 * returns.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platforms/os/folders.h"
#include "platforms/os/mapped_file.h"
#include "support/work_folder.h"

namespace fs = std::filesystem;
using namespace qz::os;

namespace {

class OsFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Folder.emplace("qz_os_");
        m_Root = m_Folder->Path();
    }
    void TearDown() override { m_Folder.reset(); }
    // Held in an optional so TearDown can end the folder's lifetime at a point it chooses, rather
    // than when the fixture object is destroyed.
    std::optional<qz::testing::TempFolder> m_Folder;
    fs::path m_Root;
};

TEST_F(OsFolders, ResolvePathFindsEntriesCaseInsensitively)
{
    // Only Data/Props/Game.xml exists on disk, and every case is resolved against that spelling.
    fs::create_directories(m_Root / "Data" / "Props");
    std::ofstream(m_Root / "Data" / "Props" / "Game.xml") << "x";
    const std::string root = m_Root.string();
    // Each input must come back with its found components spelled as on disk and with forward
    // slashes. For example, "\\data\\props\\game.XML" becomes "/Data/Props/Game.xml". A doubled
    // slash collapses, a trailing slash stays, and ".." stays as written while the lookup carries
    // on past it.
    struct Case {
        std::string in, out;
    } cases[] = {
        {root + "/Data/Props/Game.xml", root + "/Data/Props/Game.xml"},
        {root + "\\data\\props\\game.XML", root + "/Data/Props/Game.xml"},
        {root + "/DATA//props/", root + "/Data/Props/"},
        // Missing components keep their spelling, after the part that was found.
        {root + "/data/PROPS/new/File.txt", root + "/Data/Props/new/File.txt"},
        {root + "/data/../DATA/props", root + "/Data/../Data/Props"},
    };
    for (const Case& c : cases) EXPECT_EQ(ResolvePath(c.in), c.out) << c.in;
    EXPECT_EQ(ResolvePath(""), "");
    // A string holding an embedded NUL resolves to empty, like the empty string, instead of being
    // cut at the NUL.
    EXPECT_EQ(ResolvePath(std::string("a\0b", 3)), "");
}

TEST_F(OsFolders, FolderTreeAndListing)
{
    std::string error;
    const std::string deep = (m_Root / "a" / "b").string();
    // A second call on the same path reports Existed rather than Created, so a caller can tell
    // whether it made the folder.
    EXPECT_EQ(CreateFolderTree(deep, error), CreateResult::Created);
    EXPECT_EQ(CreateFolderTree(deep, error), CreateResult::Existed);
    std::ofstream(m_Root / "a" / "f") << "x";
    // A path running through the regular file "f" can't be created, and the call fills error with
    // a reason.
    EXPECT_EQ(CreateFolderTree((m_Root / "a" / "f" / "g").string(), error), CreateResult::Failed);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(CreateFolderTree("", error), CreateResult::Failed);

    std::vector<FolderEntry> entries;
    // The listing of "a" must hold exactly the folder "b" and then the file "f", each with
    // isFolder set to match.
    ASSERT_TRUE(ListFolder((m_Root / "a").string(), entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "b");
    EXPECT_TRUE(entries[0].isFolder);
    EXPECT_EQ(entries[1].name, "f");
    EXPECT_FALSE(entries[1].isFolder);
    EXPECT_FALSE(ListFolder((m_Root / "none").string(), entries));

    EXPECT_EQ(GetPathKind(deep), PathKind::Folder);
    EXPECT_EQ(GetPathKind((m_Root / "a" / "f").string()), PathKind::File);
    // An empty path counts as Missing.
    EXPECT_EQ(GetPathKind(""), PathKind::Missing);
}

TEST_F(OsFolders, DataAndTempFoldersFollowTheEnvironment)
{
    // Keeps each variable's earlier value and whether it was set at all, so the end of the test
    // can restore it or unset it exactly.
    struct Saved {
        const char* name;
        std::string value;
        bool set;
    } saved[] = {{"XDG_DATA_HOME", "", false}, {"TMPDIR", "", false}, {"HOME", "", false}};
    for (auto& s : saved)
        if (const char* v = std::getenv(s.name)) s.value = v, s.set = true;

    // Absolute values of XDG_DATA_HOME and TMPDIR are returned as they are.
    setenv("XDG_DATA_HOME", "/x/share", 1);
    setenv("TMPDIR", "/x/tmp", 1);
    EXPECT_EQ(DataFolder(), "/x/share");
    EXPECT_EQ(TempFolder(), "/x/tmp");
    unsetenv("XDG_DATA_HOME");
    unsetenv("TMPDIR");
    // With both unset, the data folder falls back to HOME plus "/.local/share" and the temp folder
    // to "/tmp".
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(DataFolder(), "/home/someone/.local/share");
    EXPECT_EQ(TempFolder(), "/tmp");
    // A relative XDG_DATA_HOME is ignored, and the HOME fallback still applies.
    setenv("XDG_DATA_HOME", "relative/not/allowed", 1);
    EXPECT_EQ(DataFolder(), "/home/someone/.local/share");

    // Only EXPECT checks come before this loop, so the restore runs even when one of them fails.
    for (auto& s : saved) {
        if (s.set)
            setenv(s.name, s.value.c_str(), 1);
        else
            unsetenv(s.name);
    }
}

TEST_F(OsFolders, MappedFiles)
{
    std::ofstream(m_Root / "abc") << "abc";
    std::ofstream(m_Root / "empty");
    MappedFile view;
    std::string error;
    ASSERT_TRUE(MapFile((m_Root / "abc").string(), view, &error));
    EXPECT_EQ(view.size, 3u);
    EXPECT_EQ(std::string(static_cast<const char*>(view.data), view.size), "abc");
    UnmapFile(view);
    // UnmapFile clears data, and a second call on the cleared view is expected to do nothing.
    EXPECT_EQ(view.data, nullptr);
    UnmapFile(view); // harmless

    // A zero-length file can't be mapped and sets error to "empty file". A missing path and a
    // folder also fail, and view.data stays null after these failures.
    EXPECT_FALSE(MapFile((m_Root / "empty").string(), view, &error));
    EXPECT_EQ(error, "empty file");
    EXPECT_FALSE(MapFile((m_Root / "missing").string(), view, &error));
    EXPECT_FALSE(MapFile(m_Root.string(), view, &error));
    EXPECT_EQ(view.data, nullptr);
}

TEST_F(OsFolders, ReplaceFileIsDurableRename)
{
    const std::string tmp = (m_Root / "f.tmp").string(), dst = (m_Root / "f").string();
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("new", f);
    // The new contents are synced to disk before the stream is closed and renamed over the old
    // file.
    EXPECT_TRUE(SyncFile(f));
    std::fclose(f);
    std::ofstream(dst) << "old";
    // ReplaceFile moves tmp onto dst, so tmp no longer exists and dst reads "new".
    EXPECT_TRUE(ReplaceFile(tmp, dst));
    EXPECT_FALSE(fs::exists(tmp));
    std::ifstream in(dst);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "new");
    // With tmp gone, a second replace fails, and SyncFile rejects a null stream.
    EXPECT_FALSE(ReplaceFile(tmp, dst));
    EXPECT_FALSE(SyncFile(nullptr));
}

} // namespace
