/*
 * Tests CRefCountedObj held through boost::intrusive_ptr. Tracked raises a counter owned by the
 * test in its destructor, so each test can see exactly when the object was deleted and that it was
 * deleted only once.
 */
#include <gtest/gtest.h>

#include <vector>

#include "misc/ref_counted_obj.h"

namespace {

struct Tracked : qz::misc::CRefCountedObj {
    explicit Tracked(int* deaths) : deaths(deaths) {}
    ~Tracked() override { ++*deaths; }
    int* deaths;
};

using TrackedPtr = boost::intrusive_ptr<Tracked>;

TEST(RefCountedObj, DeletedOnceWhenLastHolderLetsGo)
{
    int deaths = 0;
    TrackedPtr p(new Tracked(&deaths));
    TrackedPtr q = qz::misc::IntrusivePtrCopy(p);
    EXPECT_EQ(p->GetRefCount(), 2u);
    q.reset();
    EXPECT_EQ(deaths, 0);
    p.reset();
    EXPECT_EQ(deaths, 1);

    TrackedPtr empty;
    TrackedPtr copy = qz::misc::IntrusivePtrCopy(empty);
    EXPECT_FALSE(copy);
}

TEST(RefCountedObj, CopyStartsWithoutHolders)
{
    int deaths = 0;
    TrackedPtr p(new Tracked(&deaths));
    Tracked copy(*p);
    EXPECT_EQ(copy.GetRefCount(), 0u);
    EXPECT_EQ(p->GetRefCount(), 1u);
}

// An 8-bit count would wrap at the 256th holder and free the object while it is still held.
TEST(RefCountedObj, ManyHoldersKeepTheObjectAlive)
{
    int deaths = 0;
    // All 300 slots copy one pointer, so the count reaches 300, past what an 8-bit count holds;
    // resize(1) drops 299 holders and the object must survive until clear drops the last.
    std::vector<TrackedPtr> holders(300, TrackedPtr(new Tracked(&deaths)));
    EXPECT_EQ(holders.front()->GetRefCount(), 300u);
    holders.resize(1);
    EXPECT_EQ(deaths, 0);
    holders.clear();
    EXPECT_EQ(deaths, 1);
}

} // namespace
