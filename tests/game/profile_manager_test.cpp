// The profile list in saves.xml and its checksum file: the exact bytes written, what a load
// accepts, what a failed check sets aside (and what it leaves alone), and the lookups by name and
// index that select a profile's options.
#include <gtest/gtest.h>

#include <set>

#include "game/profile_fixture.h"
#include "game/save_failure.h"
#include "misc/compression.h"
#include "platforms/os/message_box.h"
#include "support/log_capture.h"

namespace {

using namespace profiles;
using game::CProfile;

// Every entry under a folder (links not followed), as relative paths.
std::set<std::string> Entries(const fs::path& root)
{
    // Directory links are not followed by default, and directories are listed as well as files, as
    // paths such as "x.sav/saves/a.sav".
    std::set<std::string> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
        out.insert(fs::relative(it->path(), root).string());
    return out;
}

// The CRC is cast to int32_t and printed as signed decimal, so a value with its top bit set prints
// negative, as "abc" does.
TEST(SavesChecksum, IsTheUninvertedCrcAsSignedDecimal)
{
    EXPECT_EQ(ChecksumText("abc"), "-899311408");
    EXPECT_EQ(ChecksumText("123456789"), "771566984");
}

TEST(SavesChecksum, TextParsesAsOneDecimalNumberThatFits32Bits)
{
    struct Case {
        const char* text;
        std::optional<int32_t> value;
    };
    // Leading spaces, a trailing newline, a "+" sign and trailing junk ("12abc" gives 12) are
    // accepted. Values up to 4294967295 wrap into 32 bits: 3395655888 - 4294967296 = -899311408.
    // Anything beyond that range is rejected, as are empty input and a lone "-".
    const Case cases[] = {{"-899311408", -899311408}, {" -899311408\n", -899311408}, {"", std::nullopt},
                          {"abc", std::nullopt},       {"+5", 5},                     {"99999999999", std::nullopt},
                          {"3395655888", -899311408},  {"4294967295", -1},            {"-2147483649", std::nullopt},
                          {"-", std::nullopt},         {"12abc", 12}};
    for (const Case& c : cases)
        EXPECT_EQ(game::ParseChecksumText(c.text, std::char_traits<char>::length(c.text)), c.value) << c.text;
}

class ProfileManagerTest : public ProfilesTest {};

TEST_F(ProfileManagerTest, FirstStartFindsNothingAndTouchesNothing)
{
    // A save file without saves.xml counts as a first start: nothing loads, nothing is flagged,
    // and a.sav stays where it is with no corrupt folder made.
    WriteFile(saves / "a.sav", "a");
    manager->Load();
    EXPECT_EQ(manager->EnumProfiles(), 0u);
    EXPECT_EQ(manager->GetCurrentProfile(), nullptr);
    EXPECT_FALSE(manager->GetCorruptFlag());
    EXPECT_EQ(Entries(saves), std::set<std::string>{"a.sav"});
}

TEST_F(ProfileManagerTest, SavesTheGoldenListAndItsChecksum)
{
    // Sets every field the list stores, so the golden bytes cover each one.
    CProfile* anna = manager->CreateProfile(u"Anna", false);
    anna->SetGameGUID(u"game-1");
    anna->SetPointsCount(10);
    anna->SetHintsCount(3);
    anna->SetThermometerPoints(4);
    anna->SetAlphaThermometerPoints(5);
    anna->SetHintsUseCount(6);
    anna->SetHintsUseFlag(1);
    anna->SetStep(u"level_2");
    anna->SetStepType(CProfile::GameStepTypeLevel);
    anna->SetLevelState(CProfile::LevelStateTypeInGame);
    anna->SetSaveGameType(CProfile::SaveGameTypeBonus);
    // Step, type and state are set once before and once after switching to the bonus save type;
    // the golden list fixes which values are written.
    anna->SetStep(u"bonus_1");
    anna->SetStepType(CProfile::GameStepTypeComics);
    anna->SetLevelState(CProfile::LevelStateTypeFinished);
    // The save file must exist before UpdateSaveFileCRC, which takes its CRC from these bytes. The
    // bonus slot uses "<guid>_bonus.sav" and the base slot "<guid>.sav".
    WriteFile(saves / (qz::misc::WideToUtf8(anna->GetGUID()) + "_bonus.sav"), "123456789");
    anna->UpdateSaveFileCRC();
    anna->SetSaveGameType(CProfile::SaveGameTypeBase);
    WriteFile(saves / (qz::misc::WideToUtf8(anna->GetGUID()) + ".sav"), "abc");
    anna->UpdateSaveFileCRC();
    anna->SetVariableValue("score", 1200);
    // The name holds XML-special characters and the value is negative, to test escaping in the
    // written list.
    anna->SetVariableValue("a<b\"", -7);
    anna->SetLevelStepAvailable("level_2");
    anna->SetComicsStepAvailable("intro");
    anna->SetLevelStepAvailable("level_1");
    game::CProfileAchievementsStats& stats = anna->GetAchievementsStats();
    stats.RightClicksInSuccess = 1;
    stats.HogObjectsFoundInSuccess = 2;
    stats.GameTime = 300;
    stats.HogTime = 40;
    stats.AddEasyLevel("level_1");
    stats.AddHardLevel("level_2");
    // The same hard level is added twice on purpose; the golden list shows how the duplicate is
    // kept.
    stats.AddHardLevel("level_2");
    // This second profile is made current, so a reload must make profile 1 current.
    manager->CreateProfile(u"Bob & \"Co\" <3", true);

    ASSERT_TRUE(manager->Save());
    const std::string expected = GoldenList(qz::misc::WideToUtf8(anna->GetGUID()),
                                            qz::misc::WideToUtf8(manager->GetProfile(1)->GetGUID()));
    EXPECT_EQ(List(), expected);
    EXPECT_EQ(Checksum(), ChecksumText(expected));
    // A successful save leaves neither temporary file behind.
    EXPECT_FALSE(fs::exists(saves / "saves.xml.tmp"));
    EXPECT_FALSE(fs::exists(saves / "saves.xml.crc.tmp"));

    auto loaded = Loaded();
    EXPECT_FALSE(loaded->GetCorruptFlag());
    ASSERT_EQ(loaded->EnumProfiles(), 2u);
    EXPECT_TRUE(*loaded->GetProfile(0u) == *anna);
    EXPECT_TRUE(*loaded->GetProfile(1u) == *manager->GetProfile(1u));
    EXPECT_EQ(loaded->GetCurrentProfile(), loaded->GetProfile(1u));
    EXPECT_EQ(loaded->GetProfile(0u)->GetVariableValue("a<b\""), -7);
    EXPECT_TRUE(loaded->GetCurrentProfile()->CheckSaveFileCRC());
}

TEST_F(ProfileManagerTest, AListWrittenWithWindowsLineEndsVerifiesAndLoads)
{
    std::string list = GoldenList();
    // Inserts "\r" before each "\n". The next search starts at at + 2, past the new "\r\n": "a\nb"
    // becomes "a\r\nb" and the search resumes at 3. WritePair sums these exact bytes, so the check
    // still passes.
    for (size_t at = list.find('\n'); at != std::string::npos; at = list.find('\n', at + 2)) list.insert(at, "\r");
    WritePair(list);
    manager->Load();
    EXPECT_FALSE(manager->GetCorruptFlag());
    ASSERT_EQ(manager->EnumProfiles(), 2u);
    EXPECT_EQ(manager->GetProfile(0u)->GetGUID(), u"{1111-aaaa}");
    EXPECT_EQ(manager->GetCurrentProfile()->GetName(), u"Bob & \"Co\" <3");
    // Saved again, it has this system's line ends.
    ASSERT_TRUE(manager->Save());
    EXPECT_EQ(List(), GoldenList());
}

TEST_F(ProfileManagerTest, TheChecksumFileDecidesTheCorruptFlag)
{
    const struct {
        const char* text;
        bool corrupt;
    } cases[] = {{"-899311408", false}, {" -899311408\n", false}, {"", true},   {"abc", true},
                 {"+5", true},          {"99999999999", true},    {"3395655888", false}};
    for (const auto& c : cases) {
        WriteFile(saves / "saves.xml", "abc");
        WriteFile(saves / "saves.xml.crc", c.text);
        auto m = Loaded();
        EXPECT_EQ(m->GetCorruptFlag(), c.corrupt) << '"' << c.text << '"';
        EXPECT_EQ(m->EnumProfiles(), 0u);
    }
}

// What a failed check set aside: the entries of "corrupt", the time stamp of a kept list
// ("saves.<stamp>.xml") read as "saves.*.xml".
std::set<std::string> Aside(const fs::path& corrupt)
{
    // A missing corrupt folder yields an empty set. find(".xml") stops at the first ".xml", so
    // "saves.<stamp>.xml.crc" becomes "saves.*.xml.crc".
    std::set<std::string> out;
    if (!fs::exists(corrupt)) return out;
    for (const auto& e : fs::directory_iterator(corrupt)) {
        std::string name = e.path().filename().string();
        if (name.rfind("saves.", 0) == 0) {
            const size_t end = name.find(".xml");
            name = "saves.*" + name.substr(end);
        }
        out.insert(name);
    }
    return out;
}

TEST_F(ProfileManagerTest, AFailedCheckSetsTheListItsChecksumAndTheSaveFilesAside)
{
    struct Case {
        const char* name;
        const char* list;     // null: no file
        const char* checksum; // null: no file
        bool corrupt;
    };
    const std::string good = GoldenList();
    const std::string goodChecksum = ChecksumText(good);
    // One file of the pair without the other, or a mismatch, counts as a failure. The test expects
    // an empty list with "-1" to pass, and no files at all to count as a first start.
    const Case cases[] = {{"list without checksum", good.c_str(), nullptr, true},
                          {"checksum without list", nullptr, goodChecksum.c_str(), true},
                          {"mismatch", good.c_str(), "12345", true},
                          {"empty list with -1", "", "-1", false},
                          {"both missing", nullptr, nullptr, false}};
    for (const Case& c : cases) {
        // The saves folder's own path holds ".sav" too.
        qz::testing::TempFolder root("qz_profiles_aside_");
        // "x.sav" in the folder's own path checks that only entries inside the saves folder are
        // set aside.
        const fs::path dir = root / "x.sav" / "saves";
        // Only a.sav and b_bonus.sav are expected to move. The "sub.sav" directory and its file,
        // "x.save.txt", "notes.txt" and the "evil.sav" link to a file outside the folder must all
        // stay.
        fs::create_directories(dir / "sub.sav");
        WriteFile(root / "outside.txt", "keep");
        for (const char* name : {"a.sav", "b_bonus.sav", "x.save.txt", "notes.txt", "sub.sav/inner.sav"})
            WriteFile(dir / name, name);
        fs::create_symlink(root / "outside.txt", dir / "evil.sav");
        if (c.list) WriteFile(dir / "saves.xml", c.list);
        if (c.checksum) WriteFile(dir / "saves.xml.crc", c.checksum);
        const std::set<std::string> before = Entries(root.Path());

        game::CProfileManager m(options.get());
        m.SetSavesFolder(dir.u16string());
        m.Load();
        EXPECT_EQ(m.GetCorruptFlag(), c.corrupt) << c.name;
        EXPECT_EQ(m.EnumProfiles(), 0u) << c.name;
        std::set<std::string> expected = before, aside;
        if (c.corrupt) {
            for (const char* moved : {"a.sav", "b_bonus.sav", "saves.xml", "saves.xml.crc"}) {
                // erase returns 0 for a file the case never wrote, such as saves.xml in "checksum
                // without list", so nothing is expected aside for it.
                if (!expected.erase(std::string("x.sav/saves/") + moved)) continue;
                // moved + 5 skips "saves", so "saves.xml.crc" becomes "saves.*.xml.crc", matching
                // what Aside reports.
                aside.insert(std::string(moved).find("saves") == 0 ? std::string("saves.*") + (moved + 5) : moved);
            }
            EXPECT_EQ(qz::testing::ReadAll(dir / "corrupt" / "a.sav"), "a.sav") << c.name;
        }
        EXPECT_EQ(Aside(dir / "corrupt"), aside) << c.name;
        // The corrupt folder is removed so the rest of the tree can be compared with the snapshot
        // taken before Load.
        fs::remove_all(dir / "corrupt");
        EXPECT_EQ(Entries(root.Path()), expected) << c.name;
        EXPECT_EQ(qz::testing::ReadAll(root / "outside.txt"), "keep") << c.name;
    }
}

// A damaged checksum file must not cost the player the list: it is kept before anything is
// written, and a later save (the one at exit) writes beside it. A second failure keeps its own.
TEST_F(ProfileManagerTest, AListThatFailsItsCheckIsKeptThroughTheNextSaveAndASecondFailure)
{
    const std::string first = GoldenList();
    WriteFile(saves / "saves.xml", first);
    // A checksum that cannot match, so the first Load fails its check.
    WriteFile(saves / "saves.xml.crc", "1");
    WriteFile(saves / "g.sav", "progress");
    manager->Load();
    ASSERT_TRUE(manager->GetCorruptFlag());
    manager->CreateProfile(u"new", true);
    // The save after the failure writes a fresh pair while the kept copy stays in corrupt.
    ASSERT_TRUE(manager->Save());

    const std::string second = "<?xml version=\"1.0\"?><Profiles><profile name=\"second\"/></Profiles>";
    WriteFile(saves / "saves.xml", second);
    // The second list has no checksum beside it, which is a second failure.
    fs::remove(saves / "saves.xml.crc");
    manager->Load();
    ASSERT_TRUE(manager->GetCorruptFlag());

    // Multisets, since two kept lists could hold the same bytes. Only the first failure had a
    // checksum file to keep, hence the single "1".
    std::multiset<std::string> lists, checksums;
    for (const auto& e : fs::directory_iterator(saves / "corrupt")) {
        const std::string name = e.path().filename().string();
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0) lists.insert(qz::testing::ReadAll(e.path()));
        if (name.size() > 8 && name.compare(name.size() - 8, 8, ".xml.crc") == 0)
            checksums.insert(qz::testing::ReadAll(e.path()));
    }
    EXPECT_EQ(lists, (std::multiset<std::string>{first, second}));
    EXPECT_EQ(checksums, std::multiset<std::string>{"1"});
    EXPECT_EQ(qz::testing::ReadAll(saves / "corrupt" / "g.sav"), "progress");
}

