#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qz::misc::imagelib {

// A data file read whole for decoding, given back when this goes out of scope.
class CImageFile {
public:
    CImageFile() = default;
    CImageFile(const CImageFile&) = delete;
    CImageFile& operator=(const CImageFile&) = delete;
    ~CImageFile();

    bool Open(const char* path);
    const uint8_t* Data() const { return m_Data; }
    size_t Size() const { return m_Size; }

private:
    const uint8_t* m_Data = nullptr;
    size_t m_Size = 0;
    std::vector<uint8_t> m_Bytes;
};

} // namespace qz::misc::imagelib
