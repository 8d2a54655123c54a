#include <gtest/gtest.h>

#include <strings.h>

#include <algorithm>
#include <vector>

#include "misc/sorted_find.h"
#include "misc/string.h"

using qz::misc::SortedFind;

namespace {

struct Record {
    int id;
    int value;
};

// The searches the loaders had before SortedFind, kept here to hold it to their answers.
// Textures, alpha masks, clips and particles: the closed range [low, high] probed at (low + high) / 2.
int ClosedProbe(const std::vector<int>& ids, int key)
{
    int low = 0, high = int(ids.size()) - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        if (ids[size_t(middle)] == key) return middle;
        if (key < ids[size_t(middle)])
            high = middle - 1;
        else
            low = middle + 1;
    }
    return -1;
}

// Font glyphs and kerning: the half-open range [low, high) probed at low + (high - low) / 2.
int HalfOpenProbe(const std::vector<int>& ids, int key)
{
    size_t low = 0, high = ids.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (ids[middle] < key) low = middle + 1;
        else if (ids[middle] > key) high = middle;
        else return int(middle);
    }
    return -1;
}

int Found(const std::vector<Record>& table, int key)
{
    const Record* r = SortedFind(table.data(), table.size(), key, &Record::id);
    return r ? int(r - table.data()) : -1;
}

std::vector<Record> Table(const std::vector<int>& ids)
{
    std::vector<Record> table;
    for (size_t i = 0; i < ids.size(); ++i)
        table.push_back({ids[i], int(i)});
    return table;
}

// Every table of up to `length` ids drawn from 0..values-1, in every order.
template <class F>
void ForEachTable(int length, int values, F f)
{
    std::vector<int> ids;
    for (int n = 0; n <= length; ++n) {
        ids.assign(size_t(n), 0);
        for (;;) {
            f(ids);
            int i = 0;
            while (i < n && ++ids[size_t(i)] == values) ids[size_t(i++)] = 0;
            if (i == n) break;
        }
    }
}

} // namespace

TEST(SortedFind, NamedCases)
{
    struct Case {
        const char* what;
        std::vector<int> ids;
        int key;
        int expected; // index, -1 for none
    };
    const Case cases[] = {
        {"empty table", {}, 1, -1},
        {"one hit", {5}, 5, 0},
        {"one miss below", {5}, 4, -1},
        {"one miss above", {5}, 6, -1},
        {"first", {1, 3, 5, 7}, 1, 0},
        {"last", {1, 3, 5, 7}, 7, 3},
        {"between", {1, 3, 5, 7}, 4, -1},
        {"below all", {1, 3, 5, 7}, 0, -1},
        {"above all", {1, 3, 5, 7}, 8, -1},
        // A run of equal ids gives the first one probed, not the first of the run.
        {"run probed in its middle", {1, 2, 2, 2, 3}, 2, 2},
        {"run probed at its end", {2, 2, 3}, 2, 1},
        {"run probed at its start", {1, 2, 2}, 2, 1},
        {"all equal", {4, 4, 4, 4}, 4, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Found(Table(c.ids), c.key), c.expected) << c.what;
        EXPECT_EQ(ClosedProbe(c.ids, c.key), c.expected) << c.what << " (the loaders' old search)";
    }
    const Record* none = nullptr;
    EXPECT_EQ(SortedFind(none, 0, 1, &Record::id), nullptr);
    EXPECT_EQ(SortedFind(none, 3, 1, &Record::id), nullptr) << "a null table finds nothing";
}

// Textures, alpha masks, clips and particles: the same element for every table, sorted or not
// (dumps are not checked for order), runs of equal ids included, and for every key.
TEST(SortedFind, AnswersAsTheClosedRangeSearchOfTheDumpLoaders)
{
    int tables = 0;
    ForEachTable(7, 4, [&](const std::vector<int>& ids) {
        ++tables;
        const std::vector<Record> table = Table(ids);
        for (int key = -1; key <= 4; ++key)
            ASSERT_EQ(Found(table, key), ClosedProbe(ids, key)) << ::testing::PrintToString(ids) << " key " << key;
    });
    EXPECT_GT(tables, 20000);
}

// Fonts: glyph codes and kerning lists are strictly increasing (checked when an image is taken),
// and there every search finds the one match: the old half-open one and std::lower_bound agree.
TEST(SortedFind, AnswersAsTheFontSearchesOnStrictlyIncreasingTables)
{
    for (unsigned mask = 0; mask < (1u << 9); ++mask) {
        std::vector<int> ids;
        for (int v = 0; v < 9; ++v)
            if (mask & (1u << v)) ids.push_back(v);
        const std::vector<Record> table = Table(ids);
        for (int key = -1; key <= 9; ++key) {
            const auto it = std::lower_bound(ids.begin(), ids.end(), key);
            const int lowerBound = it != ids.end() && *it == key ? int(it - ids.begin()) : -1;
            EXPECT_EQ(Found(table, key), HalfOpenProbe(ids, key)) << ::testing::PrintToString(ids) << " key " << key;
            EXPECT_EQ(Found(table, key), lowerBound) << ::testing::PrintToString(ids) << " key " << key;
        }
    }
}

TEST(SortedFind, StringIdsInByteOrderWithTheirOwnEquality)
{
    struct Named {
        qz::StringA88 id;
    };
    const char* ids[] = {"", "B", "a", "alpha", "alpha2", "b", "\xC3\xA9t\xC3\xA9"}; // byte order
    std::vector<Named> table;
    for (const char* id : ids) {
        table.push_back({qz::StringA88(id)});
        table.back().id.UpdateHash();
    }
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(SortedFind(table.data(), table.size(), qz::StringA88(ids[i]), &Named::id), &table[i]) << ids[i];
    for (const char* miss : {"A", "alph", "alpha1", "c", "\xC3\xA9"})
        EXPECT_EQ(SortedFind(table.data(), table.size(), qz::StringA88(miss), &Named::id), nullptr) << miss;

    // Order and match may be given: here case-blind over a table sorted that way.
    const char* words[] = {"Apple", "banana", "Cherry"};
    auto blindLess = [](const char* a, const char* b) { return ::strcasecmp(a, b) < 0; };
    auto blindSame = [](const char* a, const char* b) { return ::strcasecmp(a, b) == 0; };
    auto self = [](const char* w) { return w; };
    EXPECT_EQ(SortedFind(words, 3, "BANANA", self, blindLess, blindSame), &words[1]);
    EXPECT_EQ(SortedFind(words, 3, "apricot", self, blindLess, blindSame), nullptr);
}
