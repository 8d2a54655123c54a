#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

namespace qz::misc {

// The element of `table` (`count` elements sorted by key) whose key matches `key`, or null; an
// empty (or null) table finds nothing. keyOf gives an element's key (a function or a pointer to a
// member, through std::invoke), less(a, b) orders keys and same(elementKey, key) tells a match.
//
// Each step probes the middle of the closed range [low, high] ((low + high) / 2, rounded down) and
// the first probed element that matches is the answer. On a run of matching keys that need not be
// the first of the run, which std::lower_bound would give: the dump loaders have always answered
// this way and their tables can hold such runs (particle descriptions keep repeated ids; dumps
// read from disk are not checked for order), so the probe order is part of the result and is kept.
template <class T, class Key, class KeyOf, class Less = std::less<>, class Same = std::equal_to<>>
T* SortedFind(T* table, size_t count, const Key& key, KeyOf keyOf, Less less = {}, Same same = {})
{
    if (!table)
        return nullptr;
    int64_t low = 0;
    int64_t high = int64_t(count) - 1;
    while (low <= high) {
        const int64_t middle = (low + high) / 2;
        T& element = table[middle];
        const auto& elementKey = std::invoke(keyOf, element);
        if (same(elementKey, key))
            return &element;
        if (less(key, elementKey))
            high = middle - 1;
        else
            low = middle + 1;
    }
    return nullptr;
}

} // namespace qz::misc
