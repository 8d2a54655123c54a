/*
 * Checks that CInternedString keeps one shared record per distinct text in a process-wide pool,
 * and that it compares by record identity. Records are allocated in chunks, and existing records
 * never move.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "misc/interned_string.h"

namespace {

using qz::CInternedString;
using Name = CInternedString::PooledString;

TEST(InternedString, EqualTextsShareOneRecord)
{
    // The pool lives for the whole process, so counts are taken relative to its size before the
    // test.
    const size_t before = CInternedString::PoolSize();
    CInternedString a(Name("element_name"));
    Name source("element_name");
    source.UpdateHash();
    CInternedString b(source);
    EXPECT_EQ(&a.Get(), &b.Get());
    EXPECT_EQ(CInternedString::PoolSize(), before + 1);
    EXPECT_TRUE(a == b);
    // The record's cached hash equals the one computed on the separate source after UpdateHash.
    EXPECT_EQ(a.Get().CachedHash(), source.CachedHash());
    EXPECT_STREQ(a.c_str(), "element_name");

    // Missing one final character makes it a different text, which gets its own record.
    CInternedString c(Name("element_nam"));
    EXPECT_NE(&a.Get(), &c.Get());
    EXPECT_FALSE(a == c);
    EXPECT_EQ(CInternedString::PoolSize(), before + 2);
}

TEST(InternedString, RecordsHoldOnlyTheirText)
{
    CInternedString name(Name("abc"));
    EXPECT_EQ(name->Length(), 3u);
    EXPECT_EQ(name->CapacityField(), 4);
    CInternedString empty;
    EXPECT_EQ(empty->Length(), 0u);
    EXPECT_EQ(empty->CapacityField(), 2);
    // A default CInternedString and one made from "" share the same record.
    EXPECT_EQ(&empty.Get(), &CInternedString(Name("")).Get());
    EXPECT_TRUE(empty == CInternedString());
    EXPECT_FALSE(empty == name);
}

// Fills more than one chunk; every record stays where it was, readable, and safe to copy whole.
TEST(InternedString, ChunksGrowAndRecordsNeverMove)
{
    const size_t chunks = CInternedString::ChunkCount();
    std::vector<std::pair<const Name*, std::string>> made;
    char text[32];
    // Loop until two more chunks have been allocated, however many records that takes.
    for (int i = 0; CInternedString::ChunkCount() < chunks + 2; ++i) {
        std::snprintf(text, sizeof(text), "chunk_test_%06d", i);
        CInternedString name{Name(text)};
        const Name copy = name.Get(); // a plain copy of the full record size
        EXPECT_EQ(copy.Length(), std::string(text).size());
        made.emplace_back(&name.Get(), text);
    }
    ASSERT_GT(made.size(), 4000u);
    for (const auto& [record, text] : made) {
        CInternedString again{Name(text.c_str())};
        // Each handle was destroyed at the end of its iteration, yet the same text finds the same
        // address, so records stay in the pool after their handles go.
        ASSERT_EQ(&again.Get(), record) << text;
        ASSERT_STREQ(record->c_str(), text.c_str());
    }
}

} // namespace
