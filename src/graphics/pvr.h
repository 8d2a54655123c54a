#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

namespace qz::graphics {

class CSurface;

constexpr size_t kPvrHeaderSize = 52;
constexpr size_t kPvrStaticUnpackSize = 262144;

// A PVR file in memory, unpacked from LZO when asked. Data() stays valid while this lives
// (the static unpacking buffer is reused by the next unpacking).
class CPvrData {
public:
    // lzo: the bytes are a ".pvrlzo" file. False on a bad stream, size mismatch or header.
    bool Parse(const uint8_t* data, size_t size, bool lzo);

    uint32_t Width() const { return m_Width; }
    uint32_t Height() const { return m_Height; }
    uint8_t PixelType() const { return m_PixelType; }
    uint8_t Format() const { return m_Format; }
    // Pixel data after the header, and its size as stored (already checked to fit the file).
    const uint8_t* Pixels() const { return m_Bytes + kPvrHeaderSize; }
    uint32_t PixelDataSize() const { return m_DataSize; }
    bool UsedStaticBuffer() const { return m_Bytes && !m_Owned; }
    bool Unpacked() const { return m_Unpacked; }

private:
    bool Unpack(const uint8_t* data, size_t size);

    const uint8_t* m_Bytes = nullptr;
    size_t m_Size = 0;
    std::unique_ptr<uint8_t[]> m_Owned;
    bool m_Unpacked = false;
    uint32_t m_Width = 0, m_Height = 0, m_DataSize = 0;
    uint8_t m_PixelType = 0, m_Format = 0;
};

// Surface format code of a PVR pixel type; 0 for a type that is not accepted.
uint8_t PvrFormatOfPixelType(uint8_t type);

// Reads a ".pvr" or ".pvrlzo" file through the game pack; each output is optional.
bool GetPvrInfo(const char* path, uint32_t* width, uint32_t* height, uint8_t* format);

// Reads the file and uploads its top level into the surface (sizes must match).
bool LoadPvr(const char* path, CSurface* surface);

} // namespace qz::graphics
