/*
 * Serves Read and Seek over its own copy of the bytes, keeping the position within the data's
 * size.
 */
#include "platforms/video/data_source.h"

#include <algorithm>
#include <cstring>

namespace qz::video {

// A null pointer gives an empty source whatever size says.
TheoraMemoryDataSource::TheoraMemoryDataSource(const void* data, size_t size)
    : m_Data(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + (data ? size : 0))
{
}

int TheoraMemoryDataSource::Read(void* output, int bytes)
{
    if (bytes <= 0 || m_Position >= m_Data.size())
        return 0;
    // With 10 bytes, position 8 and 5 asked, 2 are copied and the position becomes 10.
    const size_t n = std::min<uint64_t>(uint64_t(bytes), m_Data.size() - m_Position);
    std::memcpy(output, m_Data.data() + m_Position, n);
    m_Position += n;
    return int(n);
}

void TheoraMemoryDataSource::Seek(uint64_t position) { m_Position = std::min<uint64_t>(position, m_Data.size()); }

} // namespace qz::video
