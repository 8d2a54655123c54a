// A profile's save file and the list that holds its checksum change as one commit
// (CProfileManager::WriteSaveFile): a kill at any step, at any moment, or a rename that fails
// leaves the old save with the old list or the new save with the new list, never a save that
// fails its checksum and never a list that looks corrupt.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <random>
#include <vector>

#include "game/kills_while_saving.h"
#include "game/profile_fixture.h"
#include "misc/atomic_file.h"
#include "support/log_capture.h"

namespace {

using namespace profiles;
using Step = game::CProfileManager::CommitStep;

const std::string kOldSave = "level=1\nscore=100\n";
const std::string kNewSave = "level=2\nscore=250\nfound=6\n";

Step g_KillAt;
std::string g_FailRenameOf;

// The scratch folder in memory when the machine has one: the kills test the process's own
// steps, which the page cache keeps either way.
struct MemoryFolder {
    MemoryFolder()
    {
        const char* old = getenv("TMPDIR");
        saved = old ? old : "";
        if (access("/dev/shm", W_OK) == 0) setenv("TMPDIR", "/dev/shm", 1);
    }
    ~MemoryFolder()
    {
        if (saved.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", saved.c_str(), 1);
    }
    std::string saved;
};

class ProfileSaveFileTest : public ::testing::Test, public MemoryFolder, public ProfilesFolder {
protected:
    ProfileSaveFileTest() : ProfilesFolder("qz_save_file_")
    {
        game::CProfile* p = manager->CreateProfile(u"Anna", true);
        p->SetPointsCount(100);
        EXPECT_TRUE(manager->WriteSaveFile(p, kOldSave));
        p->SetPointsCount(250);
    }
    ~ProfileSaveFileTest() override { qz::misc::CAtomicFile::SetRenameFailureForTest(nullptr); }

    // What a fresh start finds: 'O' the old pair, 'N' the new one, 0 anything else (a refused
    // save, a corrupt list, a list and a save of different commits).
    char Found()
    {
        auto m = Loaded();
        EXPECT_FALSE(m->GetCorruptFlag());
        EXPECT_FALSE(fs::exists(saves / "corrupt"));
        if (m->EnumProfiles() != 1) return 0;
        game::CProfile* p = m->GetCurrentProfile();
        if (!p || !p->CheckSaveFileCRC()) return 0;
        const std::string save = qz::testing::ReadAll(qz::misc::WideToUtf8(p->GetSaveFileName()));
        if (p->GetPointsCount() == 100 && save == kOldSave) return 'O';
        if (p->GetPointsCount() == 250 && save == kNewSave) return 'N';
        return 0;
    }
    void ExpectNoTemporaries()
    {
        for (const auto& e : fs::directory_iterator(saves)) EXPECT_NE(e.path().extension(), ".tmp") << e.path();
    }