TEST_F(ProfileManagerTest, FinishesASaveInterruptedBetweenItsTwoRenames)
{
    WritePair("<?xml version=\"1.0\"?><Profiles><profile name=\"old\"/></Profiles>");
    // This state is a save that renamed its list into place but not its checksum, leaving an old
    // partial saves.xml.tmp behind.
    const std::string next = "<?xml version=\"1.0\"?><Profiles current_profile_name=\"new\"><profile name=\"new\"/></Profiles>";
    WriteFile(saves / "saves.xml", next);
    WriteFile(saves / "saves.xml.crc.tmp", ChecksumText(next));
    WriteFile(saves / "saves.xml.tmp", "half a list");
    manager->Load();
    // Load finishes the checksum rename and drops the partial list, so the new pair verifies and
    // only the two final files remain.
    EXPECT_FALSE(manager->GetCorruptFlag());
    ASSERT_EQ(manager->EnumProfiles(), 1u);
    EXPECT_EQ(manager->GetCurrentProfile()->GetName(), u"new");
    EXPECT_EQ(Checksum(), ChecksumText(next));
    EXPECT_EQ(Entries(saves), (std::set<std::string>{"saves.xml", "saves.xml.crc"}));
}

TEST_F(ProfileManagerTest, AFailedSaveKeepsThePreviousPairAndSaysSo)
{
    manager->CreateProfile(u"first", true);
    ASSERT_TRUE(manager->Save());
    const std::string list = List(), checksum = Checksum();
    manager->CreateProfile(u"second", true);
    // A directory with a temporary file's name makes that write fail. The first case blocks the
    // list's temporary file, the second the checksum's. Either way the old pair must survive and
    // no temporary file may be left.
    for (const char* blocker : {"saves.xml.tmp", "saves.xml.crc.tmp"}) {
        fs::create_directory(saves / blocker);
        qz::testing::LogCapture log;
        EXPECT_FALSE(manager->Save()) << blocker;
        EXPECT_TRUE(log.Contains("Cannot write")) << blocker;
        fs::remove(saves / blocker);
        EXPECT_EQ(List(), list);
        EXPECT_EQ(Checksum(), checksum);
        EXPECT_EQ(Entries(saves), (std::set<std::string>{"saves.xml", "saves.xml.crc"}));
    }
}

