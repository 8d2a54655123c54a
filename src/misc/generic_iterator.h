#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace qz::misc {

// A script-steppable position in a list or vector, made at its beginning. It keeps the container
// and an index rather than a container iterator, so it never reads through a node that has gone:
// a change of the container's length, or of the owner's change count when the owner keeps one,
// makes it invalid. `Get` is only for a valid iterator that is not at its end (IsValid, IsEnd);
// `Next` at the end does nothing. The container must outlive the iterator: script bindings tie
// the iterator to its owner's liveness.
template <class Container, class Ref>
class CGenericIteratorBase {
public:
    // `changes`, when given, is a count the owner raises on every change of the container.
    explicit CGenericIteratorBase(Container& container, const uint32_t* changes = nullptr)
        : m_Container(&container), m_Changes(changes), m_ChangesAtStart(changes ? *changes : 0),
          m_Size(container.size())
    {
    }

    bool IsValid() const
    {
        return m_Container->size() == m_Size && (!m_Changes || *m_Changes == m_ChangesAtStart);
    }
    bool IsEnd() const { return m_Index >= m_Container->size(); }
    void Next()
    {
        if (!IsEnd()) ++m_Index;
    }
    Ref Get() const { return *std::next(m_Container->begin(), static_cast<std::ptrdiff_t>(m_Index)); }

private:
    Container* m_Container;
    const uint32_t* m_Changes;
    uint32_t m_ChangesAtStart;
    size_t m_Size;
    size_t m_Index = 0;
};

template <class Container>
class CGenericIterator : public CGenericIteratorBase<Container, typename Container::value_type&> {
public:
    using value_type = typename Container::value_type;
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
    explicit CConstGenericIterator(const Container& container, const uint32_t* changes = nullptr)
        : CGenericIteratorBase<const Container, const value_type&>(container, changes)
    {
    }
};

} // namespace qz::misc
