// The X server the end-to-end tests run on takes every client while others come and go: a test
// searches it for windows over a connection of its own, many times a second, and a game that
// connects meanwhile (for its window or a message box) must find the display every time.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

TEST(XDisplayTest, TakesEveryClientWhileOthersComeAndGo)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs the X display of the test run";
    XInitThreads();
    constexpr int kClients = 3, kConnections = 200;
    std::atomic<int> refused{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&refused] {
            for (int i = 0; i < kConnections; ++i) {
                if (Display* display = XOpenDisplay(nullptr))
                    XCloseDisplay(display);
                else
                    ++refused;
            }
        });
    for (std::thread& t : clients)
        t.join();
    EXPECT_EQ(refused.load(), 0) << "of " << kClients * kConnections << " connections were refused";
}

} // namespace
