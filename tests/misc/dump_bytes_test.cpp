/*
 * Checks the four ways CDumpBytes can hold a byte range. Borrowed bytes are used in place and
 * never released. Adopted or copied bytes are owned and freed by the holder. Lent bytes are handed
 * back once to the lender's release callback. Lender records each pointer its callback receives,
 * so the tests can see exactly when and how often lent bytes go back. The later tests cover reset,
 * assignment, moves, Detach and Align.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "misc/dump_bytes.h"

using qz::misc::CDumpBytes;

namespace {

// A lender that counts what comes back to it.
struct Lender {
    std::vector<const void*> released;
    // The lender pointer given to Lend comes back as the first argument, which is how the callback
    // finds the Lender to record into.
    static void Release(void* lender, const void* data) { static_cast<Lender*>(lender)->released.push_back(data); }
};

CDumpBytes LendFrom(Lender& lender, const void* data, size_t size)
{
    return CDumpBytes::Lend(data, size, &Lender::Release, &lender);
}

void* MallocCopy(const char* text)
{
    // Only the characters are copied, without a terminator, so the block size matches the size
    // passed to Adopt.
    const size_t size = std::strlen(text);
    // The block comes from malloc because an owned block is released with std::free, as the Detach
    // test does by hand.
    void* block = std::malloc(size);
    std::memcpy(block, text, size);
    return block;
}

} // namespace

TEST(DumpBytes, EmptyByDefaultAndForNullData)
{
    Lender lender;
    const CDumpBytes none;
    EXPECT_TRUE(none.Empty());
    EXPECT_EQ(none.Data(), nullptr);
    EXPECT_EQ(none.Size(), 0u);
    EXPECT_FALSE(none.IsOwned());
    EXPECT_FALSE(none.IsLent());
    // A null pointer yields an empty holder whatever size is passed, and a null lent range is
    // never handed back.
    CDumpBytes made[] = {CDumpBytes::Borrow(nullptr, 5), CDumpBytes::Adopt(nullptr, 5), CDumpBytes::Copy(nullptr, 5),
                         LendFrom(lender, nullptr, 5)};
    for (const CDumpBytes& b : made) {
        EXPECT_TRUE(b.Empty());
        EXPECT_EQ(b.Size(), 0u);
        EXPECT_FALSE(b.IsOwned());
        EXPECT_FALSE(b.IsLent());
    }
    EXPECT_TRUE(lender.released.empty()) << "nothing lent, nothing given back";
}

TEST(DumpBytes, BorrowedBytesAreUsedInPlaceAndNeverGivenBack)
{
    const char text[] = "borrowed";
    {
        CDumpBytes b = CDumpBytes::Borrow(text, sizeof text);
        EXPECT_EQ(b.Data(), reinterpret_cast<const uint8_t*>(text));
        EXPECT_EQ(b.Size(), sizeof text);
        EXPECT_FALSE(b.IsOwned());
        EXPECT_FALSE(b.IsLent());
        b.Reset(); // a stack buffer: freeing it would be caught by the sanitizer
        EXPECT_TRUE(b.Empty());
    }
    EXPECT_STREQ(text, "borrowed");
}

TEST(DumpBytes, AdoptedAndCopiedBlocksAreOwnedAndFreed)
{
    CDumpBytes adopted = CDumpBytes::Adopt(MallocCopy("block"), 5);
    EXPECT_TRUE(adopted.IsOwned());
    EXPECT_EQ(std::memcmp(adopted.Data(), "block", 5), 0);

    const char text[] = "copy me";
    CDumpBytes copy = CDumpBytes::Copy(text, sizeof text);
    EXPECT_TRUE(copy.IsOwned());
    EXPECT_NE(copy.Data(), reinterpret_cast<const uint8_t*>(text));
    EXPECT_EQ(copy.Size(), sizeof text);
    EXPECT_EQ(std::memcmp(copy.Data(), text, sizeof text), 0);

    // An empty image still gets an address of its own, so it is not taken for "nothing".
    CDumpBytes zero = CDumpBytes::Copy(text, 0);
    EXPECT_FALSE(zero.Empty());
    EXPECT_TRUE(zero.IsOwned());
    EXPECT_EQ(zero.Size(), 0u);
    // The leak check of the test build sees that all three blocks are freed.
}

TEST(DumpBytes, LentBytesGoBackOnceWhenResetAssignedOverOrDestroyed)
{
    Lender lender;
    const char a[] = "a", b[] = "b", c[] = "c";
    {
        CDumpBytes bytes = LendFrom(lender, a, 1);
        EXPECT_TRUE(bytes.IsLent());
        EXPECT_FALSE(bytes.IsOwned());
        bytes.Reset();
        // The first reset hands a back straight away.
        ASSERT_EQ(lender.released, std::vector<const void*>{a});
        bytes.Reset();
        EXPECT_EQ(lender.released.size(), 1u) << "a second reset gives nothing back";

        bytes = LendFrom(lender, b, 1);
        bytes = LendFrom(lender, c, 1); // b goes back when c takes its place
        ASSERT_EQ(lender.released, (std::vector<const void*>{a, b}));
    }
    EXPECT_EQ(lender.released, (std::vector<const void*>{a, b, c})) << "c goes back with the holder";
}

TEST(DumpBytes, MovesHandOverWithoutGivingBack)
{
    Lender lender;
    const char text[] = "moved";
    CDumpBytes first = LendFrom(lender, text, sizeof text);
    CDumpBytes second(std::move(first));
    EXPECT_TRUE(first.Empty()); // NOLINT(bugprone-use-after-move): a moved-from holder is empty
    EXPECT_TRUE(second.IsLent());
    EXPECT_EQ(second.Data(), reinterpret_cast<const uint8_t*>(text));
    CDumpBytes third;
    third = std::move(second);
    EXPECT_TRUE(second.Empty()); // NOLINT(bugprone-use-after-move)
    // Neither move handed anything back; only the final holder's reset does.
    EXPECT_TRUE(lender.released.empty());
    third.Reset();
    EXPECT_EQ(lender.released, std::vector<const void*>{text});
}

TEST(DumpBytes, DetachForgetsWithoutGivingBack)
{
    Lender lender;
    const char text[] = "kept";
    CDumpBytes bytes = LendFrom(lender, text, sizeof text);
    // Detach returns the pointer and empties the holder without calling the release callback, so
    // the later Reset has nothing to give back.
    EXPECT_EQ(bytes.Detach(), reinterpret_cast<const uint8_t*>(text));
    EXPECT_TRUE(bytes.Empty());
    bytes.Reset();
    EXPECT_TRUE(lender.released.empty());

    CDumpBytes owned = CDumpBytes::Adopt(MallocCopy("mine"), 4);
    std::free(const_cast<uint8_t*>(owned.Detach())); // the caller answers for the block now
    EXPECT_TRUE(owned.Empty());
}

TEST(DumpBytes, AlignCopiesOnlyWhatIsOffTheBoundary)
{
    alignas(64) uint8_t buffer[80];
    for (size_t i = 0; i < sizeof buffer; ++i)
        buffer[i] = uint8_t(i);

    struct Case {
        size_t offset;
        size_t alignment;
        bool copied;
    };
    // A copy is expected exactly when the offset is not a multiple of the alignment, and
    // alignments 0 and 1 never force one. The buffer is 64-aligned, so buffer + offset has the
    // offset's alignment. For example, offset 16 with alignment 64 copies, because 16 % 64 is 16.
    const Case cases[] = {
        {0, 4, false}, {4, 4, false}, {1, 4, true},  {2, 2, false}, {3, 2, true},
        {5, 1, false}, {0, 0, false}, {16, 64, true}, {0, 64, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << ", alignment " << c.alignment);
        Lender lender;
        const uint8_t* original = buffer + c.offset;
        CDumpBytes bytes = LendFrom(lender, original, 16);
        // Align returns true both when it copies and when the bytes already sit on the boundary.
        ASSERT_TRUE(bytes.Align(c.alignment));
        EXPECT_EQ(bytes.Size(), 16u);
        EXPECT_EQ(std::memcmp(bytes.Data(), original, 16), 0);
        if (c.copied) {
            EXPECT_NE(bytes.Data(), original);
            // Only copied cases reach this modulo, and none of them has alignment 0.
            EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes.Data()) % c.alignment, 0u);
            EXPECT_TRUE(bytes.IsOwned());
            EXPECT_EQ(lender.released, std::vector<const void*>{original}) << "the original goes back at once";
        } else {
            EXPECT_EQ(bytes.Data(), original);
            EXPECT_TRUE(bytes.IsLent());
            EXPECT_TRUE(lender.released.empty());
        }
    }

    // Borrowed bytes are copied the same way (and never given back); nothing to align is fine.
    CDumpBytes borrowed = CDumpBytes::Borrow(buffer + 1, 8);
    ASSERT_TRUE(borrowed.Align(8));
    EXPECT_TRUE(borrowed.IsOwned());
    // The copy starts at buffer[1], whose value is 1.
    EXPECT_EQ(borrowed.Data()[0], 1);
    CDumpBytes none;
    // An empty holder aligns without work and stays empty.
    EXPECT_TRUE(none.Align(16));
    EXPECT_TRUE(none.Empty());
}
