/*
 * Times the hashing and comparison of fixed-capacity strings, the interning of names into the
 * pool, and the building of pooled strings. The comparison cases each isolate one outcome: equal
 * text, unequal length, and equal length with different text. The interning cases first pool every
 * name outside the timed loop, then cycle through the same names.
 */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "misc/interned_string.h"
#include "misc/pooled_string.h"
#include "misc/string.h"

namespace {

using Name = qz::String<char, 88>;

void BM_Hash(benchmark::State& state)
{
    // The text is range(0) copies of one letter, so only its length changes between arguments.
    const std::string text(size_t(state.range(0)), 'n');
    Name name(text.c_str());
    for (auto _ : state) {
        // The hash is recomputed every iteration, so time should grow with the length.
        name.UpdateHash();
        benchmark::DoNotOptimize(name.CachedHash());
    }
}
BENCHMARK(BM_Hash)->Arg(8)->Arg(24)->Arg(87);

// The usual settings lookup: equal names with cached hashes, so the text decides.
void BM_EqualsSameText(benchmark::State& state)
{
    Name a("properties/textures/scene_01_background");
    // The two sides have different capacities but the same text.
    qz::String<char, 112> b("properties/textures/scene_01_background");
    a.UpdateHash();
    b.UpdateHash();
    for (auto _ : state)
        benchmark::DoNotOptimize(a == b);
}
BENCHMARK(BM_EqualsSameText);

// Rejections: by length, and by hash at equal length, without touching the text.
void BM_EqualsRejectByLength(benchmark::State& state)
{
    // Lengths 15 and 16.
    Name a("scene_object_01");
    Name b("scene_object_100");
    for (auto _ : state)
        benchmark::DoNotOptimize(a == b);
}
BENCHMARK(BM_EqualsRejectByLength);

void BM_EqualsRejectByHash(benchmark::State& state)
{
    // Same length of 15; only the last character differs.
    Name a("scene_object_01");
    Name b("scene_object_02");
    for (auto _ : state)
        benchmark::DoNotOptimize(a == b);
}
BENCHMARK(BM_EqualsRejectByHash);

std::vector<Name> MakeNames(int count)
{
    std::vector<Name> names;
    char text[64];
    for (int i = 0; i < count; ++i) {
        // Zero-padding to five digits gives every name 22 characters, e.g. settings_element_00042,
        // so lengths never tell them apart.
        std::snprintf(text, sizeof(text), "settings_element_%05d", i);
        names.emplace_back(text);
        names.back().UpdateHash();
    }
    return names;
}

// Interning a name that is already pooled: one ordered-set search, no allocation.
void BM_InternExisting(benchmark::State& state)
{
    const std::vector<Name> names = MakeNames(int(state.range(0)));
    for (const Name& n : names)
        qz::CInternedString pooled(n);
    size_t i = 0;
    for (auto _ : state) {
        qz::CInternedString pooled(names[i]);
        benchmark::DoNotOptimize(pooled.c_str());
        // Wraps the index to cycle through all names.
        if (++i == names.size())
            i = 0;
    }
}
BENCHMARK(BM_InternExisting)->Arg(100)->Arg(10000);

void BM_InternedEquals(benchmark::State& state)
{
    const std::vector<Name> names = MakeNames(2);
    qz::CInternedString a(names[0]);
    qz::CInternedString b(names[0]);
    // a and b come from the same name and c from another, so each iteration times one equal and
    // one unequal comparison.
    qz::CInternedString c(names[1]);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a == b);
        benchmark::DoNotOptimize(a == c);
    }
}
BENCHMARK(BM_InternedEquals);

void BM_PooledStringFromText(benchmark::State& state)
{
    // keep lives across the whole loop, so the same text always exists in another CPooledString
    // while each s is built.
    qz::misc::CPooledString keep("sounds/music/track_01.ogg");
    for (auto _ : state) {
        qz::misc::CPooledString s("sounds/music/track_01.ogg");
        benchmark::DoNotOptimize(s.c_str());
    }
}
BENCHMARK(BM_PooledStringFromText);

} // namespace
