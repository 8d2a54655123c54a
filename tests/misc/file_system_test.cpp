/*
 * Checks the path helpers and file wrappers over a fresh folder per test. That folder's "work"
 * subfolder becomes the current folder, and the log is opened beside it. Pure string helpers are
 * checked against tables of cases. Helpers that touch the disk are checked against
 * std::filesystem, including case-insensitive lookup of Windows-style paths. LogLines reads the
 * log back without its creation line, so each test can require that successes log nothing and that
 * each refused call logs one line.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "diag/log.h"
#include "misc/file_system.h"
#include "misc/string_conversion.h"
#include "support/work_folder.h"

namespace fs = std::filesystem;
using namespace qz::misc;

namespace {

// A fresh folder per test, made the working folder, and the log captured beside it.
class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Folder.emplace("qz_fs_", "work");
        m_Root = m_Folder->Path();
        // Relative paths in the tests resolve from here, so "..\\SUB" later reaches a folder
        // directly under the root.
        fs::current_path(m_Root / "work");
        m_Log = (m_Root / "log.qzlog").string();
        qz::diag::CLog::Instance().Open(m_Log);
    }
    void TearDown() override
    {
        // Close the log before the folder holding it is removed.
        qz::diag::CLog::Instance().Close();
        m_Folder.reset();
    }
    std::vector<std::string> LogLines()
    {
        qz::diag::CLog::Instance().Flush();
        std::ifstream f(m_Log);
        std::vector<std::string> lines;
        for (std::string line; std::getline(f, line);)
            if (line.find("log created") == std::string::npos) lines.push_back(line);
        return lines;
    }
    static void Touch(const fs::path& p, const std::string& text = "x")
    {
        // Parent folders are made first, since ofstream does not create them.
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    std::u16string W(const fs::path& p) { return Utf8ToWide(p.string()); }

    std::optional<qz::testing::WorkFolder> m_Folder;
    fs::path m_Root;
    std::string m_Log;
};

TEST_F(FileSystemTest, RemoveFileSpecFollowsItsRules)
{
    struct Case {
        std::u16string in;
        bool result;
        std::u16string out;
    } cases[] = {
        {u"a/b/c.txt", true, u"a/b"},
        {u"a\\b\\c.txt", true, u"a\\b"},
        {u"c.txt", true, u""},
        {u"a/b/", false, u"a/b/"},
        {u"a", false, u"a"},
        {u"", false, u""},
        {u"/x", true, u""},
    };
    for (const Case& c : cases) {
        std::u16string path = c.in;
        EXPECT_EQ(RemoveFileSpec(path), c.result) << WideToUtf8(c.in);
        EXPECT_EQ(path, c.out) << WideToUtf8(c.in);
    }
}

TEST_F(FileSystemTest, PathsJoinAndFold)
{
    struct Case {
        std::u16string path, more, out;
    } cases[] = {
        {u"a", u"b", u"a/b"},
        {u"a/", u"/b", u"a/b"},
        {u"a\\b", u"..\\c.txt", u"a/c.txt"},
        {u"/data", u"./x/./y", u"/data/x/y"},
        {u"/", u"../../etc", u"/etc"},
        {u"..", u"data", u"../data"},
        {u"", u"b", u"b"},
        {u"a", u"", u"a"},
    };
    // In the table the result uses '/', folds "." and "..", and stops ".." at the root, so "/" +
    // "../../etc" gives "/etc". A leading ".." on a relative path is kept, and when one side is
    // empty the other comes back.
    for (const Case& c : cases) EXPECT_EQ(AppendPath(c.path, c.more), c.out) << WideToUtf8(c.path + u" + " + c.more);

    // Far longer than the old 512-character buffer: grows instead of overflowing.
    std::u16string longName(2000, u'n');
    // 2000 characters plus "base/" shows the result grows to whatever length the parts need.
    EXPECT_EQ(AppendPath(u"base", longName), u"base/" + longName);

    std::u16string out;
    EXPECT_TRUE(PathCombine(out, u"a/b", u"c"));
    EXPECT_EQ(out, u"a/b/c");
    EXPECT_TRUE(PathCombine(out, u"a/b", u"/abs/c"));
    // A second part that is absolute replaces the first.
    EXPECT_EQ(out, u"/abs/c");

    EXPECT_TRUE(PathIsRelative(u"a/b"));
    EXPECT_FALSE(PathIsRelative(u"/a"));
    EXPECT_FALSE(PathIsRelative(u"\\a"));
    // A leading backslash or a drive letter also counts as absolute.
    EXPECT_FALSE(PathIsRelative(u"C:\\a"));

    const char16_t* p = u"dir.x/name.tar.gz";
    EXPECT_EQ(std::u16string(FindExtension(p)), u".gz");
    EXPECT_EQ(std::u16string(FindFileName(p)), u"name.tar.gz");
    // The point in "dir.x" belongs to a folder, so a name without its own point has an empty
    // extension.
    EXPECT_EQ(std::u16string(FindExtension(u"dir.x/name")), u"");
    // With a trailing separator, the last folder name, separator included, is taken as the file
    // name.
    EXPECT_EQ(std::u16string(FindFileName(u"a\\dir\\")), u"dir\\");
}

TEST_F(FileSystemTest, BadInputGivesFalseAndOneLogLine)
{
    const std::u16string empty;
    const std::u16string broken = u"a\xD800"; // unpaired surrogate
    std::vector<std::u16string> list;
    std::u16string out;
    using Check = std::function<bool()>;
    // Each check returns true only if the call accepted its empty, null or malformed input, or the
    // mode "q", so every entry expects false.
    std::vector<std::pair<const char*, Check>> checks = {
        {"PathFileExists", [&] { return PathFileExists(empty); }},
        {"CheckExistPath", [&] { return CheckExistPath(broken); }},
        {"PathCombine", [&] { return PathCombine(out, empty, empty); }},
        {"PathIsRelative", [&] { return PathIsRelative(empty); }},
        {"PathAppend", [&] {
             std::u16string p;
             return PathAppend(p, empty);
         }},
        {"AppendPath", [&] { return !AppendPath(empty, empty).empty(); }},
        {"SetCurrentDir", [&] { return SetCurrentDir(empty); }},
        {"CreateDirectories", [&] { return CreateDirectories(broken); }},
        {"FindFiles", [&] {
             FindFiles(list, empty);
             return !list.empty();
         }},
        {"EnumFolderFiles", [&] {
             // EnumFolderFiles returns nothing, so only its log line is checked.
             EnumFolderFiles("", [](void*, const char*) {}, nullptr);
             return false;
         }},
        {"SetNamedFullAccess", [&] { return SetNamedFullAccess(empty, true); }},
        {"OpenFileW", [&] { return OpenFileW(empty, "rb") != nullptr; }},
        {"OpenFileW mode", [&] { return OpenFileW(u"x", "q") != nullptr; }},
        {"OpenFileA", [&] { return OpenFileA(nullptr, "rb") != nullptr; }},
        {"AccessW", [&] { return AccessW(empty, 0) == 0; }},
        {"AccessA", [&] { return AccessA("", 0) == 0; }},
        {"DeleteFile", [&] { return DeleteFile(empty); }},
        {"GetCurrentDir buffer", [&] { return GetCurrentDir(nullptr, 0); }},
        {"RemoveFileSpec", [&] { return RemoveFileSpec(static_cast<char16_t*>(nullptr)); }},
        {"FindExtension", [&] { return FindExtension(nullptr) != nullptr; }},
        {"FindFileName", [&] { return FindFileName(nullptr) != nullptr; }},
    };
    for (auto& [name, check] : checks) {
        // The count is taken around each call, so every call must add exactly one line.
        size_t before = LogLines().size();
        EXPECT_FALSE(check()) << name;
        EXPECT_EQ(LogLines().size(), before + 1) << name;
    }
}

TEST_F(FileSystemTest, FoldersAreCreatedOnceAndFound)
{
    const std::u16string deep = W(m_Root / "a" / "b" / "c");
    EXPECT_FALSE(PathFileExists(deep));
    EXPECT_TRUE(CreateDirectories(deep));
    EXPECT_TRUE(PathFileExists(deep));
    EXPECT_TRUE(CheckExistPath(deep));
    // Creating an existing folder again returns false but logs nothing, as the next check shows.
    EXPECT_FALSE(CreateDirectories(deep)); // already there
    EXPECT_TRUE(LogLines().empty());

    Touch(m_Root / "file");
    // A file in the way makes the create fail and log one line.
    EXPECT_FALSE(CreateDirectories(W(m_Root / "file" / "sub")));
    EXPECT_EQ(LogLines().size(), 1u);

    // The data folder is only ever opened to the user; the call succeeds and changes nothing.
    auto before = fs::status(m_Root / "a").permissions();
    EXPECT_TRUE(SetNamedFullAccess(W(m_Root / "a"), true));
    EXPECT_EQ(fs::status(m_Root / "a").permissions(), before);
}

TEST_F(FileSystemTest, CurrentFolderRoundTrip)
{
    std::u16string here;
    ASSERT_TRUE(GetCurrentDir(here));
    EXPECT_EQ(WideToUtf8(here), fs::current_path().string());
    char16_t small[4];
    // The path does not fit in 4 units, so the call fails and leaves an empty string.
    EXPECT_FALSE(GetCurrentDir(small, 4));
    EXPECT_EQ(small[0], 0);

    fs::create_directories(m_Root / "Sub");
    // From root/work, "..\\SUB" uses a backslash and the wrong case yet still lands on the
    // existing "Sub".
    EXPECT_TRUE(SetCurrentDir(u"..\\SUB"));
    EXPECT_EQ(fs::current_path(), m_Root / "Sub");
}

TEST_F(FileSystemTest, WindowsPathsFindFilesWhateverTheirCase)
{
    Touch(m_Root / "work" / "Data" / "Props" / "Game.xml", "abc");
    EXPECT_TRUE(PathFileExists(u"data\\props\\game.XML"));
    EXPECT_FALSE(PathFileExists(u"data\\props\\other.xml"));
    // AccessW returns 0 on success as access() does; mode 4 asks for read permission.
    EXPECT_EQ(AccessW(u"DATA/PROPS/GAME.XML", 4), 0);
    std::FILE* f = OpenFileW(u"data\\Props\\game.xml", "rt");
    ASSERT_NE(f, nullptr);
    char buf[4] = {};
    EXPECT_EQ(std::fread(buf, 1, 3, f), 3u);
    std::fclose(f);
    EXPECT_STREQ(buf, "abc");

    // Writing a new file lands in the existing folder of another case.
    f = OpenFileW(u"DATA\\props\\new.txt", "wt");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(fs::exists(m_Root / "work" / "Data" / "Props" / "new.txt"));
    // Deletion also finds the file whatever the case of the path.
    EXPECT_TRUE(DeleteFile(u"data/props/NEW.txt"));
    EXPECT_FALSE(fs::exists(m_Root / "work" / "Data" / "Props" / "new.txt"));
    // Not one of these case-insensitive lookups logs anything.
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(FileSystemTest, FindFilesMatchesMasks)
{
    Touch(m_Root / "clips" / "a.xml");
    Touch(m_Root / "clips" / "B.XML");
    Touch(m_Root / "clips" / "c.txt");
    Touch(m_Root / "clips" / "noext");
    fs::create_directories(m_Root / "clips" / "sub.xml");

    std::vector<std::u16string> list;
    // The folder is named "Clips" while the disk has "clips"; the results carry the case found on
    // disk.
    FindFilesByMask(list, W(m_Root / "Clips") + u"\\*.xml");
    ASSERT_EQ(list.size(), 3u);
    // Results are sorted by byte value, so "B.XML" precedes "a.xml". The mask matches "B.XML"
    // although its extension differs in case, and "sub.xml" although it is a folder.
    EXPECT_EQ(list[0], W(m_Root / "clips" / "B.XML"));
    EXPECT_EQ(list[1], W(m_Root / "clips" / "a.xml"));
    EXPECT_EQ(list[2], W(m_Root / "clips" / "sub.xml"));

    list.clear();
    FindFiles(list, W(m_Root / "clips" / "*.*"));
    EXPECT_EQ(list.size(), 5u); // "*.*" takes names without a point too, never "." or ".."
    list.clear();
    FindFiles(list, W(m_Root / "clips" / "?.txt"));
    EXPECT_EQ(list, std::vector<std::u16string>{W(m_Root / "clips" / "c.txt")});
    list.clear();
    FindFiles(list, W(m_Root / "missing" / "*.xml"));
    // A missing folder gives an empty list.
    EXPECT_TRUE(list.empty());
}

TEST_F(FileSystemTest, EnumFolderFilesListsFilesOnly)
{
    Touch(m_Root / "saves" / "one.sav");
    Touch(m_Root / "saves" / "two.sav");
    fs::create_directories(m_Root / "saves" / "folder");
    std::vector<std::string> seen;
    auto collect = [](void* user, const char* path) { static_cast<std::vector<std::string>*>(user)->push_back(path); };
    const std::string folder = (m_Root / "saves").string();
    EnumFolderFiles(folder.c_str(), collect, &seen);
    // Entries come in name order as folder + "/" + name, and the "folder" subfolder is left out.
    EXPECT_EQ(seen, (std::vector<std::string>{folder + "/one.sav", folder + "/two.sav"}));
    seen.clear();
    EnumFolderFiles((folder + "\\").c_str(), collect, &seen);
    EXPECT_EQ(seen.size(), 2u);
    // When the folder text already ends in a separator, no "/" is added.
    EXPECT_EQ(seen[0], folder + "\\one.sav");
}

TEST_F(FileSystemTest, AppDataFolderFollowsXdg)
{
    const char* old = std::getenv("XDG_DATA_HOME");
    std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", "/xdg/data", 1);
    // XDG_DATA_HOME is returned as it is, without checking that it exists.
    EXPECT_EQ(GetAppDataFolder(), u"/xdg/data");
    unsetenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (home && *home) {
        // Without XDG_DATA_HOME the folder falls back to $HOME/.local/share. The check is skipped
        // when HOME is unset or empty.
        EXPECT_EQ(WideToUtf8(GetAppDataFolder()), std::string(home) + "/.local/share");
    }
    // Restore the earlier value; if there was none, XDG_DATA_HOME stays unset from the call above.
    if (old) setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

} // namespace
