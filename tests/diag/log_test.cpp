#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "diag/log.h"

namespace {

uint32_t g_Now = 0;
uint32_t FakeClock() { return g_Now; }

std::string ReadAll(const std::string& path)
{
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(Log, LinesCarryStampChannelAndLevel)
{
    auto path = (std::filesystem::temp_directory_path() / "qz_log_test.qzlog").string();
    auto& log = qz::diag::CLog::Instance();
    g_Now = 1000;
    log.SetClockForTest(&FakeClock);
    ASSERT_TRUE(log.Open(path));
    g_Now = 1000 + 3723004;
    log.Write("core", qz::diag::LogError, "value %s", "100%");
    EXPECT_EQ(ReadAll(path), "[00:00:00:000][log][1]: log created\n"
                             "[01:02:03:004][core][3]: value 100%\n");
    log.Close();
    log.SetClockForTest(nullptr);
    std::filesystem::remove(path);
}

} // namespace
