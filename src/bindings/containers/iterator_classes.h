#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <list>
#include <type_traits>

#include "luabind/declare.h"
#include "misc/script_liveness.h"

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
    static constexpr bool kRandomAccess = true;
};
template <class T>
struct Kind<std::_List_iterator<T>> {
    using Container = std::list<T>;
    static constexpr bool kConst = false;
    static constexpr bool kReverse = false;
    static constexpr bool kRandomAccess = false;
};
template <class T>
struct Kind<std::_List_const_iterator<T>> : Kind<std::_List_iterator<T>> {
    static constexpr bool kConst = true;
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

template <class Iterator, class Element, bool RandomAccess = iterators::Kind<Iterator>::kRandomAccess>
class STLIteratorHolder;

// A position in a random-access container, held as the container and an index rather than a
// raw iterator, so a stale holder is refused instead of read: every use checks that the
// container still has the storage and length it had when the position was taken (a change of
// either invalidates the standard iterators too). Reverse holders keep the index of their base
// iterator, so `rbegin` is at the length and `rend` at 0.
template <class Iterator, class Element>
class STLIteratorHolder<Iterator, Element, true> {
public:
    using IteratorT = Iterator;
    using Container = typename iterators::Kind<Iterator>::Container;
    using ValueArg = Element;
    static constexpr bool kReverse = iterators::Kind<Iterator>::kReverse;
    static constexpr bool kConst = iterators::Kind<Iterator>::kConst;
    static constexpr bool kRandomAccess = true;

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

namespace iterators {

// Counts the moves of elements from one list to another (`swap`, `merge`): a list holder whose
// element may have moved checks once more that it is still in the list the holder came from.
inline std::atomic<uint64_t> g_ListMoves{0};
inline uint64_t ListMoves() { return g_ListMoves.load(std::memory_order_relaxed); }
inline void NoteListMoves() { g_ListMoves.fetch_add(1, std::memory_order_relaxed); }

} // namespace iterators

// A position in a list: the list it came from, the node, and the liveness token of the node's
// element (none at the end node, which lives as long as its list, and a Lua-made list lives as
// long as the holders into it). Every use checks the token, so an erased element is refused,
// never read. A holder whose element has moved to another list (`swap`, `merge`) still reads and
// writes its element and passes where that list takes a position, but no longer steps: it cannot
// tell where that list ends. Reverse holders keep their base node, so `rbegin` is at the end node.
template <class Iterator, class Element>
class STLIteratorHolder<Iterator, Element, false> {
    static_assert(std::is_base_of_v<misc::CScriptTracked, Element>, "list elements are tracked");

public:
    using IteratorT = Iterator;
    using Container = std::list<Element>;
    using Node = typename Container::const_iterator;
    using ValueArg = const Element&;
    static constexpr bool kReverse = iterators::Kind<Iterator>::kReverse;
    static constexpr bool kConst = iterators::Kind<Iterator>::kConst;
    static constexpr bool kRandomAccess = false;
    using Ref = std::conditional_t<kConst, const Element&, Element&>;

    STLIteratorHolder(const Container& c, Node pos)
        : m_List(&c), m_Pos(pos), m_Token(pos == c.end() ? nullptr : pos->AcquireLivenessToken()),
          m_CheckedAt(iterators::ListMoves())
    {
    }
    STLIteratorHolder(const STLIteratorHolder& o)
        : m_List(o.m_List), m_Pos(o.m_Pos), m_Token(o.m_Token), m_CheckedAt(o.m_CheckedAt)
    {
        if (m_Token) ++m_Token->holders;
    }
    STLIteratorHolder& operator=(const STLIteratorHolder& o)
    {
        // Counted before the old token is let go: assigning a holder to itself keeps its token.
        if (o.m_Token) ++o.m_Token->holders;
        misc::ReleaseLivenessToken(m_Token);
        m_List = o.m_List;
        m_Pos = o.m_Pos;
        m_Token = o.m_Token;
        m_CheckedAt = o.m_CheckedAt;
        return *this;
    }
    ~STLIteratorHolder() { misc::ReleaseLivenessToken(m_Token); }

    static STLIteratorHolder Begin(const Container& c) { return {c, kReverse ? c.end() : c.begin()}; }
    static STLIteratorHolder End(const Container& c) { return {c, kReverse ? c.begin() : c.end()}; }

    // The base node (for a reverse holder, the node after its element).
    Node Pos() const { return m_Pos; }

    void CheckValid() const
    {
        if (m_Token && !m_Token->alive)
            luabind::RefuseCall("%s: the iterator's element has been erased.\n", iterators::ClassName<Iterator>());
    }
    // Refuses unless the holder is valid and its node is still in the list it came from.
    void CheckHome() const
    {
        CheckValid();
        if (!m_Token || m_CheckedAt == iterators::ListMoves()) return;
        if (!IsIn(*m_List))
            luabind::RefuseCall("%s: the iterator's element has moved to another list.\n", iterators::ClassName<Iterator>());
        m_CheckedAt = iterators::ListMoves();
    }
    // Refuses unless the holder is valid and designates an element or the end of `c`.
    void CheckIn(const Container& c) const
    {
        CheckValid();
        if (&c == m_List && (!m_Token || m_CheckedAt == iterators::ListMoves())) return;
        if (!IsIn(c)) luabind::RefuseCall("%s: the iterator belongs to another list.\n", iterators::ClassName<Iterator>());
    }

