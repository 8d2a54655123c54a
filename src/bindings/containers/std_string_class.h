/*
 * Binds std::basic_string for one character type as a script class. Text<C> holds the guards the
 * bindings call (offsets, resulting lengths, nil texts, counts clipped at a terminator) and copies
 * iterator ranges into strings of their own. DeclareStringClassTail, DeclareConstructorsAndMembers
 * and DeclareOperators add their rows to one luabind::Class, in that order. DeclareStringClass
 * declares the four iterator classes first and merges the two lists. In each binding that changes
 * a string, the guards run first and the standard member last, and search results pass through
 * Found, so a miss reads as the script constant `npos`.
 */
#pragma once
// The declaration of the standard string classes, for both character types. Each is instantiated in
// a file of its own (std_strings.cpp, std_wstrings.cpp): one class is over 100 rows, twice over
// with its iterators, and the two compile in parallel.
#include <algorithm>
#include <cstdint>
#include <string>

#include "bindings/containers/iterator_classes.h"
#include "bindings/containers/std_strings.h"

namespace qz::lua {

namespace string_class {

// The standard strings as the 32-bit program saw them: sizes are 32-bit, `npos` is 2^32 - 1, and
// the largest string is one less than (2^32 - 1) / the character's size. Offsets and lengths are
// checked here, before the standard member runs, and refused with the library's own words: the
// string keeps its state and scripts and logs read the same whatever library runs underneath.
template <class C>
struct Text {
    using S = std::basic_string<C>;
    // For char this is 4294967294 and for char16_t 2147483646; `max_size` reports it, and
    // `capacity` is clipped to it.
    static constexpr uint64_t kMaxSize = 0xFFFFFFFFull / sizeof(C) - 1;
    // No block the 32-bit program's 2 GiB of address space could hold: a script's huge count is
    // refused as that program's failed allocation, never attempted.
    static constexpr uint64_t kMaxBytes = 0x7FFFFFFFull;

    // An offset equal to the size passes, as the standard members allow: for "abc", 3 is accepted
    // and 4 refused.
    static void CheckPosition(const S& s, unsigned offset)
    {
        if (offset > s.size()) luabind::RefuseCall("invalid string position");
    }
    // A change that leaves `length` characters.
    static void CheckLength(uint64_t length)
    {
        // The tests run in this order, so the refusal a script sees depends on the size: a char
        // length of 3000000000 passes this test and fails the byte test with "bad allocation",
        // while 4294967295 fails here.
        if (length > kMaxSize) luabind::RefuseCall("string too long");
        // For char16_t the byte test can refuse a length below kMaxSize: 1100000000 characters are
        // 2200000000 bytes, above kMaxBytes.
        if (length * sizeof(C) > kMaxBytes) luabind::RefuseCall("bad allocation");
    }
    static void CheckGrowth(const S& s, uint64_t added) { CheckLength(uint64_t(s.size()) + added); }
    static const C* NotNull(const C* text)
    {
        if (!text) luabind::RefuseCall("invalid null pointer");
        return text;
    }
    // A count of characters of a C string never reaches past its terminator.
    static size_t Within(const C* text, unsigned count)
    {
        // Example: ("hello", 3) gives 3 and ("hi", 10) gives 2; a nil text is refused by NotNull
        // before it is measured.
        return std::min<size_t>(count, std::char_traits<C>::length(NotNull(text)));
    }
    // A found position fits in 32 bits, since strings stay below kMaxSize; a miss, npos with all
    // bits set, becomes 4294967295, the value of the script constant `npos`.
    static unsigned Found(size_t at) { return static_cast<unsigned>(at); }

    using It = STLIteratorHolder<typename S::iterator, C>;
    using CIt = STLIteratorHolder<typename S::const_iterator, C>;
    using RIt = STLIteratorHolder<typename S::reverse_iterator, C>;
    using CRIt = STLIteratorHolder<typename S::const_reverse_iterator, C>;

