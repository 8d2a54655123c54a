// Crash safety of the saves: a child process that keeps saving two different profile lists (and
// two different options files) is killed at random moments and at each step of the pair's
// commit; a full disk and a read-only folder make the save fail. After each, a fresh load must
// give one of the two lists whole, with no corrupt flag and no save file set aside.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <random>
#include <thread>
#include <vector>

#include "diag/log.h"
#include "game/kills_while_saving.h"
#include "game/profile_fixture.h"
#include "support/log_capture.h"

namespace {

using namespace profiles;
using Clock = std::chrono::steady_clock;

game::CProfileManager::CommitStep g_KillAt;

// The scratch folder in memory when the machine has one: a kill tests the process's own steps,
// which the page cache keeps either way, and the thousand runs stay quick.
struct Fixture : ProfilesFolder {
    static std::string Prefix()
    {
        const char* old = getenv("TMPDIR");
        const std::string saved = old ? old : "";
        if (access("/dev/shm", W_OK) == 0) setenv("TMPDIR", "/dev/shm", 1);
        return saved;
    }
    explicit Fixture(std::string oldTmp = Prefix()) : ProfilesFolder("qz_save_crash_")
    {
        if (oldTmp.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", oldTmp.c_str(), 1);
    }
    std::unique_ptr<game::CProfileManager> a, b;
    std::unique_ptr<game::CGameOptions> optionsA, optionsB;
};

class SaveCrashTest : public ::testing::Test {
protected:
    SaveCrashTest()
    {
        fixture = std::make_unique<Fixture>();
        auto& f = *fixture;
        // List A: two profiles; list B: three, another current one, variables. Options likewise.
        f.a = f.Fresh();
        f.a->CreateProfile(u"a1", false)->SetVariableValue("v", 1);
        f.a->CreateProfile(u"a2", true);
        f.b = f.Fresh();
        for (const char16_t* name : {u"b1", u"b2", u"b3"}) {
            game::CProfile* p = f.b->CreateProfile(name, true);
            for (int i = 0; i < 20; ++i) p->SetVariableValue("var" + std::to_string(i), i);
        }
        f.optionsA = Options(1);
        f.optionsB = Options(2);
        EXPECT_TRUE(f.a->Save());
        EXPECT_TRUE(f.optionsA->Save());
        WriteFile(f.saves / "keep.sav", "save");
        WriteFile(f.saves / "keep_bonus.sav", "bonus");
    }

    std::unique_ptr<game::CGameOptions> Options(int records)
    {
        auto o = std::make_unique<game::CGameOptions>(&qz::core::CSettingsGroup::Empty(), &fixture->display);
        o->SetFolder(fixture->saves.u16string());
        for (int i = 0; i < records; ++i) {
            o->SelectProfileOptions(u"g" + std::u16string(1, char16_t(u'0' + i)));
            o->SetSoundVolume(float(10 * records + i));
            o->UpdateLocalSettings();
        }
        return o;
    }

    // Which list a fresh load finds (0 when neither, whole); the checks of every round.
    char LoadedList()
    {
        auto m = fixture->Fresh();
        m->Load();
        EXPECT_FALSE(m->GetCorruptFlag());
        EXPECT_TRUE(fs::exists(fixture->saves / "keep.sav"));
        EXPECT_TRUE(fs::exists(fixture->saves / "keep_bonus.sav"));
        EXPECT_FALSE(fs::exists(fixture->saves / "corrupt"));
        if (m->EnumProfiles() == 2 && m->GetCurrentProfile() == m->GetProfile(1u) && m->GetProfile(0u)->GetVariableValue("v") == 1)
            return 'A';
        if (m->EnumProfiles() == 3 && m->GetCurrentProfile() == m->GetProfile(2u) &&
            m->GetProfile(1u)->GetVariableValue("var19") == 19)
            return 'B';
        return 0;
    }
    char LoadedOptions()
    {
        game::CGameOptions o(&qz::core::CSettingsGroup::Empty(), &fixture->display);
        o.SetFolder(fixture->saves.u16string());
        o.Load();
        const auto& stored = o.GetStoredOptions();
        if (stored.size() == 1 && stored.at(u"g0").SoundVolume == 10.0f) return 'A';
        if (stored.size() == 2 && stored.at(u"g0").SoundVolume == 20.0f && stored.at(u"g1").SoundVolume == 21.0f)
            return 'B';
        return 0;
    }

