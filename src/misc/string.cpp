/*
 * Implements the text operations that every fixed-capacity String forwards to, plus the 16-bit
 * hash that its equality test caches. Each writer takes the caller's length field and capacity and
 * cuts the write to capacity - 1. It then stores the new length and terminator, and ZeroFrom
 * clears the elements the old text held past the new end. The templates are instantiated for char
 * and char16_t at the end, and the narrow comparison is specialised to strcmp.
 */
#include "misc/string.h"

#include <algorithm>
#include <bit>

namespace qz {

int16_t StringHash(const void* text, size_t bytes)
{
    const auto* p = static_cast<const uint8_t*>(text);
    // Odd byte counts round up: 5 bytes read 3 units, the last one taking the byte after the text.
    const size_t units = (bytes + 1) / 2;
    uint16_t h = 0;
    for (size_t i = 0; i < units; ++i) {
        uint16_t w;
        std::memcpy(&w, p + 2 * i, 2);
        if constexpr (std::endian::native == std::endian::big)
            w = uint16_t((w >> 8) | (w << 8));
        // Each unit is added to h rotated right by one bit.
        h = uint16_t(uint16_t((h >> 1) | (h << 15)) + w);
    }
    // 0 is kept free, since String reads a zero hash as not yet computed.
    if (h == 0)
        h = 1;
    return int16_t(h);
}

template <class T>
size_t StringOps<T>::TextLength(const T* text)
{
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

template <class T>
size_t StringOps<T>::TextLength(const T* text, size_t limit)
{
    size_t n = 0;
    while (n < limit && text[n])
        ++n;
    return n;
}

namespace {

// Zeroes the elements from `end` up to the old terminator. A record read in place may claim a
// length beyond its capacity: nothing past the capacity is touched.
template <class T>
void ZeroFrom(T* dst, size_t end, size_t oldLength, size_t capacity)
{
    // With capacity 8, old length 6 and end 2, elements 3 to 6 are cleared and element 2 becomes
    // the terminator.
    oldLength = std::min(oldLength, capacity - 1);
    if (oldLength > end)
        std::memset(static_cast<void*>(dst + end + 1), 0, (oldLength - end) * sizeof(T));
    dst[end] = 0;
}

} // namespace

template <class T>
void StringOps<T>::Assign(T* dst, uint16_t& length, size_t capacity, const T* src, size_t count)
{
    count = std::min(count, capacity - 1);
    if (count && src)
        std::memmove(dst, src, count * sizeof(T));
    else
        count = 0;
    ZeroFrom(dst, count, length, capacity);
    length = uint16_t(count);
}

template <class T>
void StringOps<T>::Append(T* dst, uint16_t& length, size_t capacity, const T* src, size_t count)
{
    // Room before the terminator slot: capacity 8 and length 5 leave 2.
    const size_t room = capacity - 1 - std::min<size_t>(length, capacity - 1);
    count = std::min(count, room);
    if (count && src)
        std::memmove(dst + length, src, count * sizeof(T));
    else
        count = 0;
    length = uint16_t(length + count);
    dst[length] = 0;
}

template <class T>
void StringOps<T>::Resize(T* dst, uint16_t& length, size_t capacity, size_t count, T fill)
{
    count = std::min(count, capacity - 1);
    // Only growth fills; on a shrink the loop does nothing and ZeroFrom clears the tail.
    for (size_t i = length; i < count; ++i)
        dst[i] = fill;
    ZeroFrom(dst, count, length, capacity);
    length = uint16_t(count);
}

template <class T>
void StringOps<T>::Erase(T* dst, uint16_t& length, size_t capacity, size_t from, size_t to)
{
    const size_t old = std::min<size_t>(length, capacity - 1);
    to = std::min(to, old);
    if (from >= to)
        return;
    // With old length 6, erasing [1, 3) moves 3 elements down, and then end is 4.
    std::memmove(dst + from, dst + to, (old - to) * sizeof(T));
    const size_t end = old - (to - from);
    ZeroFrom(dst, end, old, capacity);
    length = uint16_t(end);
}

template <class T>
int StringOps<T>::Find(const T* text, size_t length, const T* what, int start)
{
    if (!what || start < 0 || size_t(start) > length)
        return -1;
    const size_t n = TextLength(what);
    // Here start is at most length, so length - start cannot wrap.
    if (n > length - start)
        return -1;
    const std::basic_string_view<T> hay(text, length);
    const size_t at = hay.find(std::basic_string_view<T>(what, n), size_t(start));
    return at == std::basic_string_view<T>::npos ? -1 : int(at);
}

template <>
int StringOps<char>::CompareElements(const char* a, const char* b)
{
    // strcmp compares as unsigned char, which is the order names need.
    const int r = std::strcmp(a, b);
    // Folds strcmp's result of any size to -1, 0 or 1.
    return (r > 0) - (r < 0);
}

template <class T>
int StringOps<T>::CompareElements(const T* a, const T* b)
{
    using U = std::make_unsigned_t<T>;
    for (;; ++a, ++b) {
        const U x = U(*a);
        const U y = U(*b);
        if (x != y)
            return x < y ? -1 : 1;
        // x equals y here, so a zero y means both texts ended together.
        if (y == 0)
            return 0;
    }
}

template struct StringOps<char>;
template struct StringOps<char16_t>;

} // namespace qz