// The hook lambda captures nothing, so it reports through these globals.
int g_Boxes = 0;
std::string g_BoxText;

// Each failure is logged with the file and the reason; the player hears of a file once a run,
// on standard error and through the message channel.
TEST_F(ProfileManagerTest, AFailedSaveIsLoggedEveryTimeAndToldToThePlayerOnce)
{
    // Clears the once-per-run record so the count starts at zero; the same call at the end keeps
    // it from reaching later tests.
    game::ResetSaveFailureReportsForTest();
    g_Boxes = 0;
    qz::os::SetMessageBoxHook([](const char*, const char* text) {
        ++g_Boxes;
        g_BoxText = text;
        return 1;
    });
    manager->CreateProfile(u"first", true);
    fs::create_directory(saves / "saves.xml.tmp");
    const std::string path = (saves / "saves.xml").string();
    qz::testing::LogCapture log;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(manager->Save());
    EXPECT_FALSE(manager->Save());
    const std::string err = ::testing::internal::GetCapturedStderr();
    qz::os::SetMessageBoxHook(nullptr);
    // Two failed saves give two log lines but only one line on standard error and one message box.
    EXPECT_EQ(log.Count("Cannot write " + path + " (Is a directory)"), 2) << log.Text();
    EXPECT_EQ(err, "Cannot save " + path + ": Is a directory\n");
    EXPECT_EQ(g_Boxes, 1);
    EXPECT_NE(g_BoxText.find(path + ": Is a directory"), std::string::npos) << g_BoxText;
    game::ResetSaveFailureReportsForTest();
}

