/*
 * Checks CTimeManager and its tree of group timers and timers, using a millisecond clock that the
 * test moves by hand and passes to the constructor as a callback. Step advances that clock and
 * calls Update once, so every frame sees exactly the time the test chose. The cases cover several
 * behaviours: the first frame's delta counts from creation, and integer speed factors multiply
 * down the tree. Pauses are counted, and paused time and the excess of over-long frames are
 * skipped. The tests also cover precision after long runs, names and removal, cloning, and the
 * CTimerWrapper and CGroupTimerWrapper owners, which clone on copy and remove on Reset.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/time_manager.h"
#include "core/timer_wrapper.h"

using namespace qz::core;

namespace {

// A manager on a clock the test moves by hand.
class TimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starting at 1000 rather than 0 shows that times count from creation: after Step(100) the
        // time is 100, not 1100.
        m_Now = 1000.0;
        // The lambda captures this, so the manager must not outlive m_Now; the unique_ptr member
        // is destroyed along with the fixture.
        m_Manager = std::make_unique<CTimeManager>([this] { return m_Now; });
    }
    // Advances the clock and runs one frame.
    void Step(double ms)
    {
        m_Now += ms;
        m_Manager->Update();
    }
    double m_Now = 0;
    std::unique_ptr<CTimeManager> m_Manager;
};

TEST_F(TimeTest, FirstUpdateCarriesAllTheTimeSinceCreation)
{
    EXPECT_EQ(m_Manager->GetTime(), 0);
    Step(100);
    EXPECT_EQ(m_Manager->GetFrameTime(), 100);
    EXPECT_EQ(m_Manager->GetTime(), 100);
    // The global g_AppTime follows the manager's application time after each Update.
    EXPECT_EQ(g_AppTime, 100);
    Step(16);
    EXPECT_EQ(m_Manager->GetFrameTime(), 16);
    EXPECT_EQ(m_Manager->GetAppTime(), 116);
}

TEST_F(TimeTest, AQuickFirstUpdateNeitherLosesTimeNorRunsBackwards)
{
    CTimer* timer = m_Manager->AttachTimer();
    Step(5); // a first frame shorter than any start-up lag
    EXPECT_EQ(m_Manager->GetFrameTime(), 5);
    EXPECT_EQ(timer->GetTime(), 5);
    // The manager's time must never go negative.
    EXPECT_GE(m_Manager->GetTime(), 0);
}

TEST_F(TimeTest, SpeedFactorsMultiplyDownTheTree)
{
    CGroupTimer* outer = m_Manager->AttachGroupTimer("outer");
    CGroupTimer* inner = outer->AttachGroupTimer("inner");
    outer->SetK(3);
    inner->SetK(2);
    CTimer* fast = inner->AttachTimer();
    CTimer* stopped = m_Manager->AttachTimer();
    stopped->SetK(0.5f); // truncates to 0
    CTimer* backwards = m_Manager->AttachTimer();
    backwards->SetK(-1.9f);
    // Speed factors multiply: 10 ms × 3 (outer) × 2 (inner) gives 60 for inner. fast keeps its own
    // factor of 1 and so also gets 60, both in total time and in the frame delta.
    Step(10);
    EXPECT_EQ(inner->GetTime(), 60);
    EXPECT_EQ(fast->GetTime(), 60);
    EXPECT_EQ(fast->GetFrameDelta(), 60);
    EXPECT_EQ(stopped->GetTime(), 0);
    // Factors truncate toward zero, so -1.9 becomes -1 and the timer runs backwards: -10 after a
    // 10 ms step.
    EXPECT_EQ(backwards->GetK(), -1.0f);
    EXPECT_EQ(backwards->GetTime(), -10);
}

TEST_F(TimeTest, SpeedFactorIsHeldToItsRange)
{
    CTimer* timer = m_Manager->AttachTimer();
    const struct {
        float in, out;
    } cases[] = {{1.9f, 1}, {-0.5f, 0}, {127, 127}, {128, 127}, {200, 127}, {-128, -128}, {-300, -128}, {1e30f, 127}};
    for (const auto& c : cases) {
        timer->SetK(c.in);
        EXPECT_EQ(timer->GetK(), c.out) << c.in;
        m_Manager->GetRootGroup()->SetK(c.in);
        EXPECT_EQ(m_Manager->GetRootGroup()->GetK(), c.out) << c.in;
    }
}

TEST_F(TimeTest, PausesAreCountedAndSaturate)
{
    CGroupTimer* group = m_Manager->AttachGroupTimer("g");
    CGroupTimer* child = group->AttachGroupTimer("c");
    CTimer* timer = child->AttachTimer();
    // Pauses are counted: two pauses and one resume still leave the group paused.
    group->Pause(true);
    group->Pause(true);
    group->Pause(false);
    EXPECT_TRUE(group->IsPaused());
    Step(20);
    Step(10);
    EXPECT_EQ(timer->GetTime(), 0); // a paused ancestor freezes everything below
    // A descendant group's frame delta is also 0 while an ancestor is paused.
    EXPECT_EQ(child->GetFrameDelta(), 0);
    group->Pause(false);
    group->Pause(false); // no effect at 0
    EXPECT_FALSE(group->IsPaused());
    Step(10);
    EXPECT_EQ(timer->GetTime(), 10);

    // 300 nested pauses never wrap back to running; the count stops at 255.
    for (int i = 0; i < 300; ++i) timer->Pause(true);
    EXPECT_TRUE(timer->IsPaused());
    // After 300 pauses the count is held at 255; 254 resumes leave 1, and the next resume frees
    // the timer.
    for (int i = 0; i < 254; ++i) timer->Pause(false);
    EXPECT_TRUE(timer->IsPaused());
    timer->Pause(false);
    EXPECT_FALSE(timer->IsPaused());
}

TEST_F(TimeTest, ResumingSkipsTheTimeSpentPaused)
{
    Step(20);
    Step(16);
    const int before = m_Manager->GetTime();
    m_Manager->Pause(true);
    // The clock moves with no Update between pause and resume. The 10000 ms must not show up in
    // the next frame, which reads only the 16 ms step.
    m_Now += 10000; // inactive: no updates
    m_Manager->Pause(false);
    Step(16);
    EXPECT_EQ(m_Manager->GetFrameTime(), 16);
    EXPECT_EQ(m_Manager->GetTime(), before + 16);

    // Paused by a script while updates go on: the application time runs, the root stands.
    m_Manager->Pause(true);
    const int app = m_Manager->GetAppTime();
    Step(50);
    EXPECT_EQ(m_Manager->GetAppTime(), app);
    // With the manager paused but still updating, Step(50) leaves GetAppTime unchanged and
    // GetFrameTime at 0. GetTime still moves from before+16 to before+66.
    EXPECT_EQ(m_Manager->GetTime(), before + 66);
    EXPECT_EQ(m_Manager->GetFrameTime(), 0);
}

TEST_F(TimeTest, AMaxStepSkipsTheRestOfALongFrameAsPausedTimeIsSkipped)
{
    Step(16);
    CTimer* timer = m_Manager->AttachTimer();
    const int time = m_Manager->GetTime(), app = m_Manager->GetAppTime();
    m_Manager->SetMaxStep(100);
    Step(3000); // one frame of a stalled machine
    // A 3000 ms frame is cut to the 100 ms limit, and the other 2900 ms are lost rather than
    // carried forward.
    EXPECT_EQ(m_Manager->GetFrameTime(), 100);
    EXPECT_EQ(m_Manager->GetTime(), time + 100);
    EXPECT_EQ(m_Manager->GetAppTime(), app + 100);
    Step(40); // shorter frames pass whole, and nothing of the skipped time comes back
    EXPECT_EQ(m_Manager->GetFrameTime(), 40);
    EXPECT_EQ(m_Manager->GetTime(), time + 140);
    // The timer was attached after the first frame, so it has 100 + 40 = 140.
    EXPECT_EQ(timer->GetTime(), 140);
    m_Manager->SetMaxStep(0); // no limit again
    Step(3000);
    EXPECT_EQ(m_Manager->GetFrameTime(), 3000);
    EXPECT_EQ(m_Manager->GetTime(), time + 3140);
    m_Manager->SetMaxStep(-5);
    // A negative limit is stored as 0, which means no limit.
    EXPECT_EQ(m_Manager->GetMaxStep(), 0);
}

TEST_F(TimeTest, SinglePrecisionAfterHoursOfRunning)
{
    // The time since creation becomes 2^24 + 1000 ms. Above 2^24, a single-precision float holds
    // only even integers, so single 1 ms steps come out as 0 or 2. Over four steps they must still
    // add up to exactly 4.
    m_Now = 1000.0 + (1 << 24) + 1000; // past 2^24 ms of application time
    m_Manager->Update();
    int steps[4];
    for (int& s : steps) {
        Step(1);
        s = m_Manager->GetFrameTime();
    }
    EXPECT_EQ(steps[0] + steps[1] + steps[2] + steps[3], 4);
    for (int s : steps) EXPECT_TRUE(s == 0 || s == 2) << s;
}

TEST_F(TimeTest, NamesAndRemoval)
{
    CGroupTimer* first = m_Manager->AttachGroupTimer("main");
    CGroupTimer* second = m_Manager->AttachGroupTimer("main");
    // Two groups share the name "main", and name lookup returns the one attached later; an empty
    // or unknown name finds nothing.
    EXPECT_EQ(m_Manager->GetTimer("main"), second);
    EXPECT_EQ(m_Manager->GetTimer(""), nullptr);
    EXPECT_EQ(m_Manager->GetTimer("none"), nullptr);
    // Among children with equal names, the lookup returns the group at the lower address.
    EXPECT_EQ(m_Manager->GetRootGroup()->GetChildGroupTimer("main"), first < second ? first : second);
    EXPECT_EQ(m_Manager->GetRootGroup()->GetChildGroupTimer(""), nullptr);
    first->Destroy();
    EXPECT_EQ(m_Manager->GetTimer("main"), second) << "the name stays with the group that took it later";
    EXPECT_TRUE(m_Manager->HoldsGroup(second));

    CGroupTimer* child = second->AttachGroupTimer("child");
    CTimer* inChild = child->AttachTimer();
    CTimer* inSecond = second->AttachTimer();
    // Removing a group removes its whole subtree, including child groups, timers and their names.
    m_Manager->RemoveGroupTimer(second);
    EXPECT_EQ(m_Manager->GetTimer("main"), nullptr) << "its own name goes with it";
    EXPECT_FALSE(m_Manager->HoldsGroup(child));
    EXPECT_FALSE(m_Manager->HoldsTimer(inChild));
    EXPECT_FALSE(m_Manager->HoldsTimer(inSecond));
    EXPECT_EQ(m_Manager->GetTimer("child"), nullptr);
    // Removing an object that is already gone, or removing the root, changes nothing. The Step
    // that follows shows the manager still updates afterwards.
    m_Manager->RemoveGroupTimer(second); // again: nothing
    m_Manager->RemoveTimer(inChild);
    m_Manager->RemoveGroupTimer(m_Manager->GetRootGroup()); // the root stays
    Step(10);
    EXPECT_TRUE(m_Manager->GetRootGroup()->GetChildren().empty());
}

TEST_F(TimeTest, ClonesCopyStateAndSubtrees)
{
    CGroupTimer* group = m_Manager->AttachGroupTimer("g");
    group->SetK(2);
    group->SetTime(40);
    group->Pause(true);
    CTimer* timer = group->AttachTimer();
    timer->SetTime(7);
    group->AttachGroupTimer("sub")->AttachTimer()->SetTime(9);

    // A null parent places the clone under the root. The clone has no name but copies the factor,
    // time, pause state, timers and child groups.
    CGroupTimer* copy = group->Clone(nullptr);
    EXPECT_EQ(copy->GetParent(), m_Manager->GetRootGroup());
    EXPECT_TRUE(copy->GetId().Empty());
    EXPECT_EQ(copy->GetK(), 2.0f);
    EXPECT_EQ(copy->GetTime(), 40);
    EXPECT_TRUE(copy->IsPaused());
    ASSERT_EQ(copy->GetTimers().size(), 1u);
    EXPECT_EQ((*copy->GetTimers().begin())->GetTime(), 7);
    ASSERT_EQ(copy->GetChildren().size(), 1u);
    EXPECT_EQ((*(*copy->GetChildren().begin())->GetTimers().begin())->GetTime(), 9);

    // The clone copies only "sub", not the new copy of itself.
    CGroupTimer* inside = group->Clone(group); // a copy inside itself does not copy itself again
    EXPECT_EQ(inside->GetChildren().size(), 1u);
    CGroupTimer* sub = m_Manager->GetTimer("sub");
    CGroupTimer* deeper = group->Clone(sub); // nor does a copy inside one of its children
    EXPECT_EQ(deeper->GetParent(), sub);
    EXPECT_EQ(deeper->GetChildren().size(), 2u); // the copies of "sub" and of the first clone
    deeper->Destroy();
    // SetParent refuses to place the root under one of its own descendants. A null parent moves
    // the group to the root, which leaves group with only "sub".
    EXPECT_FALSE(m_Manager->GetRootGroup()->SetParent(inside)); // no loops
    EXPECT_TRUE(inside->SetParent(nullptr));
    EXPECT_EQ(group->GetChildren().size(), 1u);

    CTimer* moved = m_Manager->AttachTimer();
    // SetGroup moves the timer into another group, and a null group detaches it from every group.
    moved->SetGroup(copy);
    EXPECT_EQ(copy->GetTimers().size(), 2u);
    moved->SetGroup(nullptr);
    Step(20);
    Step(10);
    EXPECT_EQ(moved->GetTime(), 0); // a timer outside every group stands still
}

TEST_F(TimeTest, WrappersOwnTheirTimersAndNoticeRemoval)
{
    CGroupTimer* group = m_Manager->AttachGroupTimer("g");
    CTimer* raw = group->AttachTimer();
    raw->SetTime(5);
    {
        CTimerWrapper held(raw);
        // Copying a wrapper clones its timer into the same group with the same time, so each
        // wrapper owns a separate timer.
        CTimerWrapper copy(held);
        ASSERT_NE(copy.Get(), nullptr);
        EXPECT_NE(copy.Get(), raw);
        EXPECT_EQ(copy->GetTime(), 5);
        EXPECT_EQ(copy->GetGroup(), group);
        // Reset removes the wrapped timer from the manager. When the block ends, destroying the
        // copy removes its clone, leaving the group empty.
        held.Reset();
        EXPECT_FALSE(m_Manager->HoldsTimer(raw));
        EXPECT_NE(copy.Get(), nullptr); // the copy runs on its own
    }
    EXPECT_TRUE(group->GetTimers().empty());

    // Removing the group behind the wrapper's back leaves it holding nothing, even when a new
    // timer reuses the address.
    CTimerWrapper stale(group->AttachTimer());
    CGroupTimerWrapper groupHolder(m_Manager->AttachGroupTimer("h"));
    CGroupTimerWrapper staleGroup(groupHolder->AttachGroupTimer("x"));
    // The wrapped timer goes with its group, and "x" goes with "h". Both wrappers then return
    // nullptr from Get.
    group->Destroy();
    groupHolder.Reset();
    EXPECT_EQ(stale.Get(), nullptr);
    EXPECT_EQ(staleGroup.Get(), nullptr);
    CTimer* fresh = m_Manager->AttachTimer();
    stale.Reset(); // must not remove `fresh`, whatever its address
    staleGroup.Reset();
    EXPECT_TRUE(m_Manager->HoldsTimer(fresh));

    CTimerWrapper none(nullptr);
    // Copying an empty wrapper gives another empty wrapper, with no clone.
    CTimerWrapper copyOfNone(none);
    EXPECT_EQ(copyOfNone.Get(), nullptr);

    CGroupTimerWrapper g1(m_Manager->AttachGroupTimer("w"));
    g1->AttachTimer()->SetTime(3);
    CGroupTimerWrapper g2;
    // Assignment clones the whole group, timers included, so g2 holds a different group whose
    // timer also reads 3.
    g2 = g1;
    ASSERT_NE(g2.Get(), nullptr);
    EXPECT_NE(g2.Get(), g1.Get());
    EXPECT_EQ((*g2->GetTimers().begin())->GetTime(), 3);
}

TEST(TimeManagerInstance, IsOneObjectOnTheSteadyClock)
{
    CTimeManager& a = CTimeManager::Instance();
    EXPECT_EQ(&a, &CTimeManager::Instance());
    EXPECT_NE(a.GetRootGroup(), nullptr);
    // The instance runs on the real steady clock, so only a non-negative reading can be checked.
    EXPECT_GE(a.GetRealTime(), 0.0f);
}

} // namespace
