// Particle workload statistics: 32-frame histories, averages and the report file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "diag/log.h"
#include "graphics/particle_workload_stat.h"
#include "platforms/os/private_file.h"
#include "support/work_folder.h"

namespace {

namespace fs = std::filesystem;
using qz::StringA88;
using qz::graphics::CParticleWorkloadStat;

// Both are written by RecordOpen and reset in SetUp, so each test sees only the path and count
// from its own report write.
std::string g_Opened;
int g_OpenCount = 0;
// SetUp installs this as the open-in-editor hook. It keeps the last path and counts calls, and it
// returns true so the writer sees the open succeed.
bool RecordOpen(const std::string& path)
{
    g_Opened = path;
    ++g_OpenCount;
    return true;
}

class ParticleWorkloadStatTest : public ::testing::Test {
protected:
    // The singleton is cleared first so no history from an earlier test gets into the averages.
    // TMPDIR then points at the new temp folder, because Report() and the path checks expect the
    // report file in m_Dir.
    void SetUp() override
    {
        CParticleWorkloadStat::Instance().Clear();
        m_Folder.emplace("qz_workload_");
        m_Dir = m_Folder->Path();
        const char* old = std::getenv("TMPDIR");
        // m_HadTmp is kept apart from the text, so TearDown can tell an unset TMPDIR from an empty
        // one and unset it instead of setting it to "".
        m_OldTmp = old ? old : "";
        m_HadTmp = old != nullptr;
        ::setenv("TMPDIR", m_Dir.c_str(), 1);
        qz::os::SetOpenInEditorHook(&RecordOpen);
        g_Opened.clear();
        g_OpenCount = 0;
    }
    void TearDown() override
    {
        // The hook is removed and TMPDIR restored before the folder is deleted. The singleton is
        // cleared last so later tests in the process start with no entries.
        qz::os::SetOpenInEditorHook(nullptr);
        if (m_HadTmp)
            ::setenv("TMPDIR", m_OldTmp.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        m_Folder.reset();
        CParticleWorkloadStat::Instance().Clear();
    }
    std::string Report() const
    {
        // If the file is missing the stream copies nothing and Report returns an empty string,
        // which fails the equality checks.
        std::ifstream f(m_Dir / "qz_particles_workload_stat.txt");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    // Held in an optional so TearDown can delete the folder at a set point with reset().
    std::optional<qz::testing::TempFolder> m_Folder;
    fs::path m_Dir;
    std::string m_OldTmp;
    bool m_HadTmp = false;
};

TEST_F(ParticleWorkloadStatTest, AveragesOverTheLast32Frames)
{
    CParticleWorkloadStat& stat = CParticleWorkloadStat::Instance();
    // A 64 x 32 particle at size 1 in every frame, then only in 8 of the last 32.
    for (int frame = 0; frame < 40; ++frame) {
        stat.NewFrame();
        // 64 * 32 = 2048 at size 1. Each of the 40 frames adds this once, so the 32-frame window
        // is full of 2048 and the average is 2048.
        stat.AddFillRate("fire", 64 * 32, 1);
        stat.AddSourcePixels("fire", 64 * 32, 1);
    }
    EXPECT_FLOAT_EQ(stat.GetAverageFillRate(), 2048.f);
    EXPECT_FLOAT_EQ(stat.GetAverageSourcePixels(), 2048.f);
    for (int frame = 0; frame < 24; ++frame)
        stat.NewFrame();
    // After 24 empty frames, 8 of the last 32 still hold 2048, so 8 * 2048 / 32 = 512.
    EXPECT_FLOAT_EQ(stat.GetAverageFillRate(), 512.f);
    // Index 0 is the current frame, so [24] is the last frame that had "fire", 24 NewFrame calls
    // back.
    EXPECT_FLOAT_EQ(stat.GetFillRates().at("fire")[24], 2048.f);
    for (int frame = 0; frame < 8; ++frame)
        stat.NewFrame();
    // Eight more empty frames push the last 2048 out of the 32-frame window, so the average drops
    // to 0 while the "fire" entry stays.
    EXPECT_FLOAT_EQ(stat.GetAverageFillRate(), 0.f);
    EXPECT_EQ(stat.GetFillRates().size(), 1u); // entries stay, averaging 0

    // Counts multiply; the returned place is the entry's current frame.
    float& place = stat.AddFillRate("smoke", 10, 3);
    EXPECT_FLOAT_EQ(place, 30.f);
    stat.AddFillRate("fire", 1, 1);
    // Adding to an existing entry in the same frame accumulates: smoke goes from 30 to 31. "fire"
    // gets 1 in its new current slot.
    stat.AddFillRate("smoke", 1, 1);
    EXPECT_FLOAT_EQ(stat.GetFillRates().at("smoke")[0], 31.f);
    EXPECT_FLOAT_EQ(stat.GetFillRates().at("fire")[0], 1.f);
}

TEST_F(ParticleWorkloadStatTest, ReportListsDescriptionsBySmallestAverageAndOpensIt)
{
    CParticleWorkloadStat& stat = CParticleWorkloadStat::Instance();
    stat.NewFrame();
    // After one frame, each average is the frame value times 32 divided by 32. So "big" shows 300,
    // "small" shows 10, and the source-pixel entry shows 64.
    stat.AddFillRate("big", 300 * 32, 1);
    stat.AddFillRate("small", 10 * 32, 1);
    stat.AddSourcePixels("small", 64 * 32, 1);
    ASSERT_TRUE(qz::graphics::WriteParticleWorkloadStat());
    // Entries are listed by ascending average and names are right-aligned in 30 columns: 25 spaces
    // plus "small", or 27 spaces plus "big". Only descriptions with source pixels appear in the
    // second section.
    const std::string expected = "==== Fillrate statistics ===\n"
                                 "                         small - 10\n"
                                 "                           big - 300\n"
                                 "\n==== Source pixels usage statistics ===\n"
                                 "                         small - 64\n";
    EXPECT_EQ(Report(), expected);
    EXPECT_EQ(g_Opened, (m_Dir / "qz_particles_workload_stat.txt").string());
    // The local reference named stat hides the POSIX type and function. So the type needs "struct"
    // and the call needs "::" to reach the global stat().
    struct stat info {};
    ASSERT_EQ(::stat((m_Dir / "qz_particles_workload_stat.txt").c_str(), &info), 0);
    // No group or other permission bits may be set on the report.
    EXPECT_EQ(info.st_mode & 0077, 0u); // the user's own file
    // Written again, it replaces the old report.
    ASSERT_TRUE(qz::graphics::WriteParticleWorkloadStat());
    EXPECT_EQ(Report(), expected);
    // The second write leaves the same content, not an appended copy, and no ".tmp" file is left
    // in the folder.
    EXPECT_FALSE(fs::exists(m_Dir / "qz_particles_workload_stat.txt.tmp"));
}

TEST_F(ParticleWorkloadStatTest, ReportNeverWritesThroughALink)
{
    const fs::path victim = m_Dir / "victim.txt";
    std::ofstream(victim) << "keep";
    // Both the report name and its ".tmp" name are links to victim.txt. The write must succeed
    // without changing victim, and afterwards the report path must no longer be a link.
    fs::create_symlink(victim, m_Dir / "qz_particles_workload_stat.txt");
    fs::create_symlink(victim, m_Dir / "qz_particles_workload_stat.txt.tmp");
    ASSERT_TRUE(qz::graphics::WriteParticleWorkloadStat());
    std::ifstream f(victim);
    std::string text;
    // operator>> reads only the first word, which is enough to see that "keep" is still there.
    f >> text;
    EXPECT_EQ(text, "keep");
    EXPECT_FALSE(fs::is_symlink(m_Dir / "qz_particles_workload_stat.txt"));
}

TEST_F(ParticleWorkloadStatTest, UnwritableFolderFailsWithoutOpeningAnEditor)
{
    // A regular file where the folder should be: no user, root included, can write below it.
    const fs::path file = m_Dir / "not_a_folder";
    std::ofstream(file) << "keep";
    ::setenv("TMPDIR", file.c_str(), 1);
    EXPECT_FALSE(qz::graphics::WriteParticleWorkloadStat());
    EXPECT_EQ(g_OpenCount, 0);
}

} // namespace
