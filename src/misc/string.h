#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace qz {

// Text operations shared by every capacity: they depend only on the element type, so one copy
// serves all String<T, N>. `capacity` is the element count including the terminating zero; every
// write is cut to capacity - 1 characters so the record is never overrun, and an operation that
// shortens the text zeroes what it leaves behind.
template <class T>
struct StringOps {
    static_assert(std::is_same_v<T, char> || std::is_same_v<T, char16_t>, "narrow or 16-bit wide text only");

    static size_t TextLength(const T* text);
    static size_t TextLength(const T* text, size_t limit);
    static void Assign(T* dst, uint16_t& length, size_t capacity, const T* src, size_t count);
    static void Append(T* dst, uint16_t& length, size_t capacity, const T* src, size_t count);
    static void Resize(T* dst, uint16_t& length, size_t capacity, size_t count, T fill);
    static void Erase(T* dst, uint16_t& length, size_t capacity, size_t from, size_t to);
    static int Find(const T* text, size_t length, const T* what, int start);
    // Unsigned element-wise comparison until the texts differ or b ends; -1, 0 or 1.
    static int CompareElements(const T* a, const T* b);
};

template <>
int StringOps<char>::CompareElements(const char* a, const char* b);
extern template struct StringOps<char>;
extern template struct StringOps<char16_t>;

// 16-bit rotating hash over the text as little-endian 16-bit units; never 0.
// `bytes` is rounded up to even, so an odd narrow text takes its terminating zero into the last unit.
int16_t StringHash(const void* text, size_t bytes);

// Fixed-capacity string that lives inside its owner. The record layout is binary-stable (pack
// entries are stored as they are in memory) and copies are plain byte copies of the record.
// Equality rejects by length, then by the cached hash, before it touches the text.
template <class T, int N>
class String {
    static_assert(N > 0 && N <= 0xFFFF, "capacity must fit the 16-bit field");
    using Ops = StringOps<T>;

public:
    using ElementType = T;
    static constexpr int Capacity = N;

    // Every element after the text is zero, from construction on: records are written to dumps
    // byte for byte, so what lies after the text must not depend on what was in memory before.
    String() : m_Length(0), m_Capacity(N), m_Hash(0), m_Reserved(0), m_Text{} {}
    String(const T* text) : String() { Assign(text); }
    String(const T* text, size_t count) : String() { Assign(text, count); }
    String(std::basic_string_view<T> text) : String(text.data(), text.size()) {}
    template <int M>
    String(const String<T, M>& other) : String() { Assign(other); }
    String(const String&) = default;
    String& operator=(const String&) = default;

    void Clear()
    {
        Ops::Assign(m_Text, m_Length, N, nullptr, 0);
        m_Hash = 0;
    }

    String& Assign(const T* text)
    {
        if (!text) {
            Clear();
            return *this;
        }
        return Assign(text, Ops::TextLength(text, N - 1));
    }
    String& Assign(const T* text, size_t count)
    {
        Ops::Assign(m_Text, m_Length, N, text, count);
        m_Hash = 0;
        return *this;
    }
    // Keeps the other string's cached hash unless the text had to be cut.
    template <int M>
    String& Assign(const String<T, M>& other)
    {
        if (static_cast<const void*>(&other) == this)
            return *this;
        // A record read in place may claim more than its capacity: never read past it.
        const size_t length = other.Length() < size_t(M) ? other.Length() : size_t(M - 1);
        Ops::Assign(m_Text, m_Length, N, other.c_str(), length);
        m_Hash = m_Length == other.Length() ? other.CachedHash() : 0;
        return *this;
    }
    String& operator=(const T* text) { return Assign(text); }
    template <int M>
    String& operator=(const String<T, M>& other) { return Assign(other); }

    String& Append(const T* text)
    {
        if (text)
            Append(text, Ops::TextLength(text, N));
        return *this;
    }
    String& Append(const T* text, size_t count)
    {
        Ops::Append(m_Text, m_Length, N, text, count);
        m_Hash = 0;
        return *this;
    }
    template <int M>
    String& Append(const String<T, M>& other)
    {
        return Append(other.c_str(), other.Length() < size_t(M) ? other.Length() : size_t(M - 1));
    }
    String& operator+=(const T* text) { return Append(text); }
    template <int M>
    String& operator+=(const String<T, M>& other) { return Append(other); }

