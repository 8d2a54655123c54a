#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>

namespace qz::misc {

// A script-steppable position in a list or vector, made at its beginning. It keeps the container
// and an index rather than a container iterator, so it never reads through a node that has gone:
// a change of the container's length, or of the owner's change count when the owner keeps one,
// makes it invalid. `Get` is only for a valid iterator that is not at its end (IsValid, IsEnd);
// `Next` at the end does nothing. The container must outlive the iterator: script bindings tie
// the iterator to its owner's liveness. A default-made iterator belongs to no container: it is at
// its end and never valid.
//
// An owner that counts every change of its list lets the iterator keep the container position
// too, which is sound while the count stands: a walk over a list then costs one step an element
// instead of counting from the beginning at every `Get`.
template <class Container, class Ref>
class CGenericIteratorBase {
    using Position = decltype(std::declval<Container&>().begin());

public:
    CGenericIteratorBase() = default;
    // `changes`, when given, is a count the owner raises on every change of the container.
    explicit CGenericIteratorBase(Container& container, const uint32_t* changes = nullptr)
        : m_Container(&container), m_Changes(changes), m_ChangesAtStart(changes ? *changes : 0),
          m_Size(container.size()), m_At(container.begin())
    {
    }

    bool IsValid() const
    {
        return m_Container && m_Container->size() == m_Size && (!m_Changes || *m_Changes == m_ChangesAtStart);
    }
    bool IsEnd() const { return !m_Container || m_Index >= m_Container->size(); }
    void Next()
    {
        if (IsEnd()) return;
        ++m_Index;
        if (PositionHolds()) ++m_At;
    }
    Ref Get() const
    {
        if (PositionHolds()) return *m_At;
        return *std::next(m_Container->begin(), static_cast<std::ptrdiff_t>(m_Index));
    }

private:
    // The kept position is the index's element while the owner's count has not moved.
    bool PositionHolds() const { return m_Changes && *m_Changes == m_ChangesAtStart; }

    Container* m_Container = nullptr;
    const uint32_t* m_Changes = nullptr;
    uint32_t m_ChangesAtStart = 0;
    size_t m_Size = 0;
    size_t m_Index = 0;
    Position m_At{};
};

template <class Container>
class CGenericIterator : public CGenericIteratorBase<Container, typename Container::value_type&> {
public:
    using value_type = typename Container::value_type;
    CGenericIterator() = default;
    explicit CGenericIterator(Container& container, const uint32_t* changes = nullptr)
        : CGenericIteratorBase<Container, value_type&>(container, changes)
    {
    }
};

template <class Container>
class CConstGenericIterator
    : public CGenericIteratorBase<const Container, const typename Container::value_type&> {
public:
    using value_type = typename Container::value_type;
    CConstGenericIterator() = default;
    explicit CConstGenericIterator(const Container& container, const uint32_t* changes = nullptr)
        : CGenericIteratorBase<const Container, const value_type&>(container, changes)
    {
    }
};

} // namespace qz::misc
