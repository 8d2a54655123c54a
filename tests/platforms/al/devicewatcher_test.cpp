#include "platforms/al/devicewatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platforms/al/openal.h"

namespace {
// OpenAL reads its driver list once, at its first use: the null driver unless told otherwise.
const int g_NullDriver = setenv("ALSOFT_DRIVERS", "null", 0);
}

TEST(DeviceWatcher, ReportsNothingWhileTheSystemDeviceStaysAndStopsPromptly)
{
    int calls = 0;
    // A poll interval far longer than the bound below: only a stop that wakes the thread meets it.
    qz::al::CDeviceWatcher watcher([&](const std::u16string&) { ++calls; }, 120000);
    ASSERT_TRUE(qz::al::OpenDevice());
    EXPECT_TRUE(qz::al::IsDeviceConnected());
    EXPECT_FALSE(watcher.Poll());

    watcher.Start();
    const auto start = std::chrono::steady_clock::now();
    watcher.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60)) << "joined without a full wait";
    EXPECT_EQ(calls, 0);
    qz::al::CloseDevice();
    EXPECT_FALSE(qz::al::IsDeviceConnected());
}

TEST(DeviceWatcher, ReportsANewFirstDeviceAndADisconnectUnderFreshIds)
{
    std::string name = "Speakers";
    bool connected = true;
    std::vector<std::u16string> reports;
    qz::al::CDeviceWatcher watcher([&](const std::u16string& id) { reports.push_back(id); }, 1000,
                                   {[&] { return name; }, [&] { return connected; }});
    EXPECT_FALSE(watcher.Poll());
    name = "Headset";
    EXPECT_TRUE(watcher.Poll());
    EXPECT_FALSE(watcher.Poll());
    connected = false; // unplugged while still listed first
    EXPECT_TRUE(watcher.Poll());
    EXPECT_FALSE(watcher.Poll()) << "one report per disconnect";
    connected = true;
    EXPECT_FALSE(watcher.Poll());
    name = "Speakers";
    EXPECT_TRUE(watcher.Poll());
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0], u"Headset");
    EXPECT_NE(reports[1], u"Headset") << "a disconnect is never taken for the device already in use";
    EXPECT_NE(reports[2], reports[1]);
}
