/*
 * Publishes the nine fixed-capacity string types to Lua, six narrow (`StringA…`) and three wide
 * (`StringW…`), all declared from one template. A template picks the class name from the character
 * type and capacity; construction and concatenation refuse any text longer than capacity minus one
 * rather than cut it. Find maps a negative result, or a start past the end, to the largest 32-bit
 * unsigned value. DeclareFixedStringClasses adds the nine classes to the given list in a fixed
 * order.
 */
#include <cstring>

#include "bindings/core/value_classes.h"
#include "misc/string.h"

namespace qz::lua {

namespace {

template <class T, int N>
constexpr const char* FixedStringName()
{
    // Example: char with N 88 gives "StringA88". A narrow N outside the listed five falls to
    // "StringA120", and a wide N other than 28 or 60 falls to "StringW124".
    if constexpr (std::is_same_v<T, char>) {
        return N == 24 ? "StringA24" : N == 32 ? "StringA32" : N == 40 ? "StringA40"
             : N == 56 ? "StringA56" : N == 88 ? "StringA88" : "StringA120";
    } else {
        return N == 28 ? "StringW28" : N == 60 ? "StringW60" : "StringW124";
    }
}

// The largest 32-bit unsigned value, returned by find as its "no match" result.
constexpr unsigned kNotFound = 4294967295u;

// A text that does not fit is refused rather than cut: a shortened id could name another thing.
template <class T, int N>
void RequireFits(size_t length)
{
    // A capacity of N holds at most N-1 characters: StringA24 accepts 23 and refuses 24.
    if (length > size_t(N - 1))
        luabind::RefuseCall("qz.%s: a text of %zu characters does not fit (at most %d).\n",
                            FixedStringName<T, N>(), length, N - 1);
}

template <class T, int N>
qz::String<T, N>* FromText(const T* text)
{
    using S = qz::String<T, N>;
    // nil is the empty text.
    if (!text) return new S();
    // The length is measured before construction, so an over-long text is refused before any
    // string is allocated.
    size_t length = qz::StringOps<T>::TextLength(text);
    RequireFits<T, N>(length);
    return new S(text, length);
}

template <class T, int N>
qz::String<T, N> Join(const qz::String<T, N>& a, const qz::String<T, N>& b)
{
    // The combined length is checked before `+` runs: for StringA24, 20 plus 10 characters is
    // refused even though each part fits.
    RequireFits<T, N>(a.Length() + b.Length());
    return a + b;
}

template <class T, int N>
unsigned Find(const qz::String<T, N>& s, const T* text, unsigned start)
{
    static const T empty[1] = {0};
    // A start equal to the length is still searched; only a start beyond it returns kNotFound
    // directly.
    if (start > s.Length()) return kNotFound;
    // A nil search text becomes the empty text, and the start is passed on as int.
    int at = s.Find(text ? text : empty, int(start));
    return at < 0 ? kNotFound : unsigned(at);
}

template <class T, int N>
luabind::Class<qz::String<T, N>> DeclareFixedStringClass()
{
    using S = qz::String<T, N>;
    // One function serves both `c_str` and the tostring operator, so both give the same text.
    auto text = +[](const S& s) -> const T* { return s.c_str(); };
    return luabind::Class<S>(FixedStringName<T, N>())
        .template Constructor<>()
        .Constructor(&FromText<T, N>)
        .Method("c_str", text)
        .Method("empty", +[](const S& s) { return s.Empty(); })
        .Method("find", &Find<T, N>)
        .Operator(luabind::OpToString, text)
        .FreeOperator(luabind::OpAdd, &Join<T, N>)
        .Operator(luabind::OpEq, +[](const S& a, const S& b) { return a == b; })
        .Operator(luabind::OpEq, +[](const S& a, const T* b) { return a.Compare(b) == 0; });
}

} // namespace

// Order of addition: the six narrow capacities ascending, then the three wide ones.
void DeclareFixedStringClasses(luabind::Namespace& qz)
{
    qz.Add(DeclareFixedStringClass<char, 24>());
    qz.Add(DeclareFixedStringClass<char, 32>());
    qz.Add(DeclareFixedStringClass<char, 40>());
    qz.Add(DeclareFixedStringClass<char, 56>());
    qz.Add(DeclareFixedStringClass<char, 88>());
    qz.Add(DeclareFixedStringClass<char, 120>());
    qz.Add(DeclareFixedStringClass<char16_t, 28>());
    qz.Add(DeclareFixedStringClass<char16_t, 60>());
    qz.Add(DeclareFixedStringClass<char16_t, 124>());
}

} // namespace qz::lua