    template <class F>
    int InChild(F child)
    {
        const pid_t pid = fork();
        if (pid == 0) {
            child();
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }
};

TEST_F(ProfileSaveFileTest, WritesTheSaveAndTheListThatHoldsItsChecksum)
{
    ASSERT_TRUE(manager->WriteSaveFile(manager->GetCurrentProfile(), kNewSave));
    EXPECT_TRUE(manager->GetCurrentProfile()->CheckSaveFileCRC());
    EXPECT_EQ(Found(), 'N');
    ExpectNoTemporaries();
    EXPECT_FALSE(manager->WriteSaveFile(nullptr, kNewSave));
}

TEST_F(ProfileSaveFileTest, AKillAtEachStepLeavesTheOldOrTheNewPair)
{
    const struct {
        Step step;
        char expected;
    } cases[] = {{Step::SaveFileSynced, 'O'}, {Step::ListSynced, 'O'},      {Step::ChecksumSynced, 'O'},
                 {Step::ListRenamed, 'N'},    {Step::ChecksumRenamed, 'N'}, {Step::SaveFileRenamed, 'N'}};
    for (const auto& c : cases) {
        manager->GetCurrentProfile()->SetPointsCount(100);
        ASSERT_TRUE(manager->WriteSaveFile(manager->GetCurrentProfile(), kOldSave));
        manager->GetCurrentProfile()->SetPointsCount(250);
        g_KillAt = c.step;
        const int status = InChild([&] {
            game::CProfileManager::SetCommitStepHookForTest([](Step step) {
                if (step == g_KillAt) raise(SIGKILL);
            });
            manager->WriteSaveFile(manager->GetCurrentProfile(), kNewSave);
        });
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << int(c.step);
        EXPECT_EQ(Found(), c.expected) << int(c.step);
        ExpectNoTemporaries();
    }
}

// Each rename of the commit fails in turn, as on a failing disk: the save reports failure, and
// the next start still finds a whole pair (the list's checksum and the save file finished from
// their temporaries once the list is in place).
TEST_F(ProfileSaveFileTest, AFailedRenameAtEachStepNeverMakesTheSavesLookCorrupt)
{
    const std::string guid = qz::misc::WideToUtf8(manager->GetCurrentProfile()->GetGUID());
    const struct {
        std::string target;
        char expected;
    } cases[] = {{"saves.xml", 'O'}, {"saves.xml.crc", 'N'}, {guid + ".sav", 'N'}};
    for (const auto& c : cases) {
        manager->GetCurrentProfile()->SetPointsCount(100);
        ASSERT_TRUE(manager->WriteSaveFile(manager->GetCurrentProfile(), kOldSave));
        manager->GetCurrentProfile()->SetPointsCount(250);
        g_FailRenameOf = (saves / c.target).string();
        qz::misc::CAtomicFile::SetRenameFailureForTest([](const std::string& target) { return target == g_FailRenameOf; });
        qz::testing::LogCapture log;
        EXPECT_FALSE(manager->WriteSaveFile(manager->GetCurrentProfile(), kNewSave)) << c.target;
        qz::misc::CAtomicFile::SetRenameFailureForTest(nullptr);
        EXPECT_TRUE(log.Contains("Cannot write " + g_FailRenameOf + " (Input/output error)")) << log.Text();
        EXPECT_EQ(Found(), c.expected) << c.target;
        ExpectNoTemporaries();
    }
    // The list alone, through Save: its checksum's rename failing leaves a list the next start
    // completes.
    manager->GetCurrentProfile()->SetName(u"Berta");
    g_FailRenameOf = (saves / "saves.xml.crc").string();
    qz::misc::CAtomicFile::SetRenameFailureForTest([](const std::string& target) { return target == g_FailRenameOf; });
    EXPECT_FALSE(manager->Save());
    qz::misc::CAtomicFile::SetRenameFailureForTest(nullptr);
    auto m = Loaded();
    EXPECT_FALSE(m->GetCorruptFlag());
    ASSERT_EQ(m->EnumProfiles(), 1u);
    EXPECT_EQ(m->GetCurrentProfile()->GetName(), u"Berta");
}

// A child saves one profile's save file and list over and over, alternating two games, and is
// killed at a random moment; each time the next start must accept the save it finds.
TEST_F(ProfileSaveFileTest, TwoHundredTwentyKillsWhileSavingLeaveNoRefusedSave)
{
    game::CProfile* p = manager->GetCurrentProfile();
    const auto cycle = [&] {
        p->SetPointsCount(250);
        manager->WriteSaveFile(p, kNewSave);
        p->SetPointsCount(100);
        manager->WriteSaveFile(p, kOldSave);
    };
    std::mt19937 random(2026);
    std::uniform_real_distribution<double> moment(0.0, 1.0);
    std::vector<int64_t> cycles;
    int refused = 0, found[2] = {0, 0};
    for (int round = 0; round < 220; ++round) {
        int started[2];
        ASSERT_EQ(pipe(started), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(started[0]);
            kills::SaveUntilKilled(started[1], cycle);
        }
        close(started[1]);
        const int64_t cycleUs = kills::KillAt(started[0], pid, moment(random));
        close(started[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_GE(cycleUs, 0) << "the child did not report its first saves within a minute, round " << round;
        cycles.push_back(cycleUs);
        ASSERT_TRUE(WIFSIGNALED(status)) << round;
        const char f = Found();
        if (f == 0) ++refused;
        else ++found[f == 'N'];
    }
    std::sort(cycles.begin(), cycles.end());
    std::cout << "220 kills while saving (the children's cycle: median " << cycles[cycles.size() / 2] << " us): " << refused
              << " refused saves; old/new " << found[0] << "/" << found[1] << "\n";
    EXPECT_EQ(refused, 0);
    // Both outcomes occur, so the kills did land inside the saves.
    EXPECT_GT(found[0], 0);
    EXPECT_GT(found[1], 0);
}

} // namespace
