#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace qz::luabind {

// One fixed block shared by every Lua state a host opens. Sizes are rounded up to 8 bytes. Small
// blocks come from per-size free lists, large ones from an address-ordered free map that merges
// neighbours. Lua tells the old size on every call, so blocks carry no header.
// Used from the main thread only, like everything else that touches Lua.
class CLuaHeap {
public:
    explicit CLuaHeap(size_t capacity);
    ~CLuaHeap();
    CLuaHeap(const CLuaHeap&) = delete;
    CLuaHeap& operator=(const CLuaHeap&) = delete;

    // The lua_Alloc contract: nsize 0 frees; returns null when nothing fits (Lua then raises its
    // memory error, so the game survives an exhausted heap).
    void* Realloc(void* block, size_t osize, size_t nsize);

    size_t Capacity() const { return m_Capacity; }
    size_t BytesInUse() const { return m_InUse; }
    // How many requests found no room, since the heap was made: a caller tells an exhausted
    // heap from other Lua errors by this count moving.
    size_t Refusals() const { return m_Refusals; }

private:
    static constexpr size_t kSmallLimit = 512;
    static size_t Round(size_t n) { return (n + 7) & ~size_t(7); }
    void* Allocate(size_t size);
    void Free(void* block, size_t size);
    void* TakeLarge(size_t size);

    char* m_Base = nullptr;
    size_t m_Capacity = 0;
    size_t m_Top = 0;   // bump offset: everything above is untouched
    size_t m_InUse = 0;
    size_t m_Refusals = 0;
    std::vector<void*> m_Small; // head of each free list, index size/8
    std::map<char*, size_t> m_Large; // free ranges by address
};

// Size of the shared heap in bytes (5242880 unless set); only takes effect before the first host
// opens its state.
void SetLuaHeapSize(size_t bytes);
size_t GetLuaHeapSize();
// The shared heap; made on first use.
CLuaHeap& SharedLuaHeap();
// lua_Alloc over the shared heap. Exhaustion is logged with "MyAlloc: out of memory error. bye!".
void* LuaHeapAlloc(void* ud, void* ptr, size_t osize, size_t nsize);

} // namespace qz::luabind
