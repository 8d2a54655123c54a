/*
 * Checks the resource loader list. The start-up order is the list order of entries that have a
 * load step. The dump order comes from sorting the writers stably on dumpOrder. SaveDumps runs
 * every writer, and SaveDump runs one writer by name, on both the built-in list and lists given
 * here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/resource_loaders.h"

namespace {

using qz::core::CResourceLoaders;
using qz::core::ResourceLoader;

// Keeps list order and only filters with the predicate.
std::vector<std::string> Names(const CResourceLoaders& list, bool (*keep)(const ResourceLoader&))
{
    std::vector<std::string> out;
    for (const ResourceLoader& l : list.GetLoaders())
        if (keep(l))
            out.push_back(l.name);
    return out;
}

// The start-up loads in one order, "--create-dumps" writes in another; both come from one list.
TEST(ResourceLoaders, StartUpOrderAndDumpOrder)
{
    const CResourceLoaders list;
    EXPECT_EQ(Names(list, [](const ResourceLoader& l) { return l.load != nullptr; }),
              (std::vector<std::string>{"particles", "clips", "font declarations", "textures", "sounds", "fonts"}));

    std::vector<ResourceLoader> writers;
    for (const ResourceLoader& l : list.GetLoaders())
        if (l.saveDump)
            writers.push_back(l);
    // stable_sort keeps list order among equal dumpOrder values, the same tie rule that SaveDumps
    // follows. "strings" has a writer but no load step.
    std::stable_sort(writers.begin(), writers.end(),
                     [](const ResourceLoader& a, const ResourceLoader& b) { return a.dumpOrder < b.dumpOrder; });
    std::vector<std::string> dumps;
    for (const ResourceLoader& l : writers)
        dumps.push_back(l.name);
    EXPECT_EQ(dumps, (std::vector<std::string>{"textures", "sounds", "clips", "particles", "strings", "fonts"}));
}

std::vector<std::string> g_Calls;

TEST(ResourceLoaders, DumpsAreWrittenInDumpOrderListOrderBreakingTies)
{
    g_Calls.clear();
    // Each entry is a name, a load step, a writer and a dumpOrder. "b" has no writer and is
    // skipped. "c" (1) comes before "a" and "d" (both 2). "a" precedes "d" because "d" is added
    // later.
    CResourceLoaders list({
        {"a", [](qz::core::CApplication&) { g_Calls.push_back("load a"); }, [] { g_Calls.push_back("save a"); return true; }, 2},
        {"b", [](qz::core::CApplication&) { g_Calls.push_back("load b"); }, nullptr, 0},
        {"c", nullptr, [] { g_Calls.push_back("save c"); return true; }, 1},
    });
    list.Add({"d", nullptr, [] { g_Calls.push_back("save d"); return true; }, 2});
    list.SaveDumps();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"save c", "save a", "save d"})) << "no load step runs";
}

// A dump that is not written fails the run, but only after every other writer had its turn.
TEST(ResourceLoaders, AFailedDumpFailsTheRunAfterEveryWriterRan)
{
    g_Calls.clear();
    CResourceLoaders list({
        {"a", nullptr, [] { g_Calls.push_back("save a"); return false; }, 0},
        {"b", nullptr, [] { g_Calls.push_back("save b"); return true; }, 1},
    });
    // "a" fails, yet "b" still runs, and the run as a whole is false.
    EXPECT_FALSE(list.SaveDumps());
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"save a", "save b"}));
    // SaveDump runs only the named writer and returns its result; an unknown name gives false.
    EXPECT_TRUE(list.SaveDump("b"));
    EXPECT_FALSE(list.SaveDump("a"));
    EXPECT_FALSE(list.SaveDump("c")) << "no such writer";
}

} // namespace
