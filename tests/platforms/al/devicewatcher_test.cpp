#include "platforms/al/devicewatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "platforms/al/openal.h"

namespace {
// OpenAL reads its driver list once, at its first use: the null driver unless told otherwise.
const int g_NullDriver = setenv("ALSOFT_DRIVERS", "null", 0);
}

TEST(DeviceWatcher, ReportsNothingWhileTheDeviceStaysAndStopsPromptly)
{
    int calls = 0;
    qz::al::CDeviceWatcher watcher([&](const std::u16string&) { ++calls; }, 50);
    ASSERT_TRUE(qz::al::OpenDevice());
    EXPECT_TRUE(qz::al::IsDeviceConnected());
    EXPECT_FALSE(watcher.Poll());

    watcher.Start();
    const auto start = std::chrono::steady_clock::now();
    watcher.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500)) << "joined without a full wait";
    EXPECT_EQ(calls, 0);
    qz::al::CloseDevice();
    EXPECT_FALSE(qz::al::IsDeviceConnected());
}
