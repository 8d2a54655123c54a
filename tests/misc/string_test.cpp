#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "misc/string.h"

namespace {

using qz::String;

TEST(String, HashOfKnownTexts)
{
    struct Case {
        const char* text;
        uint16_t hash;
    };
    for (const Case& c : {Case{"", 1}, Case{"a", 0x0061}, Case{"ab", 0x6261}, Case{"abc", 0xB193}}) {
        qz::StringA24 s(c.text);
        s.UpdateHash();
        EXPECT_EQ(uint16_t(s.CachedHash()), c.hash) << c.text;
    }
    // Wide text hashes each element as one unit: "ab" -> 0x61 rotated, plus 0x62.
    qz::StringW28 w(u"ab");
    w.UpdateHash();
    EXPECT_EQ(uint16_t(w.CachedHash()), uint16_t(0x8030 + 0x62));
}

TEST(String, HashNeverZero)
{
    // A two-unit text whose rotation cancels exactly: h = rotr(0x0002) + 0xFFFF = 0x0001 + 0xFFFF = 0.
    const char bytes[] = {2, 0, char(0xFF), char(0xFF)};
    EXPECT_EQ(qz::StringHash(bytes, 4), 1);
}

TEST(String, EqualityByLengthHashAndText)
{
    qz::StringA24 a("settings");
    qz::StringA88 b("settings");
    EXPECT_EQ(a.CachedHash(), 0);
    EXPECT_TRUE(a == b); // equal text, different capacity
    EXPECT_NE(a.CachedHash(), 0); // first equality computes and keeps the hash
    EXPECT_EQ(a.CachedHash(), b.CachedHash());

    EXPECT_FALSE(a == qz::StringA24("setting"));  // length differs
    EXPECT_FALSE(a == qz::StringA24("settingz")); // same length, hash differs

    // Same length and same hash but different text: the text decides.
    qz::StringA24 c("ab");
    qz::StringA24 d("cd");
    c.UpdateHash();
    d.UpdateHash();
    auto& forged = const_cast<int16_t&>(reinterpret_cast<const int16_t*>(&d)[2]);
    forged = c.CachedHash();
    EXPECT_FALSE(c == d);

    // A stale hash is dropped by every change.
    qz::StringA24 e("ab");
    e.UpdateHash();
    e.Append("c");
    EXPECT_EQ(e.CachedHash(), 0);
    EXPECT_TRUE(e == qz::StringA40("abc"));
}

TEST(String, CompareIsUnsignedAndIgnoresHash)
{
    qz::StringA24 lo("a");
    qz::StringA24 hi("\xE9"); // above 0x7F: must sort after ASCII
    EXPECT_TRUE(lo < hi);
    EXPECT_TRUE(lo <= lo);
    EXPECT_TRUE(hi > lo);
    EXPECT_EQ(lo.Compare("a"), 0);
    EXPECT_EQ(lo.Compare("ab"), -1);
    EXPECT_EQ(qz::StringA24("b").Compare("a"), 1);
    EXPECT_TRUE(lo == "a");
    EXPECT_EQ(qz::StringW28(u"\xFFFF").Compare(u"a"), 1);
}

TEST(String, OverlongTextIsCutToCapacity)
{
    const std::string longText(200, 'x');
    qz::StringA24 s(longText.c_str());
    EXPECT_EQ(s.Length(), 23u);
    EXPECT_EQ(s.c_str()[23], 0);

    s.Assign("abc");
    s.Append(longText.c_str());
    EXPECT_EQ(s.Length(), 23u);
    EXPECT_EQ(std::string(s.c_str()), "abc" + std::string(20, 'x'));

    qz::StringA24 t = qz::StringA24("0123456789") + qz::StringA88(longText.c_str());
    EXPECT_EQ(t.Length(), 23u);

    // Assigning from a bigger string cuts the text and drops the other's hash.
    qz::StringA88 big(longText.c_str());
    big.UpdateHash();
    qz::StringA24 small;
    small = big;
    EXPECT_EQ(small.Length(), 23u);
    EXPECT_EQ(small.CachedHash(), 0);

    small.Resize(500, 'y');
    EXPECT_EQ(small.Length(), 23u);
    EXPECT_EQ(small.c_str()[23], 0);

    // A record read in place that claims more characters than it can hold is read only up to its size.
    qz::StringA24 claimed("short");
    const uint16_t bogus = 200;
    std::memcpy(static_cast<void*>(&claimed), &bogus, sizeof(bogus)); // the length field comes first
    qz::StringA88 copy(claimed);
    EXPECT_EQ(copy.Length(), 23u);
    copy.Clear();
    copy.Append(claimed);
    EXPECT_EQ(copy.Length(), 23u);

    qz::StringW28 w;
    std::u16string wide(100, u'w');
    w.Assign(wide.c_str());
    EXPECT_EQ(w.Length(), 27u);
    EXPECT_EQ(w.CapacityField(), 28);
}

TEST(String, EditingKeepsTerminatorAndResetsHash)
{
    qz::StringA24 s("hello");
    s.Resize(7, '!');
    EXPECT_STREQ(s.c_str(), "hello!!");
    s.Resize(4);
    EXPECT_STREQ(s.c_str(), "hell");
    s.Erase(1, 3);
    EXPECT_STREQ(s.c_str(), "hl");
    s.Erase(1, 99);
    EXPECT_STREQ(s.c_str(), "h");
    s.Erase(5, 9); // beyond the end: nothing
    EXPECT_STREQ(s.c_str(), "h");
    s.Assign("abcdef", 3);
    EXPECT_STREQ(s.c_str(), "abc");
    s.Assign(s.c_str() + 1); // overlapping source
    EXPECT_STREQ(s.c_str(), "bc");
    s.Append(s);
    EXPECT_STREQ(s.c_str(), "bcbc");
    s.Clear();
    EXPECT_EQ(s.Length(), 0u);
    EXPECT_STREQ(s.c_str(), "");
    s.UpdateHash();
    EXPECT_EQ(s.CachedHash(), 1);
}

// Records go to dumps byte for byte: after the text every element is zero, whatever the memory
// held before the string was made and whatever longer text it held before.
TEST(String, EverythingAfterTheTextIsZero)
{
    using S = qz::StringA24;
    auto tailIsZero = [](const S& s) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&s);
        const size_t from = size_t(reinterpret_cast<const unsigned char*>(s.c_str() + s.Length()) - bytes);
        for (size_t i = from; i < sizeof(S); ++i)
            if (bytes[i] != 0)
                return ::testing::AssertionFailure() << "byte " << i << " is " << int(bytes[i]);
        return ::testing::AssertionSuccess();
    };
    struct Case {
        const char* what;
        void (*make)(void* at);
        const char* text;
    } cases[] = {
        {"default", [](void* at) { new (at) S(); }, ""},
        {"from text", [](void* at) { new (at) S("hello"); }, "hello"},
        {"from a view", [](void* at) { new (at) S(std::string_view("hey")); }, "hey"},
        {"from another capacity", [](void* at) { new (at) S(qz::StringA88("wide")); }, "wide"},
        {"assigned shorter", [](void* at) { (new (at) S("a long text"))->Assign("ab"); }, "ab"},
        {"resized shorter", [](void* at) { (new (at) S("a long text"))->Resize(3); }, "a l"},
        {"erased", [](void* at) { (new (at) S("a long text"))->Erase(1, 7); }, "atext"},
        {"cleared", [](void* at) { (new (at) S("a long text"))->Clear(); }, ""},
        {"shortened, then appended", [](void* at) { (new (at) S("a long text"))->Assign("x").Append("y"); }, "xy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        alignas(S) unsigned char raw[sizeof(S)];
        std::memset(raw, 0xAB, sizeof raw);
        // The filled bytes must really be in memory when the string is made.
        asm volatile("" : : "r"(raw) : "memory");
        c.make(raw);
        const S& s = *std::launder(reinterpret_cast<S*>(raw));
        EXPECT_STREQ(s.c_str(), c.text);
        EXPECT_TRUE(tailIsZero(s));
    }
}

TEST(String, CopyKeepsHashAndIsPlainBytes)
{
    qz::StringA112 a("textures/scene1.png");
    a.UpdateHash();
    qz::StringA112 b(a);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof(a)), 0);
    qz::StringA88 c(a);
    EXPECT_EQ(c.CachedHash(), a.CachedHash());
    EXPECT_EQ(c.CapacityField(), 88);
}

TEST(String, Find)
{
    struct Case {
        const char* what;
        int start;
        int expected;
    };
    qz::StringA24 s("abcbc");
    qz::StringW28 w(u"abcbc");
    for (const Case& c : {Case{"bc", 0, 1}, Case{"bc", 2, 3}, Case{"zz", 0, -1}, Case{"bc", 4, -1},
                          Case{"bc", 99, -1}, Case{"", 5, 5}, Case{"bc", -3, -1}, Case{"abcbcx", 0, -1}}) {
        EXPECT_EQ(s.Find(c.what, c.start), c.expected) << c.what << " from " << c.start;
        std::u16string wide(c.what, c.what + std::strlen(c.what));
        EXPECT_EQ(w.Find(wide.c_str(), c.start), c.expected) << c.what << " from " << c.start;
    }
}

} // namespace