    // The characters of [first, last), in the holders' direction, as a string of their own (so a
    // range of the string being changed is safe to insert).
    template <class H>
    static S Range(const H& first, const H& last)
    {
        // Only the order of the two holders is tested here; the characters are read from first's
        // container.
        if (last.Before(first)) luabind::RefuseCall("%s: invalid iterator range.\n", iterators::ClassName<typename H::IteratorT>());
        const S& c = *first.GetContainer();
        // For reverse holders the span runs from last's index up to first's and is then flipped:
        // with first at 3 and last at 1 in "abcd", "bc" is copied and becomes "cb".
        if constexpr (H::kReverse) {
            S out(c.begin() + last.Index(), c.begin() + first.Index());
            std::reverse(out.begin(), out.end());
            return out;
        } else {
            return S(c.begin() + first.Index(), c.begin() + last.Index());
        }
    }
    // where must belong to s, but first and last are not tied to s; the range is copied before the
    // growth check, and the copy is inserted at where's index.
    template <class H>
    static void Insert(S& s, const It& where, const H& first, const H& last)
    {
        where.CheckIn(s);
        S range = Range(first, last);
        CheckGrowth(s, range.size());
        s.insert(where.Index(), range);
    }
    template <class H>
    static void Append(S& s, const H& first, const H& last)
    {
        S range = Range(first, last);
        CheckGrowth(s, range.size());
        s.append(range);
    }
    template <class H>
    static void Assign(S& s, const H& first, const H& last)
    {
        s = Range(first, last);
    }
};

template <class C>
std::basic_string<C>* StringFromText(const C* text)
{
    // nil is the empty text.
    return text ? new std::basic_string<C>(text) : new std::basic_string<C>();
}

// The class record, the default and copy constructors and the members `begin` to `swap`.
template <class C>
luabind::Class<std::basic_string<C>> DeclareStringClassTail(const char* name)
{
    using T = Text<C>;
    using S = typename T::S;
    using It = typename T::It;
    using CIt = typename T::CIt;
    using RIt = typename T::RIt;
    using CRIt = typename T::CRIt;
    luabind::Class<S> c(name);
    // Each name bound twice (begin, _end, rbegin, rend) pairs a mutable string with a mutable
    // holder and a const string with a const holder.
    c.template Constructor<>()
        .template Constructor<const S&>()
        .Method("begin", +[](S& s) { return It::Begin(s); })
        .Method("begin", +[](const S& s) { return CIt::Begin(s); })
        .Method("clear", +[](S& s) { s.clear(); })
        .Method("empty", +[](const S& s) { return s.empty(); })
        .Method("_end", +[](S& s) { return It::End(s); })
        .Method("_end", +[](const S& s) { return CIt::End(s); })
        .Method("erase", +[](S& s, const It& where) {
            where.CheckIn(s);
            // The returned holder keeps the same index, which now names the character after the
            // removed one: erasing at 1 in "abc" leaves "ac" and returns a holder on 'c'.
            size_t at = where.ElementIndex();
            s.erase(at, 1);
            return It(s, at);
        })
        .Method("erase", +[](S& s, const It& first, const It& last) {
            first.CheckIn(s);
            last.CheckIn(s);
            // Both holders are checked against s and put in order before the difference is taken;
            // a reversed pair would make the subtraction wrap to a huge count.
            if (last.Before(first)) luabind::RefuseCall("iterator: invalid iterator range.\n");
            // Example: "abcdef" with holders at 1 and 4 loses 3 characters, leaving "aef" and a
            // holder at 1, on 'e'.
            s.erase(first.Index(), last.Index() - first.Index());
            return It(s, first.Index());
        })
        .Method("insert", &T::template Insert<It>)
        .Method("insert", &T::template Insert<CIt>)
        .Method("insert", &T::template Insert<RIt>)
        .Method("insert", &T::template Insert<CRIt>)
        .Method("rbegin", +[](S& s) { return RIt::Begin(s); })
        .Method("rbegin", +[](const S& s) { return CRIt::Begin(s); })
        .Method("rend", +[](S& s) { return RIt::End(s); })
        .Method("rend", +[](const S& s) { return CRIt::End(s); })
        .Method("size", +[](const S& s) { return unsigned(s.size()); })
        .Method("swap", +[](S& s, S& other) { s.swap(other); });
    return c;
}

template <class C>
void DeclareConstructorsAndMembers(luabind::Class<std::basic_string<C>>& c)
{
    using T = Text<C>;
    using S = typename T::S;
    using It = typename T::It;
    using CIt = typename T::CIt;
    using RIt = typename T::RIt;
    using CRIt = typename T::CRIt;
    using P = const C*;
    c.Constructor(&StringFromText<C>)
        .Constructor(+[](P text, unsigned count) { return new S(T::NotNull(text), T::Within(text, count)); })
        .Constructor(+[](const S& other, unsigned offset) {
            // An offset equal to other's size gives an empty string; one past it is refused.
            T::CheckPosition(other, offset);
            return new S(other, offset);
        })
        .Constructor(+[](const S& other, unsigned offset, unsigned count) {
            T::CheckPosition(other, offset);
            // count is not clipped here: the standard constructor copies at most other.size() -
            // offset characters, so ("abcdef", 4, 100) gives "ef".
            return new S(other, offset, count);
        })
        .Constructor(+[](unsigned count, C ch) {
            T::CheckLength(count);
            return new S(count, ch);
        });

    c.Method("append", +[](S& s, P text) -> S& {
            // NotNull runs inside the length call, so a nil text is refused before it is measured
            // or appended.
            T::CheckGrowth(s, std::char_traits<C>::length(T::NotNull(text)));
            return s.append(text);
        })
        .Method("append", +[](S& s, P text, unsigned count) -> S& {
            size_t n = T::Within(text, count);
            T::CheckGrowth(s, n);
            return s.append(text, n);
        })
        .Method("append", +[](S& s, const S& other, unsigned offset, unsigned count) -> S& {
            T::CheckPosition(other, offset);
            // CheckPosition comes first because other.size() - offset would wrap for an offset
            // past the end; the min counts only what the standard append takes: "abcdef", offset
            // 4, count 100 adds 2.
            T::CheckGrowth(s, std::min<size_t>(count, other.size() - offset));
            return s.append(other, offset, count);
        })
        .Method("append", +[](S& s, const S& other) -> S& {
            T::CheckGrowth(s, other.size());
            return s.append(other);
        })
        .Method("append", +[](S& s, unsigned count, C ch) -> S& {
            T::CheckGrowth(s, count);
            return s.append(count, ch);
        })
        .Method("append", &T::template Append<It>)
        .Method("append", &T::template Append<CIt>)
        .Method("append", &T::template Append<RIt>)
        .Method("append", &T::template Append<CRIt>)
        .Method("assign", +[](S& s, P text) -> S& { return s.assign(T::NotNull(text)); })
        .Method("assign", +[](S& s, P text, unsigned count) -> S& { return s.assign(text, T::Within(text, count)); })
        .Method("assign", +[](S& s, const S& other, unsigned offset, unsigned count) -> S& {
            T::CheckPosition(other, offset);
            return s.assign(other, offset, count);
        })
        .Method("assign", +[](S& s, const S& other) -> S& { return s.assign(other); })
        .Method("assign", +[](S& s, unsigned count, C ch) -> S& {
            T::CheckLength(count);
            return s.assign(count, ch);
        })
        .Method("assign", &T::template Assign<It>)
        .Method("assign", &T::template Assign<CIt>)
        .Method("assign", &T::template Assign<RIt>)
        .Method("assign", &T::template Assign<CRIt>)
        .Method("at", +[](S& s, unsigned index) -> C {
            // Stricter than CheckPosition: the last valid index is size - 1, so "abc" refuses 3
            // here.
            if (index >= s.size()) luabind::RefuseCall("invalid string position");
            return s[index];
        })
        .Method("at", +[](const S& s, unsigned index) -> C {
            if (index >= s.size()) luabind::RefuseCall("invalid string position");
            return s[index];
        })
        .Method("c_str", +[](const S& s) -> P { return s.c_str(); })
        .Method("capacity", +[](const S& s) { return unsigned(std::min<uint64_t>(s.capacity(), T::kMaxSize)); })
        .Method("compare", +[](const S& s, const S& other) { return s.compare(other); })
        .Method("compare", +[](const S& s, unsigned offset, unsigned count, const S& other) {
            // Only the offset is checked; the standard compare clips count to what remains after
            // offset.
            T::CheckPosition(s, offset);
            return s.compare(offset, count, other);
        })
        .Method("compare", +[](const S& s, P text) { return s.compare(T::NotNull(text)); })
        .Method("compare", +[](const S& s, unsigned offset, unsigned count, P text) {
            T::CheckPosition(s, offset);
            return s.compare(offset, count, T::NotNull(text));
        })
        .Method("erase", +[](S& s, unsigned offset, unsigned count) -> S& {
            T::CheckPosition(s, offset);
            return s.erase(offset, count);
        });

    // The searches: (text, from), (text, from, count), (string, from).
#define QZ_STRING_SEARCH(NAME)                                                                          \
    c.Method(#NAME, +[](const S& s, P text, unsigned from) { return T::Found(s.NAME(T::NotNull(text), from)); }) \
        .Method(#NAME, +[](const S& s, P text, unsigned from, unsigned count) {                         \
            return T::Found(s.NAME(text, from, T::Within(text, count)));                                \
        })                                                                                              \
        .Method(#NAME, +[](const S& s, const S& other, unsigned from) { return T::Found(s.NAME(other, from)); })
    // Each name gets the macro's three overloads; `from` is passed on unchecked. The macro uses S,
    // T, P and c from this function, so it only expands correctly in here.
    QZ_STRING_SEARCH(find);
    QZ_STRING_SEARCH(find_first_not_of);
    QZ_STRING_SEARCH(find_first_of);
    QZ_STRING_SEARCH(find_last_not_of);
    QZ_STRING_SEARCH(find_last_of);

    c.Method("insert", +[](S& s, unsigned offset, P text) -> S& {
            // The offset is checked before the growth, so a bad offset is reported as such even
            // when the text is also too long.
            T::CheckPosition(s, offset);
            T::CheckGrowth(s, std::char_traits<C>::length(T::NotNull(text)));
            return s.insert(offset, text);
        })
        .Method("insert", +[](S& s, unsigned offset, P text, unsigned count) -> S& {
            T::CheckPosition(s, offset);
            size_t n = T::Within(text, count);
            T::CheckGrowth(s, n);
            return s.insert(offset, text, n);
        })
        .Method("insert", +[](S& s, unsigned offset, const S& other) -> S& {
            T::CheckPosition(s, offset);
            T::CheckGrowth(s, other.size());
            return s.insert(offset, other);
        })
        .Method("insert", +[](S& s, unsigned offset, const S& other, unsigned from, unsigned count) -> S& {
            T::CheckPosition(s, offset);
            T::CheckPosition(other, from);
            // Both offsets are checked before other.size() - from is taken, and growth counts only
            // the characters the standard insert copies.
            T::CheckGrowth(s, std::min<size_t>(count, other.size() - from));
            return s.insert(offset, other, from, count);
        })
        .Method("insert", +[](S& s, unsigned offset, unsigned count, C ch) -> S& {
            T::CheckPosition(s, offset);
            T::CheckGrowth(s, count);
            return s.insert(offset, count, ch);
        })
        .Method("insert", +[](S& s, const It& where, unsigned count, const C& ch) {
            where.CheckIn(s);
            T::CheckGrowth(s, count);
            s.insert(where.Index(), count, ch);
        })
        .Method("insert", +[](S& s, const It& where, const C& ch) {
            where.CheckIn(s);
            T::CheckGrowth(s, 1);
            s.insert(where.Index(), 1, ch);
            // Returns a holder on the new character: inserting 'x' at 1 in "abc" gives "axbc" and
            // a holder on 'x'. The counted form above returns nothing.
            return It(s, where.Index());
        })
        .Method("length", +[](const S& s) { return unsigned(s.length()); })
        .Method("max_size", +[](const S&) { return unsigned(T::kMaxSize); })
        .Method("push_back", +[](S& s, C ch) {
            // Even one character goes through CheckGrowth, so a string already at kMaxSize refuses
            // it.
            T::CheckGrowth(s, 1);
            s.push_back(ch);
        });

    // A replaced span leaves the characters outside it, plus what comes in.
#define QZ_REPLACE_CHECK(ADDED)                 \
    T::CheckPosition(s, offset);                \
    T::CheckLength(uint64_t(s.size()) - std::min<size_t>(count, s.size() - offset) + (ADDED))
    // QZ_REPLACE_CHECK uses the lambda's own s, offset and count. The offset check comes first so
    // s.size() - offset cannot wrap. Then comes the final length: size 10, offset 8, count 5
    // removes min(5, 2) = 2, and adding 3 gives 11.
    c.Method("replace", +[](S& s, unsigned offset, unsigned count, P text) -> S& {
            QZ_REPLACE_CHECK(std::char_traits<C>::length(T::NotNull(text)));
            return s.replace(offset, count, text);
        })
        .Method("replace", +[](S& s, unsigned offset, unsigned count, const S& other) -> S& {
            QZ_REPLACE_CHECK(other.size());
            return s.replace(offset, count, other);
        })
        .Method("replace", +[](S& s, unsigned offset, unsigned count, P text, unsigned n) -> S& {
            size_t used = T::Within(text, n);
            QZ_REPLACE_CHECK(used);
            return s.replace(offset, count, text, used);
        })
        .Method("replace", +[](S& s, unsigned offset, unsigned count, unsigned n, C ch) -> S& {
            QZ_REPLACE_CHECK(n);
            return s.replace(offset, count, n, ch);
        })
        .Method("reserve", +[](S& s, unsigned count) {
            T::CheckLength(count);
            s.reserve(count);
        })
        .Method("resize", +[](S& s, unsigned count, C ch) {
            T::CheckLength(count);
            s.resize(count, ch);
        })
        .Method("rfind", +[](const S& s, C ch, unsigned from) { return T::Found(s.rfind(ch, from)); })
        .Method("rfind", +[](const S& s, P text, unsigned from) { return T::Found(s.rfind(T::NotNull(text), from)); })
        .Method("rfind", +[](const S& s, P text, unsigned from, unsigned count) {
            // `npos` passed as from arrives as 4294967295, past the last index of any string
            // kMaxSize allows, so the search covers the whole string.
            return T::Found(s.rfind(text, from, T::Within(text, count)));
        })
        .Method("rfind", +[](const S& s, const S& other, unsigned from) { return T::Found(s.rfind(other, from)); })
        .Method("substr", +[](const S& s, unsigned offset, unsigned count) {
            T::CheckPosition(s, offset);
            return s.substr(offset, count);
        });
#undef QZ_REPLACE_CHECK
#undef QZ_STRING_SEARCH
}

template <class C>
void DeclareOperators(luabind::Class<std::basic_string<C>>& c)
{
    using T = Text<C>;
    using S = typename T::S;
    using P = const C*;
    // Shared by + and .. on two strings; the right side's size is checked as growth of the left
    // before the copy.
    auto join = +[](const S& a, const S& b) {
        T::CheckGrowth(a, b.size());
        return a + b;
    };
    c.Operator(luabind::OpToString, +[](const S& s) -> P { return s.c_str(); })
        .FreeOperator(luabind::OpAdd, join)
        .FreeOperator(luabind::OpEq, +[](const S& a, const S& b) { return a == b; })
        .FreeOperator(luabind::OpEq, +[](const S& a, P b) { return a == T::NotNull(b); })
        .FreeOperator(luabind::OpEq, +[](P a, const S& b) { return T::NotNull(a) == b; })
        .FreeOperator(luabind::OpConcat, join)
        .FreeOperator(luabind::OpConcat, +[](const S& a, P b) {
            T::CheckGrowth(a, std::char_traits<C>::length(T::NotNull(b)));
            return a + b;
        })
        .FreeOperator(luabind::OpConcat, +[](P a, const S& b) {
            // The string is on the right here; the total is the same, so b is the base of the
            // growth check.
            T::CheckGrowth(b, std::char_traits<C>::length(T::NotNull(a)));
            return a + b;
        })
        .Constant("npos", double(0xFFFFFFFFu));
}

} // namespace string_class

template <class CharT>
luabind::Namespace DeclareStringClass(const char* name)
{
    using namespace string_class;
    luabind::Namespace iteratorList = DeclareIteratorClasses<std::basic_string<CharT>, CharT>(name);
    luabind::Class<std::basic_string<CharT>> c = DeclareStringClassTail<CharT>(name);
    DeclareConstructorsAndMembers<CharT>(c);
    DeclareOperators<CharT>(c);
    // The finished class and the iterator list built at the start are merged into one returned
    // list.
    return ContainerDeclaration(c, std::move(iteratorList));
}

} // namespace qz::lua
