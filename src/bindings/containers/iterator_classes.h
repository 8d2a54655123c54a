#pragma once
#include <cstddef>
#include <iterator>
#include <type_traits>

#include "luabind/declare.h"

// The iterator classes of the containers scripts see: one holder type and one declaration scheme
// for every container and iterator kind.
namespace qz::lua {

namespace iterators {

// What an iterator type belongs to: its container, whether it reads only, whether it runs
// backwards.
template <class I>
struct Kind;
template <class P, class C>
struct Kind<__gnu_cxx::__normal_iterator<P, C>> {
    using Container = C;
    static constexpr bool kConst = std::is_const_v<std::remove_pointer_t<P>>;
    static constexpr bool kReverse = false;
};
template <class I>
struct Kind<std::reverse_iterator<I>> : Kind<I> {
    static constexpr bool kReverse = true;
};

template <class I>
constexpr const char* ClassName()
{
    if constexpr (Kind<I>::kReverse) return Kind<I>::kConst ? "const_reverse_iterator" : "reverse_iterator";
    else return Kind<I>::kConst ? "const_iterator" : "iterator";
}

} // namespace iterators

// A position in a random-access container, held as the container and an index rather than a
// raw iterator, so a stale holder is refused instead of read: every use checks that the
// container still has the storage and length it had when the position was taken (a change of
// either invalidates the standard iterators too). Reverse holders keep the index of their base
// iterator, so `rbegin` is at the length and `rend` at 0.
template <class Iterator, class Element>
class STLIteratorHolder {
public:
    using IteratorT = Iterator;
    using Container = typename iterators::Kind<Iterator>::Container;
    static constexpr bool kReverse = iterators::Kind<Iterator>::kReverse;
    static constexpr bool kConst = iterators::Kind<Iterator>::kConst;

    STLIteratorHolder(const Container& c, size_t index)
        : m_Container(&c), m_Data(c.data()), m_Size(c.size()), m_Index(index)
    {
    }

    static STLIteratorHolder Begin(const Container& c) { return {c, kReverse ? c.size() : 0}; }
    static STLIteratorHolder End(const Container& c) { return {c, kReverse ? 0 : c.size()}; }

    const Container* GetContainer() const { return m_Container; }
    // The index in the container of the element the holder designates (one before the base for
    // reverse holders); the length at the end.
    size_t Index() const { return m_Index; }

    // Refuses (a report, no values) unless the container is unchanged.
    void CheckValid() const
    {
        if (m_Container->data() != m_Data || m_Container->size() != m_Size)
            luabind::RefuseCall("%s: the iterator's container has changed since it was taken.\n", iterators::ClassName<Iterator>());
    }
    // Refuses unless the holder is valid and belongs to `c`.
    void CheckIn(const Container& c) const
    {
        if (m_Container != &c)
            luabind::RefuseCall("%s: the iterator belongs to another container.\n", iterators::ClassName<Iterator>());
        CheckValid();
    }
    void CheckSame(const STLIteratorHolder& other) const
    {
        CheckValid();
        other.CheckIn(*m_Container);
    }

    // The element's index, refused at the end.
    size_t ElementIndex() const
    {
        CheckValid();
        bool atEnd = kReverse ? m_Index == 0 : m_Index == m_Size;
        if (atEnd) luabind::RefuseCall("%s: no element at the end.\n", iterators::ClassName<Iterator>());
        return kReverse ? m_Index - 1 : m_Index;
    }
    Element Get() const { return (*m_Container)[ElementIndex()]; }
    void Set(Element v) const
    {
        static_assert(!kConst);
        const_cast<Container&>(*m_Container)[ElementIndex()] = v;
    }

    // Moves `n` elements on in the holder's direction; a move beyond either end is refused and
    // leaves the holder where it was.
    void Move(long long n)
    {
        CheckValid();
        long long to = static_cast<long long>(m_Index) + (kReverse ? -n : n);
        if (to < 0 || to > static_cast<long long>(m_Size))
            luabind::RefuseCall("%s: a move beyond the container's ends.\n", iterators::ClassName<Iterator>());
        m_Index = static_cast<size_t>(to);
    }
    STLIteratorHolder Moved(long long n) const
    {
        STLIteratorHolder copy = *this;
        copy.Move(n);
        return copy;
    }

    bool operator==(const STLIteratorHolder& o) const
    {
        CheckSame(o);
        return m_Index == o.m_Index;
    }
    // Order in the holder's direction.
    bool Before(const STLIteratorHolder& o) const
    {
        CheckSame(o);
        return kReverse ? m_Index > o.m_Index : m_Index < o.m_Index;
    }

private:
    const Container* m_Container;
    const void* m_Data;
    size_t m_Size;
    size_t m_Index;
};

// The three nested steps that declare one iterator class.
template <class H>
luabind::Class<H> DeclareIteratorStepping(const char* name)
{
    luabind::Class<H> c(name);
    c.RefersIntoParent()
        .Operator(luabind::OpEq, +[](const H& a, const H& b) { return a == b; })
        .Method("inc", +[](H& h) { h.Move(1); })
        .Method("dec", +[](H& h) { h.Move(-1); });
    return c;
}

template <class H>
luabind::Class<H> DeclareRandomAccessIteratorOperators(const char* name)
{
    luabind::Class<H> c = DeclareIteratorStepping<H>(name);
    c.Operator(luabind::OpLt, +[](const H& a, const H& b) { return a.Before(b); })
        .Operator(luabind::OpLe, +[](const H& a, const H& b) { return !b.Before(a); })
        .Operator(luabind::OpAdd, +[](const H& h, int n) { return h.Moved(n); })
        .Operator(luabind::OpSub, +[](const H& h, int n) { return h.Moved(-static_cast<long long>(n)); });
    return c;
}

// The finished class under the name of its iterator kind, with `value` (read only for the const
// kinds).
template <class H>
luabind::Class<H> DeclareIteratorValueClass()
{
    using E = decltype(std::declval<const H&>().Get());
    const char* name = iterators::ClassName<typename H::IteratorT>();
    luabind::Class<H> c = DeclareRandomAccessIteratorOperators<H>(name);
    auto get = +[](const H& h) -> E { return h.Get(); };
    if constexpr (H::kConst) c.Property("value", get);
    else c.Property("value", get, +[](H& h, E v) { h.Set(v); });
    return c;
}

} // namespace qz::lua
