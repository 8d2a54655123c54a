#pragma once
// Where a video clip reads its file from. Sources are handed to the manager, which owns them from
// then on; they are read only by the clip's decoding (under the clip's decoding lock).
#include <cstdint>
#include <string>
#include <vector>

namespace qz::video {

class TheoraDataSource {
public:
    virtual ~TheoraDataSource() = default;
    // Copies up to `bytes` from the read position and advances it; the count copied, 0 at the end.
    virtual int Read(void* output, int bytes) = 0;
    virtual std::string GetName() const = 0;
    virtual void Seek(uint64_t position) = 0;
    virtual uint64_t GetSize() const = 0;
    virtual uint64_t Tell() const = 0;
};

// A source over a copy of some bytes.
class TheoraMemoryDataSource : public TheoraDataSource {
public:
    TheoraMemoryDataSource(const void* data, size_t size);
    int Read(void* output, int bytes) override;
    std::string GetName() const override { return "memory"; }
    void Seek(uint64_t position) override;
    uint64_t GetSize() const override { return m_Data.size(); }
    uint64_t Tell() const override { return m_Position; }

private:
    std::vector<uint8_t> m_Data;
    uint64_t m_Position = 0;
};

} // namespace qz::video
