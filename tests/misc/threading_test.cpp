/*
 * Checks that StartThread runs a function detached with the argument it is given and refuses a
 * null function, and that CCriticalSection lets the thread holding it enter again while other
 * threads' TryEnter fails until every Enter has its Leave.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "misc/threading.h"
#include "platforms/os/event.h"

using namespace qz::misc;

namespace {

TEST(Threading, StartThreadRunsTheFunctionDetached)
{
    struct Job {
        qz::os::CEvent done;
        std::atomic<int> value{0};
    } job;
    ASSERT_TRUE(StartThread(
        [](void* arg) {
            auto* j = static_cast<Job*>(arg);
            j->value = 42;
            j->done.Set();
        },
        &job));
    job.done.Wait();
    EXPECT_EQ(job.value.load(), 42);
    EXPECT_FALSE(StartThread(nullptr, nullptr));
}

TEST(Threading, CriticalSectionIsReentrantAndExclusive)
{
    CCriticalSection lock;
    lock.Enter();
    EXPECT_TRUE(lock.TryEnter()); // the owner may enter again
    bool otherGotIn = true;
    std::thread other([&] { otherGotIn = lock.TryEnter(); });
    other.join();
    EXPECT_FALSE(otherGotIn);
    lock.Leave();
    // Two Leave calls match the Enter and the nested TryEnter, and only then can another thread
    // get in.
    lock.Leave();
    std::thread after([&] {
        otherGotIn = lock.TryEnter();
        if (otherGotIn) lock.Leave();
    });
    after.join();
    EXPECT_TRUE(otherGotIn);
}

} // namespace
