#include "misc/interned_string.h"

#include <cstdint>
#include <cstring>
#include <set>

namespace qz {
namespace {

using PooledString = CInternedString::PooledString;

// Pooled records are packed into chunks that are never freed. Each record takes its header, its
// characters and the zero, rounded up to an even size so the 16-bit fields stay aligned. Every
// chunk carries one whole record's worth of slack past its end, so even a by-value copy of the
// last record (a plain copy of the full record size) stays inside the allocation.
class CChunkPool {
public:
    static constexpr uint32_t kChunkBytes = 65528;

    void* Allocate(size_t bytes)
    {
        bytes = (bytes + 1) & ~size_t(1);
        Chunk** link = &m_First;
        for (Chunk* chunk = m_First; chunk; chunk = chunk->next) {
            if (chunk->free >= bytes)
                return Take(*chunk, bytes);
            link = &chunk->next;
        }
        *link = new Chunk;
        ++m_Count;
        return Take(**link, bytes);
    }
    size_t ChunkCount() const { return m_Count; }

private:
    struct Chunk {
        Chunk* next = nullptr;
        uint32_t free = kChunkBytes;
        alignas(8) unsigned char data[kChunkBytes + sizeof(PooledString)];
    };
    static void* Take(Chunk& chunk, size_t bytes)
    {
        void* at = chunk.data + (kChunkBytes - chunk.free);
        chunk.free -= uint32_t(bytes);
        return at;
    }

    Chunk* m_First = nullptr;
    size_t m_Count = 0;
};

struct TextLess {
    bool operator()(const PooledString* a, const PooledString* b) const
    {
        return PooledString::CompareElements(a->c_str(), b->c_str()) < 0;
    }
};

struct Pool {
    CChunkPool chunks;
    std::set<const PooledString*, TextLess> names;
};

// Created on first use and kept for the whole process: handles may live in other statics.
Pool& ThePool()
{
    static Pool* pool = new Pool;
    return *pool;
}

struct RecordHeader {
    uint16_t length;
    uint16_t capacity;
    int16_t hash;
    uint16_t reserved;
};
static_assert(sizeof(RecordHeader) == 8 && sizeof(PooledString) == sizeof(RecordHeader) + 88);

const PooledString* Intern(const PooledString& name)
{
    Pool& pool = ThePool();
    auto found = pool.names.find(&name);
    if (found != pool.names.end())
        return *found;

    const size_t length = name.Length();
    RecordHeader header{uint16_t(length), uint16_t(length == 0 ? 2 : length + 1), name.GetHash(), 0};
    auto* bytes = static_cast<unsigned char*>(pool.chunks.Allocate(sizeof(RecordHeader) + length + 1));
    std::memcpy(bytes, &header, sizeof(header));
    std::memcpy(bytes + sizeof(header), name.c_str(), length + 1);
    const auto* record = reinterpret_cast<const PooledString*>(bytes);
    pool.names.insert(record);
    return record;
}

} // namespace

CInternedString::CInternedString()
{
    static const PooledString* const empty = Intern(PooledString());
    m_String = empty;
}

CInternedString::CInternedString(const PooledString& name) : m_String(Intern(name)) {}

size_t CInternedString::PoolSize() { return ThePool().names.size(); }

size_t CInternedString::ChunkCount() { return ThePool().chunks.ChunkCount(); }

} // namespace qz