TEST_F(ProfileManagerTest, NamesAreFoundWithoutRegardToCaseFirstMatchFirst)
{
    CProfile* anna = manager->CreateProfile(u"Anna", false);
    CProfile* second = manager->CreateProfile(u"ANNA", false);
    manager->CreateProfile(u"\u00C4rger", false);
    // Lookup ignores case, including "Ä" and "ä", and the first match wins, so "anna" finds Anna
    // rather than ANNA. A prefix finds nothing, and an index past the end gives null.
    EXPECT_EQ(manager->GetProfile(u"anna"), anna);
    EXPECT_NE(second, anna);
    EXPECT_EQ(manager->GetProfile(u"\u00E4RGER"), manager->GetProfile(2u));
    EXPECT_EQ(manager->GetProfile(u"Ann"), nullptr);
    EXPECT_EQ(manager->GetProfile(3u), nullptr);

    manager->SetCurrentProfile(u"anna");
    EXPECT_EQ(manager->GetCurrentProfile(), anna);
    EXPECT_EQ(options->GetCurrentOptions().Guid, anna->GetGUID());
    // An index past the end leaves the current profile as it was.
    manager->SetCurrentProfile(3u);
    EXPECT_EQ(manager->GetCurrentProfile(), anna);
    // Rename also takes the first case-insensitive match, so Anna is renamed, not the profile
    // named exactly "ANNA".
    manager->Rename(u"ANNA", u"Zoe");
    EXPECT_EQ(anna->GetName(), u"Zoe");
    EXPECT_EQ(second->GetName(), u"ANNA");
}

