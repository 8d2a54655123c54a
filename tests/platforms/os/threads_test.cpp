/*
 * Tests the OS thread primitives: auto-reset and manual-reset events, waking a waiting thread,
 * random GUIDs, process affinity, backtraces, and the message box with and without its hook. Each
 * test stands alone. The affinity test restores the mask it read, and the message box test clears
 * its hook at the end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "platforms/os/backtrace.h"
#include "platforms/os/event.h"
#include "platforms/os/guid.h"
#include "platforms/os/message_box.h"
#include "platforms/os/threads.h"

using namespace qz::os;

namespace {

TEST(OsEvent, AutomaticResetReleasesOneWaitPerSignal)
{
    CEvent event;
    EXPECT_FALSE(event.WaitFor(0));
    event.Set();
    // Two Sets before any wait still release only one WaitFor, and the event is unsignalled again
    // afterwards.
    event.Set(); // signals do not pile up
    EXPECT_TRUE(event.WaitFor(0));
    EXPECT_FALSE(event.WaitFor(0));

    // Built with both flags true, the event starts signalled and stays so across waits until
    // Reset.
    CEvent manual(true, true);
    EXPECT_TRUE(manual.WaitFor(0));
    EXPECT_TRUE(manual.WaitFor(0));
    manual.Reset();
    EXPECT_FALSE(manual.WaitFor(0));
}

TEST(OsEvent, WakesAWaitingThread)
{
    CEvent ready, go;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        ready.Set();
        go.Wait();
        done = true;
    });
    // Once ready is signalled the worker is running, and done stays false until go is set.
    ready.Wait();
    EXPECT_FALSE(done.load());
    go.Set();
    worker.join();
    EXPECT_TRUE(done.load());
}

TEST(OsGuid, RandomVersionFourGuids)
{
    std::set<std::tuple<uint32_t, uint16_t, uint16_t>> seen;
    for (int i = 0; i < 50; ++i) {
        Guid g;
        ASSERT_TRUE(NewGuid(g));
        // The top four bits of data3 must hold version 4, and the top two bits of data4[0] must be
        // 10. The first three fields of all 50 GUIDs must differ.
        EXPECT_EQ(g.data3 >> 12, 4);
        EXPECT_EQ(g.data4[0] & 0xC0, 0x80);
        seen.insert({g.data1, g.data2, g.data3});
    }
    EXPECT_EQ(seen.size(), 50u);
}

TEST(OsAffinity, ReadAndRestore)
{
    uint64_t mask = 0;
    ASSERT_TRUE(GetProcessAffinity(mask));
    EXPECT_NE(mask, 0u);
    // Isolates the lowest set bit: for mask 0b1100, ~mask + 1 ends in 0100, and the AND leaves
    // 0b0100.
    const uint64_t lowest = mask & (~mask + 1);
    std::thread other([] {});
    EXPECT_TRUE(SetProcessAffinity(lowest));
    uint64_t now = 0;
    ASSERT_TRUE(GetProcessAffinity(now));
    EXPECT_EQ(now, lowest);
    EXPECT_TRUE(SetProcessAffinity(mask));
    // An empty mask is rejected; the original mask has already been restored by this point.
    EXPECT_FALSE(SetProcessAffinity(0));
    other.join();
}

TEST(OsBacktrace, NamesTheCallers)
{
    std::vector<StackFrame> frames = CaptureBacktrace(50);
    ASSERT_GE(frames.size(), 2u);
    EXPECT_NE(frames[0].address, nullptr);
    EXPECT_FALSE(frames[0].symbol.empty());
    // A limit of 0 frames yields an empty list.
    EXPECT_TRUE(CaptureBacktrace(0).empty());
}

TEST(OsMessageBox, NoDisplayNoBox)
{
    // Tests run with SDL's dummy video driver: the call returns at once.
    ASSERT_FALSE(DisplayAvailable());
    EXPECT_EQ(ShowMessageBox("Error", "text"), 0);

    // The hook lambda has no captures, so what it receives is kept in a static.
    static std::string seen;
    SetMessageBoxHook([](const char* caption, const char* text) {
        seen = std::string(caption) + "|" + text;
        return 1;
    });
    EXPECT_EQ(ShowMessageBox("Warning", "hello"), 1);
    EXPECT_EQ(seen, "Warning|hello");
    // Clears the hook so later calls get the default behaviour again.
    SetMessageBoxHook(nullptr);
}

} // namespace