    // Runs `child` in a forked process; its exit status as waitpid gives it. With `killAt` in [0, 1),
    // the child saves through kills::SaveUntilKilled and is killed at that moment of its cycles.
    template <class F>
    int InChild(F child, double killAt = -1)
    {
        qz::diag::CLog::Instance().Flush();
        int started[2] = {-1, -1};
        EXPECT_EQ(pipe(started), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(started[0]);
            startedFd = started[1];
            child();
            _exit(0);
        }
        close(started[1]);
        if (killAt >= 0) {
            const int64_t cycleUs = kills::KillAt(started[0], pid, killAt);
            EXPECT_GE(cycleUs, 0) << "the child did not report its first saves within a minute";
            childCycles.push_back(cycleUs);
        }
        close(started[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }

    std::unique_ptr<Fixture> fixture;
    int startedFd = -1;
    std::vector<int64_t> childCycles; // as the killed children reported them
};

// A thousand kills in four shares of 250, each with a seed of its own, so the shares can run
// beside one another.
class SaveCrashKills : public SaveCrashTest, public ::testing::WithParamInterface<int> {};

TEST_P(SaveCrashKills, KillsAtRandomMomentsLeaveOneWholeList)
{
    auto& f = *fixture;
    const auto cycle = [&f] {
        f.b->Save();
        f.optionsB->Save();
        f.a->Save();
        f.optionsA->Save();
    };
    // The kills spread over about three of the child's save cycles from its first timed one on.
    std::mt19937 random(12345 + GetParam());
    std::uniform_real_distribution<double> moment(0.0, 1.0);

    int lists[2] = {0, 0}, optionFiles[2] = {0, 0};
    const auto start = Clock::now();
    for (int round = 0; round < 250; ++round) {
        const int status = InChild(
            [&] { kills::SaveUntilKilled(startedFd, cycle); },
            moment(random));
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "round " << round;
        const char list = LoadedList(), options = LoadedOptions();
        ASSERT_TRUE(list == 'A' || list == 'B') << "round " << round;
        ASSERT_TRUE(options == 'A' || options == 'B') << "round " << round;
        ++lists[list - 'A'];
        ++optionFiles[options - 'A'];
    }
    const auto total = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    std::sort(childCycles.begin(), childCycles.end());
    std::cout << "250 kills in " << total.count() << " ms (the children's save cycle: median " << childCycles[childCycles.size() / 2]
              << " us, longest " << childCycles.back() << " us); lists A/B "
              << lists[0] << "/" << lists[1] << ", options A/B " << optionFiles[0] << "/" << optionFiles[1] << "\n";
    // Both outcomes occur, so the kills did land inside the saves.
    EXPECT_GT(lists[0], 0);
    EXPECT_GT(lists[1], 0);
}

INSTANTIATE_TEST_SUITE_P(AThousand, SaveCrashKills, ::testing::Range(0, 4));

TEST_F(SaveCrashTest, AKillAtEachStepOfTheCommitLeavesTheOldOrTheNewList)
{
    using Step = game::CProfileManager::CommitStep;
    const struct {
        Step step;
        char expected;
    } cases[] = {{Step::ListSynced, 'A'}, {Step::ChecksumSynced, 'A'}, {Step::ListRenamed, 'B'},
                 {Step::ChecksumRenamed, 'B'}};
    for (const auto& c : cases) {
        ASSERT_TRUE(fixture->a->Save());
        g_KillAt = c.step;
        const int status = InChild([&] {
            game::CProfileManager::SetCommitStepHookForTest([](Step step) {
                if (step == g_KillAt) raise(SIGKILL);
            });
            fixture->b->Save();
        });
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << int(c.step);
        EXPECT_EQ(LoadedList(), c.expected) << int(c.step);
        EXPECT_FALSE(fs::exists(fixture->saves / "saves.xml.tmp"));
        EXPECT_FALSE(fs::exists(fixture->saves / "saves.xml.crc.tmp"));
    }
}

TEST_F(SaveCrashTest, AFullDiskFailsTheSaveAndKeepsThePreviousFiles)
{
    const int status = InChild([&] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{256, 256};
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool listSaved = fixture->b->Save();
        const bool optionsSaved = fixture->optionsB->Save();
        _exit((listSaved ? 1 : 0) | (optionsSaved ? 2 : 0));
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a save reported success on a full disk";
    EXPECT_EQ(LoadedList(), 'A');
    EXPECT_EQ(LoadedOptions(), 'A');
    EXPECT_FALSE(fs::exists(fixture->saves / "saves.xml.tmp"));
}

TEST_F(SaveCrashTest, AReadOnlyFolderFailsTheSaveAndSaysSo)
{
    qz::testing::LogCapture log;
    chmod(fixture->saves.c_str(), 0555);
    const int status = InChild([&] {
        // The superuser writes anywhere: the child gives that up first.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
        const bool listSaved = fixture->b->Save();
        const bool optionsSaved = fixture->optionsB->Save();
        _exit((listSaved ? 1 : 0) | (optionsSaved ? 2 : 0));
    });
    chmod(fixture->saves.c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(LoadedList(), 'A');
    EXPECT_EQ(LoadedOptions(), 'A');
    EXPECT_TRUE(log.Contains("Cannot write")) << log.Text();
    EXPECT_TRUE(log.Contains("Options not saved to")) << log.Text();
}

} // namespace