TEST_F(ProfileManagerTest, ACurrentNameNamingNobodyMakesTheFirstCurrentWithoutSwitchingOptions)
{
    WritePair("<?xml version=\"1.0\"?><Profiles current_profile_name=\"nobody\"><profile name=\"a\" guid=\"ga\"/><profile name=\"b\" "
              "guid=\"gb\"/></Profiles>");
    manager->Load();
    ASSERT_NE(manager->GetCurrentProfile(), nullptr);
    EXPECT_EQ(manager->GetCurrentProfile()->GetName(), u"a");
    // The fallback to the first profile neither switches options nor changes the screen mode.
    EXPECT_EQ(options->GetCurrentOptions().Guid, u"");
    EXPECT_EQ(display.changes, 0);

    CProfile* made = manager->CreateProfile(u"c", true);
    EXPECT_EQ(manager->GetCurrentProfile(), made);
    EXPECT_EQ(options->GetCurrentOptions().Guid, made->GetGUID());
    // Creating a profile as current switches options to its GUID and stores options under it.
    EXPECT_EQ(options->GetStoredOptions().count(made->GetGUID()), 1u);
}

TEST_F(ProfileManagerTest, DeletingAProfileRemovesTheSaveOfItsCurrentSlot)
{
    CProfile* kept = manager->CreateProfile(u"kept", false);
    CProfile* gone = manager->CreateProfile(u"Gone", true);
    const std::string guid = qz::misc::WideToUtf8(gone->GetGUID());
    for (const std::string& name : {guid + ".sav", guid + "_bonus.sav", qz::misc::WideToUtf8(kept->GetGUID()) + ".sav"})
        WriteFile(saves / name, "x");
    // An unknown name deletes nothing; the next call finds "Gone" by "gone" in spite of the case.
    manager->DeleteProfile(u"nobody");
    EXPECT_EQ(manager->EnumProfiles(), 2u);
    manager->DeleteProfile(u"gone");
    EXPECT_EQ(manager->EnumProfiles(), 1u);
    EXPECT_EQ(manager->GetCurrentProfile(), nullptr);
    EXPECT_FALSE(fs::exists(saves / (guid + ".sav")));
    // Only the file of the current save slot (the base ".sav") is removed; the bonus save and the
    // other profile's file stay.
    EXPECT_TRUE(fs::exists(saves / (guid + "_bonus.sav")));
    EXPECT_EQ(manager->GetProfile(0u), kept);
    manager->Clear();
    EXPECT_EQ(manager->EnumProfiles(), 0u);
}

TEST_F(ProfileManagerTest, AGuidThatIsAPathIsReplacedAndDeletesNothingOutside)
{
    WriteFile(folder / "canary.sav", "alive");
    // Used as it stands, this GUID would name a save file outside the saves folder, next to the
    // canary.
    WritePair("<?xml version=\"1.0\"?><Profiles current_profile_name=\"p\"><profile name=\"p\" guid=\"../canary\"/></Profiles>");
    qz::testing::LogCapture log;
    manager->Load();
    ASSERT_EQ(manager->EnumProfiles(), 1u);
    const std::u16string guid = manager->GetCurrentProfile()->GetGUID();
    // Load replaces the GUID with one that passes IsSafeGuid, logs the rejected one, and puts the
    // save file name inside the saves folder.
    EXPECT_TRUE(CProfile::IsSafeGuid(guid));
    EXPECT_TRUE(log.Contains("Profile guid \"../canary\" is not a plain identifier"));
    EXPECT_EQ(manager->GetCurrentProfile()->GetSaveFileName(), (saves / (qz::misc::WideToUtf8(guid) + ".sav")).u16string());
    manager->DeleteProfile(u"p");
    EXPECT_EQ(qz::testing::ReadAll(folder / "canary.sav"), "alive");
}

} // namespace
