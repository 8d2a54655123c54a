#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "misc/pooled_string.h"

namespace {

using qz::misc::CPooledString;

// Sweeps every unused entry out of the store (a large entry dropped at once is all waste), so a
// test starts from known counters.
void SweepStore()
{
    { CPooledString big(std::string(5000, '#')); }
}

TEST(PooledString, EqualTextsShareAnEntry)
{
    CPooledString a("texture");
    CPooledString b(std::string("texture"));
    CPooledString c = a;
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.c_str(), b.c_str());
    EXPECT_TRUE(a == c);
    EXPECT_FALSE(a == CPooledString("textures"));
    EXPECT_TRUE(a < CPooledString("textures"));
    EXPECT_TRUE(a == std::string("texture"));
    EXPECT_TRUE(a == "texture");
    EXPECT_TRUE(a < "textures");
    EXPECT_TRUE(CPooledString() == CPooledString(static_cast<const char*>(nullptr)));
    EXPECT_STREQ(CPooledString().c_str(), "");
}

TEST(PooledString, CountersAndCollection)
{
    SweepStore();
    ASSERT_EQ(CPooledString::TotalBytes(), 0u);
    ASSERT_EQ(CPooledString::EntryCount(), 0u);

    std::vector<std::optional<CPooledString>> held;
    for (char c = 'a'; c < 'a' + 10; ++c)
        held.emplace_back(CPooledString(std::string(499, c)));
    EXPECT_EQ(CPooledString::TotalBytes(), 5000u);
    EXPECT_EQ(CPooledString::LiveBytes(), 5000u);

    held[0].reset(); // 10% unused: kept
    EXPECT_EQ(CPooledString::EntryCount(), 10u);
    EXPECT_EQ(CPooledString::LiveBytes(), 4500u);
    EXPECT_EQ(CPooledString::TotalBytes(), 5000u);

    held[1].reset(); // 20% unused: both swept
    EXPECT_EQ(CPooledString::EntryCount(), 8u);
    EXPECT_EQ(CPooledString::TotalBytes(), 4000u);
    EXPECT_EQ(CPooledString::LiveBytes(), 4000u);

    held[2].reset(); // below 4097 bytes the store is never swept
    held[3].reset();
    EXPECT_EQ(CPooledString::EntryCount(), 8u);
    EXPECT_EQ(CPooledString::TotalBytes(), 4000u);
    EXPECT_EQ(CPooledString::LiveBytes(), 3000u);

    // A dropped entry that was kept is revived by the next handle for its text.
    CPooledString again(std::string(499, 'c'));
    EXPECT_EQ(CPooledString::LiveBytes(), 3500u);
    EXPECT_EQ(CPooledString::EntryCount(), 8u);
}

// Assigning a new text whose old one is then dropped and swept: the new entry must survive.
TEST(PooledString, AssignmentSurvivesTheSweepItTriggers)
{
    SweepStore();
    CPooledString handle(std::string(5000, 'z'));
    handle = "fresh";
    EXPECT_STREQ(handle.c_str(), "fresh");
    EXPECT_EQ(CPooledString::EntryCount(), 1u);
    EXPECT_EQ(CPooledString::TotalBytes(), 6u);
    EXPECT_EQ(CPooledString::LiveBytes(), 6u);

    CPooledString other(std::string(5000, 'y'));
    other = handle;
    EXPECT_TRUE(other == handle);
    other = std::string(4200, 'x');
    handle = other;
    EXPECT_EQ(CPooledString::EntryCount(), 2u); // "fresh" is unused but only 6 of 4207 bytes
    EXPECT_EQ(CPooledString::LiveBytes(), 4201u);

    // The only holder of a large entry assigned to itself: dropping first would sweep the entry.
    CPooledString lone(std::string(5000, 'w'));
    handle = std::string();
    other = std::string();
    lone = lone;
    EXPECT_EQ(lone.str(), std::string(5000, 'w'));
    EXPECT_EQ(CPooledString::LiveBytes(), 5001u + 1u); // lone, and the empty text of the other two
}

TEST(PooledString, GetFileExtension)
{
    using qz::misc::GetFileExtension;
    EXPECT_EQ(GetFileExtension("image.png"), "png");
    EXPECT_EQ(GetFileExtension("archive.tar.gz"), "gz");
    EXPECT_EQ(GetFileExtension("noext"), "noext");
    EXPECT_EQ(GetFileExtension("name."), "");
    EXPECT_EQ(GetFileExtension(""), "");
}

} // namespace
