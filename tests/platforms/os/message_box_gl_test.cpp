// The system message box on the test run's display, opened again and again while other threads
// keep allocating: it opens every time, and closing its window ends the wait for it.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/x_display.h"
#include "platforms/os/message_box.h"

namespace {

// Ends every process this one started: a box that never opened leaves its waiter waiting.
void EndChildren()
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos)
            continue;
        char state = 0;
        long parent = 0;
        std::istringstream(line.substr(line.rfind(')') + 1)) >> state >> parent;
        if (parent == getpid())
            kill(pid_t(std::stol(entry.path().filename().string())), SIGKILL);
    }
}

TEST(MessageBoxTest, OpensEveryTimeWhileOtherThreadsAllocate)
{
    if (!qz::os::DisplayAvailable())
        GTEST_SKIP() << "needs the X display of the test run";
    std::atomic<bool> stop{false};
    std::vector<std::thread> busy;
    for (int i = 0; i < 4; ++i)
        busy.emplace_back([&stop] {
            while (!stop) {
                std::vector<std::unique_ptr<char[]>> blocks;
                for (int k = 0; k < 64; ++k)
                    blocks.emplace_back(new char[size_t(16 + 8 * k)]);
            }
        });
    qz::testing::XFrame screen;
    ASSERT_TRUE(screen.HasDisplay()) << "the test cannot see the display";
    for (int round = 0; round < 10 && !HasFailure(); ++round) {
        const std::string caption = "qz box " + std::to_string(getpid()) + "." + std::to_string(round);
        std::atomic<int> result{-1};
        std::thread box([&] { result = qz::os::ShowSystemMessageBox(caption.c_str(), "Shown while threads allocate", nullptr); });
        // Until the box shows or the call ends without it (its reason is on standard error).
        Window window = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!(window = screen.Find(caption)) && result == -1 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_NE(window, 0u) << "round " << round << ": the box did not open; "
                              << (result == -1 ? "the call still waits" : "the call returned " + std::to_string(result));
        if (window)
            screen.Close(window);
        else
            EndChildren();
        box.join();
        EXPECT_EQ(result.load(), window ? 1 : 0) << "round " << round;
    }
    stop = true;
    for (std::thread& t : busy)
        t.join();
}

} // namespace
