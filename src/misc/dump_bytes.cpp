/*
 * Implements the byte holder. Every factory funnels into one private constructor that turns null
 * data into an empty holder. Reset is the one place that gives bytes back according to their kind,
 * and the destructor, move assignment and Align all rely on it. Moves hand over all five fields
 * and leave the source empty, so each block is released exactly once.
 */
#include "misc/dump_bytes.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace qz::misc {

namespace {

// A block of at least one byte (so an empty image still has an address) starting on `alignment`;
// malloc already gives every fundamental alignment.
void* Allocate(size_t size, size_t alignment)
{
    if (size == 0)
        size = 1;
    if (alignment <= alignof(std::max_align_t))
        return std::malloc(size);
    // aligned_alloc needs a size that is a multiple of the alignment: 10 bytes at alignment 64
    // round up to 64.
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

} // namespace

CDumpBytes::CDumpBytes(const void* data, size_t size, Kind kind, ReleaseFn release, void* lender)
    : m_Data(static_cast<const uint8_t*>(data)), m_Size(data ? size : 0), m_Kind(data ? kind : Kind::None),
      m_Release(data ? release : nullptr), m_Lender(data ? lender : nullptr)
{
}

CDumpBytes::CDumpBytes(CDumpBytes&& other) noexcept
    : m_Data(std::exchange(other.m_Data, nullptr)), m_Size(std::exchange(other.m_Size, 0)),
      m_Kind(std::exchange(other.m_Kind, Kind::None)), m_Release(std::exchange(other.m_Release, nullptr)),
      m_Lender(std::exchange(other.m_Lender, nullptr))
{
}

CDumpBytes& CDumpBytes::operator=(CDumpBytes&& other) noexcept
{
    // Without this check, moving a holder into itself would release its bytes through Reset before
    // taking them.
    if (this != &other) {
        Reset();
        m_Data = std::exchange(other.m_Data, nullptr);
        m_Size = std::exchange(other.m_Size, 0);
        m_Kind = std::exchange(other.m_Kind, Kind::None);
        m_Release = std::exchange(other.m_Release, nullptr);
        m_Lender = std::exchange(other.m_Lender, nullptr);
    }
    return *this;
}

CDumpBytes CDumpBytes::Borrow(const void* data, size_t size) { return CDumpBytes(data, size, Kind::Borrowed); }

CDumpBytes CDumpBytes::Adopt(void* block, size_t size) { return CDumpBytes(block, size, Kind::Owned); }

CDumpBytes CDumpBytes::Copy(const void* data, size_t size)
{
    if (!data)
        return CDumpBytes();
    // A zero size still gets a one-byte block, so copying an empty non-null image gives a holder
    // that is not Empty() but has Size() 0.
    void* copy = Allocate(size, 1);
    if (!copy)
        return CDumpBytes();
    if (size)
        std::memcpy(copy, data, size);
    return Adopt(copy, size);
}

CDumpBytes CDumpBytes::Lend(const void* data, size_t size, ReleaseFn release, void* lender)
{
    return CDumpBytes(data, size, Kind::Lent, release, lender);
}

bool CDumpBytes::Align(size_t alignment)
{
    // Empty holders and bytes already on the boundary need no copy and succeed at once.
    if (!m_Data || alignment <= 1 || reinterpret_cast<uintptr_t>(m_Data) % alignment == 0)
        return true;
    void* copy = Allocate(m_Size, alignment);
    if (!copy)
        return false;
    if (m_Size)
        std::memcpy(copy, m_Data, m_Size);
    // The size is saved because Reset zeroes it. Reset gives the originals back (free or the
    // lender) before the copy is adopted, and the move assignment's own Reset then finds nothing
    // left to release.
    const size_t size = m_Size;
    Reset();
    *this = Adopt(copy, size);
    return true;
}

void CDumpBytes::Reset()
{
    if (m_Kind == Kind::Owned)
        std::free(const_cast<uint8_t*>(m_Data));
    else if (m_Kind == Kind::Lent && m_Release)
        m_Release(m_Lender, m_Data);
    m_Data = nullptr;
    m_Size = 0;
    m_Kind = Kind::None;
    m_Release = nullptr;
    m_Lender = nullptr;
}

const uint8_t* CDumpBytes::Detach()
{
    const uint8_t* data = m_Data;
    m_Data = nullptr;
    m_Size = 0;
    // Setting the kind to None is what keeps the destructor from releasing the returned bytes.
    m_Kind = Kind::None;
    m_Release = nullptr;
    m_Lender = nullptr;
    return data;
}

} // namespace qz::misc
