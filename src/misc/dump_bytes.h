#pragma once
#include <cstddef>
#include <cstdint>

namespace qz::misc {

// The bytes of a dump (or any data image) and how they go back once they are no longer needed:
//   - nothing (empty),
//   - borrowed: the caller keeps them alive and they are never given back,
//   - owned: a block from malloc, freed here,
//   - lent: bytes of a file source (the game pack, through core/pack_bytes.h), handed back to
//     their lender through its release function.
// Movable, not copyable; what it holds goes back when it is reset, assigned over or destroyed.
class CDumpBytes {
public:
    // Hands lent bytes back to the lender that gave them.
    using ReleaseFn = void (*)(void* lender, const void* data);

    CDumpBytes() = default;
    ~CDumpBytes() { Reset(); }
    CDumpBytes(CDumpBytes&& other) noexcept;
    CDumpBytes& operator=(CDumpBytes&& other) noexcept;
    CDumpBytes(const CDumpBytes&) = delete;
    CDumpBytes& operator=(const CDumpBytes&) = delete;

    // Null data gives an empty holder in each of these.
    static CDumpBytes Borrow(const void* data, size_t size);
    // Takes a block allocated with malloc, calloc or aligned_alloc.
    static CDumpBytes Adopt(void* block, size_t size);
    // An owned copy of the bytes; empty when memory runs out.
    static CDumpBytes Copy(const void* data, size_t size);
    static CDumpBytes Lend(const void* data, size_t size, ReleaseFn release, void* lender);

    // Bytes that do not start on an `alignment` boundary (a power of two) are replaced by an owned
    // copy that does, and the originals go back at once. False when memory runs out; the bytes are
    // then left as they were.
    bool Align(size_t alignment);
    // Gives back what is held; afterwards the holder is empty.
    void Reset();
    // Forgets the bytes without giving them back and returns them: the caller (or the end of the
    // process) now answers for them.
    const uint8_t* Detach();

    const uint8_t* Data() const { return m_Data; }
    size_t Size() const { return m_Size; }
    bool Empty() const { return m_Data == nullptr; }
    bool IsOwned() const { return m_Kind == Kind::Owned; }
    bool IsLent() const { return m_Kind == Kind::Lent; }

private:
    enum class Kind : uint8_t { None, Borrowed, Owned, Lent };

    CDumpBytes(const void* data, size_t size, Kind kind, ReleaseFn release = nullptr, void* lender = nullptr);

    const uint8_t* m_Data = nullptr;
    size_t m_Size = 0;
    Kind m_Kind = Kind::None;
    ReleaseFn m_Release = nullptr;
    void* m_Lender = nullptr;
};

} // namespace qz::misc
