/*
 * Serves every Lua allocation from one block of fixed capacity taken with malloc, through Realloc,
 * to which LuaHeapAlloc forwards each Lua call. Realloc rounds sizes up to 8 bytes and keeps the
 * in-use and refusal counts. Allocate tries the free list for the size, then the untouched bump
 * region above m_Top, then a first fit in the large free map. Free pushes small blocks onto their
 * list and merges large ones with free neighbours, or gives them back to the bump region. The
 * shared instance is made lazily, with the size set beforehand.
 */
#include "luabind/heap.h"

#include <cstdlib>
#include <cstring>

#include "diag/log.h"

namespace qz::luabind {

CLuaHeap::CLuaHeap(size_t capacity)
    : m_Capacity(Round(capacity)), m_Small(kSmallLimit / 8 + 1, nullptr)
{
    // A capacity of 0 or a failed malloc leaves m_Capacity at 0, so every Allocate finds no room
    // and Realloc returns null.
    if (m_Capacity) m_Base = static_cast<char*>(std::malloc(m_Capacity));
    if (!m_Base) m_Capacity = 0;
}

CLuaHeap::~CLuaHeap()
{
    std::free(m_Base);
}

void* CLuaHeap::TakeLarge(size_t size)
{
    // First fit in address order; the remainder stays free at block + size, e.g. a 1024-byte range
    // asked for 600 returns its start and keeps 424 bytes at start + 600.
    for (auto it = m_Large.begin(); it != m_Large.end(); ++it) {
        if (it->second < size) continue;
        char* block = it->first;
        size_t rest = it->second - size;
        m_Large.erase(it);
        if (rest) m_Large.emplace(block + size, rest);
        return block;
    }
    return nullptr;
}

void* CLuaHeap::Allocate(size_t size)
{
    if (size <= kSmallLimit) {
        void*& head = m_Small[size / 8];
        if (head) {
            void* block = head;
            head = *static_cast<void**>(block);
            return block;
        }
    }
    // A small request whose list is empty also lands here before trying the large map.
    if (m_Capacity - m_Top >= size) {
        void* block = m_Base + m_Top;
        m_Top += size;
        return block;
    }
    return TakeLarge(size);
}

void CLuaHeap::Free(void* block, size_t size)
{
    // The next-link is written into the freed block itself, so small blocks never merge and their
    // bytes stay on that list.
    if (size <= kSmallLimit) {
        *static_cast<void**>(block) = m_Small[size / 8];
        m_Small[size / 8] = block;
        return;
    }
    char* start = static_cast<char*>(block);
    auto next = m_Large.lower_bound(start);
    if (next != m_Large.begin()) {
        auto prev = std::prev(next);
        if (prev->first + prev->second == start) {
            start = prev->first;
            size += prev->second;
            m_Large.erase(prev);
        }
    }
    if (next != m_Large.end() && start + size == next->first) {
        size += next->second;
        m_Large.erase(next);
    }
    // A merged range that reaches the bump top lowers m_Top instead of staying in the map.
    if (start + size == m_Base + m_Top) {
        m_Top = size_t(start - m_Base);
        return;
    }
    m_Large.emplace(start, size);
}

void* CLuaHeap::Realloc(void* block, size_t osize, size_t nsize)
{
    // A live block reported with osize 0 is counted as 8 bytes.
    size_t oldSize = block ? Round(osize ? osize : 1) : 0;
    if (nsize == 0) {
        if (block) {
            Free(block, oldSize);
            m_InUse -= oldSize;
        }
        return nullptr;
    }
    size_t newSize = Round(nsize);
    // Rounded sizes make equal-rounding changes free: 20 to 10 bytes gives oldSize 24 and newSize
    // 16, so 8 bytes go to list 1 and m_InUse drops by 8.
    if (block && newSize <= oldSize) {
        // Shrinking stays in place; the tail goes back to the free store, so nothing is lost.
        if (oldSize > newSize) {
            Free(static_cast<char*>(block) + newSize, oldSize - newSize);
            m_InUse -= oldSize - newSize;
        }
        return block;
    }
    // Growth always moves the data: a fresh block, a copy of the old bytes, then the old block is
    // freed.
    void* fresh = Allocate(newSize);
    if (!fresh) {
        ++m_Refusals;
        return nullptr; // the old block stays valid; Lua raises its memory error
    }
    if (block) {
        std::memcpy(fresh, block, oldSize);
        Free(block, oldSize);
        m_InUse -= oldSize;
    }
    m_InUse += newSize;
    return fresh;
}

namespace {
size_t g_HeapSize = 5242880;
CLuaHeap* g_Heap = nullptr;
} // namespace

void SetLuaHeapSize(size_t bytes)
{
    if (!g_Heap) g_HeapSize = bytes;
}

size_t GetLuaHeapSize()
{
    return g_Heap ? g_Heap->Capacity() : g_HeapSize;
}

CLuaHeap& SharedLuaHeap()
{
    // Never freed: states may be closed during static destruction.
    if (!g_Heap) g_Heap = new CLuaHeap(g_HeapSize);
    return *g_Heap;
}

void* LuaHeapAlloc(void* ud, void* ptr, size_t osize, size_t nsize)
{
    auto* heap = static_cast<CLuaHeap*>(ud);
    void* result = heap->Realloc(ptr, osize, nsize);
    if (!result && nsize) {
        qz::diag::CLog::Instance().Write("lua", qz::diag::LogError, "%s",
                                         "MyAlloc: out of memory error. bye!");
    }
    return result;
}

} // namespace qz::luabind