    // New elements are filled with `fill`; the size is cut to N - 1.
    void Resize(size_t count, T fill = 0)
    {
        Ops::Resize(m_Text, m_Length, N, count, fill);
        m_Hash = 0;
    }
    // Removes the elements [from, to); indices past the end are clamped.
    void Erase(size_t from, size_t to)
    {
        Ops::Erase(m_Text, m_Length, N, from, to);
        m_Hash = 0;
    }

    // First occurrence of `text` at or after `start`, as an index from the start; -1 if none.
    int Find(const T* text, int start = 0) const { return Ops::Find(m_Text, m_Length, text, start); }

    void UpdateHash() const { m_Hash = Hash(m_Text, size_t(m_Length) * sizeof(T)); }
    static int16_t Hash(const void* text, size_t bytes) { return StringHash(text, bytes); }
    static int CompareElements(const T* a, const T* b) { return Ops::CompareElements(a, b); }

    // Stores each side's hash on first use; a string in read-only memory must carry its hash.
    template <int M>
    bool Equals(const String<T, M>& other) const
    {
        if (m_Length != other.Length())
            return false;
        if (GetHash() != other.GetHash())
            return false;
        // Equal lengths: comparing exactly the length also tells apart texts with inner zeros.
        return std::memcmp(m_Text, other.c_str(), size_t(m_Length) * sizeof(T)) == 0;
    }
    // -1, 0 or 1 against a zero-terminated text.
    int Compare(const T* text) const { return CompareElements(m_Text, text ? text : EmptyText()); }

    template <int M>
    bool operator==(const String<T, M>& other) const { return Equals(other); }
    template <int M>
    bool operator!=(const String<T, M>& other) const { return !Equals(other); }
    bool operator==(const T* text) const { return Compare(text) == 0; }
    bool operator!=(const T* text) const { return Compare(text) != 0; }
    template <int M>
    bool operator<(const String<T, M>& other) const { return CompareElements(m_Text, other.c_str()) < 0; }
    template <int M>
    bool operator<=(const String<T, M>& other) const { return CompareElements(m_Text, other.c_str()) <= 0; }
    template <int M>
    bool operator>(const String<T, M>& other) const { return CompareElements(m_Text, other.c_str()) > 0; }

    const T* c_str() const { return m_Text; }
    T* Data() { return m_Text; }
    size_t Length() const { return m_Length; }
    bool Empty() const { return m_Length == 0; }
    uint16_t CapacityField() const { return m_Capacity; }
    std::basic_string_view<T> View() const { return {m_Text, m_Length}; }
    // The cached hash, 0 when not computed yet.
    int16_t CachedHash() const { return m_Hash; }
    int16_t GetHash() const
    {
        if (m_Hash == 0)
            UpdateHash();
        return m_Hash;
    }

private:
    static const T* EmptyText()
    {
        static const T empty[1] = {0};
        return empty;
    }

    uint16_t m_Length;
    uint16_t m_Capacity;
    mutable int16_t m_Hash;
    uint16_t m_Reserved; // never read or written by the string code
    T m_Text[N];
};

template <class T, int N, int M>
String<T, N> operator+(const String<T, N>& a, const String<T, M>& b)
{
    String<T, N> result(a);
    result.Append(b);
    return result;
}
template <class T, int N>
String<T, N> operator+(const String<T, N>& a, const T* b)
{
    String<T, N> result(a);
    result.Append(b);
    return result;
}

// The script-visible string types.
using StringA24 = String<char, 24>;
using StringA32 = String<char, 32>;
using StringA40 = String<char, 40>;
using StringA56 = String<char, 56>;
using StringA88 = String<char, 88>;
using StringA120 = String<char, 120>;
using StringW28 = String<char16_t, 28>;
using StringW60 = String<char16_t, 60>;
using StringW124 = String<char16_t, 124>;

// Settings names and ids, and pack entry names.
using StringA112 = String<char, 112>;

static_assert(sizeof(StringA24) == 32 && sizeof(StringA32) == 40 && sizeof(StringA40) == 48);
static_assert(sizeof(StringA56) == 64 && sizeof(StringA88) == 96 && sizeof(StringA120) == 128);
static_assert(sizeof(StringW28) == 64 && sizeof(StringW60) == 128 && sizeof(StringW124) == 256);
static_assert(sizeof(StringA112) == 120);
static_assert(std::is_trivially_copyable_v<StringA112> && std::is_standard_layout_v<StringA112>);
static_assert(std::is_trivially_copyable_v<StringW28> && std::is_standard_layout_v<StringW28>);

} // namespace qz
