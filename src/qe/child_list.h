#pragma once
#include <algorithm>

// The child lists of the quest model (levels, scenes, objects, areas, states, corners): a new
// entry goes directly behind its anchor, or to the front when the anchor is null or not listed.
namespace qe {

template <class List, class Ptr, class Anchor>
void InsertBehind(List& list, const Ptr& child, const Anchor* anchor)
{
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return anchor && p.get() == anchor; });
    list.insert(it == list.end() ? list.begin() : std::next(it), child);
}

// Every entry that refers to the child goes; a child not in the list is ignored.
template <class List, class Child>
void RemoveEvery(List& list, const Child* child)
{
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == child; }), list.end());
}

} // namespace qe