    // The element, refused at the end.
    Ref Get() const
    {
        if constexpr (kReverse) {
            CheckHome();
            if (m_Pos == m_List->begin()) RefuseAtEnd();
            return const_cast<Ref>(*std::prev(m_Pos));
        } else {
            CheckValid();
            if (!m_Token) RefuseAtEnd();
            return const_cast<Ref>(*m_Pos);
        }
    }
    void Set(const Element& v) const
    {
        static_assert(!kConst);
        Get() = v;
    }

    // Moves `n` elements on in the holder's direction; a move beyond either end is refused and
    // leaves the holder where it was.
    void Move(long long n)
    {
        CheckHome();
        const bool forward = (n > 0) != kReverse;
        Node to = m_Pos;
        for (long long i = n < 0 ? -n : n; i > 0; --i) {
            if (to == (forward ? m_List->end() : m_List->begin()))
                luabind::RefuseCall("%s: a move beyond the list's ends.\n", iterators::ClassName<Iterator>());
            to = forward ? std::next(to) : std::prev(to);
        }
        misc::LivenessToken* token = to == m_List->end() ? nullptr : to->AcquireLivenessToken();
        misc::ReleaseLivenessToken(m_Token);
        m_Token = token;
        m_Pos = to;
    }

    bool operator==(const STLIteratorHolder& o) const
    {
        CheckValid();
        o.CheckValid();
        return m_Pos == o.m_Pos;
    }

    // Calls `each` with the elements of [*this, last) in the holder's direction; refused unless
    // `last` is met before the end of the list.
    template <class F>
    void ForEachUntil(const STLIteratorHolder& last, F each) const
    {
        CheckHome();
        last.CheckHome();
        if (last.m_List != m_List) RefuseRange();
        for (Node i = m_Pos; i != last.m_Pos;) {
            if constexpr (kReverse) {
                if (i == m_List->begin()) RefuseRange();
                each(*--i);
            } else {
                if (i == m_List->end()) RefuseRange();
                each(*i++);
            }
        }
    }

private:
    bool IsIn(const Container& c) const
    {
        if (m_Pos == c.end()) return true;
        for (Node i = c.begin(); i != c.end(); ++i)
            if (i == m_Pos) return true;
        return false;
    }
    [[noreturn]] static void RefuseAtEnd()
    {
        luabind::RefuseCall("%s: no element at the end.\n", iterators::ClassName<Iterator>());
    }
    [[noreturn]] static void RefuseRange()
    {
        luabind::RefuseCall("%s: invalid iterator range.\n", iterators::ClassName<Iterator>());
    }

    const Container* m_List;
    Node m_Pos;
    misc::LivenessToken* m_Token;
    mutable uint64_t m_CheckedAt; // the move count at which m_Pos was last seen in m_List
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

// What a container checks of an element before `value` hands it to Lua: nothing, unless its
// elements can go stale by themselves (raw pointers to objects owned elsewhere).
struct UncheckedElements {
    template <class E>
    static void Check(const E&) {}
};

// The finished class under the name of its iterator kind, with the operators of its container's
// iterators and `value` (read only for the const kinds).
template <class H, class Elements = UncheckedElements>
luabind::Class<H> DeclareIteratorValueClass()
{
    using E = decltype(std::declval<const H&>().Get());
    using V = typename H::ValueArg;
    const char* name = iterators::ClassName<typename H::IteratorT>();
    luabind::Class<H> c = [name] {
        if constexpr (H::kRandomAccess) return DeclareRandomAccessIteratorOperators<H>(name);
        else return DeclareIteratorStepping<H>(name);
    }();
    auto get = +[](const H& h) -> E {
        E e = h.Get();
        Elements::Check(e);
        return e;
    };
    if constexpr (H::kConst) c.Property("value", get);
    else c.Property("value", get, +[](H& h, V v) { h.Set(v); });
    return c;
}

// A container's four iterator classes in a list named after the container: created in the order
// const_reverse, reverse, const, plain and listed plain, const, reverse, const_reverse.
template <class Container, class Element, class Elements = UncheckedElements>
luabind::Namespace DeclareIteratorClasses(const char* name)
{
    auto constReverse = DeclareIteratorValueClass<STLIteratorHolder<typename Container::const_reverse_iterator, Element>, Elements>();
    auto reverse = DeclareIteratorValueClass<STLIteratorHolder<typename Container::reverse_iterator, Element>, Elements>();
    auto constForward = DeclareIteratorValueClass<STLIteratorHolder<typename Container::const_iterator, Element>, Elements>();
    auto forward = DeclareIteratorValueClass<STLIteratorHolder<typename Container::iterator, Element>, Elements>();
    luabind::Namespace list(name);
    list.Add(forward).Add(constForward).Add(reverse).Add(constReverse);
    return list;
}

// What a container's declaration returns: a list with an empty name holding the class, merged
// with the list of its iterator classes.
template <class T>
luabind::Namespace ContainerDeclaration(const luabind::Class<T>& cls, luabind::Namespace&& iteratorList)
{
    luabind::Namespace list("");
    list.Add(cls);
    list.Add(std::move(iteratorList));
    return list;
}

} // namespace qz::lua
