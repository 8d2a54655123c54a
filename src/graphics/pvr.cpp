/*
 * Reads PVR images, optionally LZO-packed, from the game pack and uploads them into surfaces.
 * Parse either unpacks the bytes into a shared static buffer or an owned one, or points at the
 * caller's bytes, then checks the header and works out how many pixel bytes follow it. GetPvrInfo
 * only reports the header fields; LoadPvr also checks size and byte count against the surface
 * before uploading.
 */
#include "graphics/pvr.h"

#include <lzo/lzo1x.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "diag/log.h"
#include "graphics/surface.h"
#include "misc/imagelib/imagefile.h"

namespace qz::graphics {

namespace {

// Little-endian read, so bytes 01 02 00 00 give 513.
uint32_t ReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// One buffer for every unpacking that fits; the reader runs on the main thread only.
uint8_t* StaticUnpackBuffer()
{
    // Allocated once and never freed; its contents are overwritten by the next unpacking that fits
    // in it.
    static auto* buffer = new uint8_t[kPvrStaticUnpackSize];
    return buffer;
}

bool InitLzo()
{
    // The library is initialised on first use, and a failure is remembered so every later unpack
    // fails.
    static const bool ok = lzo_init() == LZO_E_OK;
    return ok;
}

// A stored unpacked size the packed bytes could never produce: LZO1X gains at most about
// 255:1 on long runs, so anything far beyond is a damaged or hostile file.
bool ImpossibleUnpackedSize(size_t packed, uint32_t unpacked)
{
    // For 1000 packed bytes the limit is 256000 + 4096 = 260096; anything larger is refused before
    // any memory is allocated.
    return uint64_t(unpacked) > uint64_t(packed) * 256 + 4096;
}

bool PathHas(const char* path, const char* part)
{
    return path && std::string_view(path).find(part) != std::string_view::npos;
}

} // namespace

// A pixel type not listed returns 0, which Parse treats as unsupported; two pixel types share
// format 5.
uint8_t PvrFormatOfPixelType(uint8_t type)
{
    switch (type) {
    case 0x00: return 3;
    case 0x01: return 6;
    case 0x02: return 5;
    case 0x05: return 1;
    case 0x10: return 4;
    case 0x11: return 7;
    case 0x12: return 2;
    case 0x13: return 5;
    case 0x18: return 9;
    case 0x19: return 8;
    case 0x20: return 11;
    case 0x22: return 13;
    case 0x24: return 15;
    case 0x36: return 10;
    default: return 0;
    }
}

bool CPvrData::Unpack(const uint8_t* data, size_t size)
{
    if (!InitLzo() || size < 8)
        return false;
    // The last eight bytes of a packed file are not part of the LZO stream; the final four hold
    // the unpacked size.
    const size_t packed = size - 8;
    const uint32_t unpacked = ReadU32(data + size - 4);
    if (unpacked < kPvrHeaderSize || ImpossibleUnpackedSize(packed, unpacked))
        return false;
    uint8_t* out;
    // Images larger than the static buffer get a buffer of their own, owned by this object.
    if (unpacked > kPvrStaticUnpackSize) {
        m_Owned.reset(new (std::nothrow) uint8_t[unpacked]);
        if (!m_Owned)
            return false;
        out = m_Owned.get();
    } else {
        out = StaticUnpackBuffer();
    }
    lzo_uint produced = unpacked;
    const int rc = lzo1x_decompress_safe(data, packed, out, &produced, nullptr);
    // The stream must produce exactly the size stored in the trailer.
    if (rc != LZO_E_OK || produced != unpacked) {
        m_Owned.reset();
        return false;
    }
    m_Bytes = out;
    m_Size = produced;
    m_Unpacked = true;
    return true;
}

bool CPvrData::Parse(const uint8_t* data, size_t size, bool lzo)
{
    // Reset first so a failed parse leaves nothing pointing at old bytes.
    m_Owned.reset();
    m_Bytes = nullptr;
    m_Size = 0;
    m_Unpacked = false;
    if (!data)
        return false;
    if (lzo) {
        if (!Unpack(data, size))
            return false;
    } else {
        m_Bytes = data;
        m_Size = size;
    }
    // The magic sits at offset 44 inside the 52-byte header.
    if (m_Size < kPvrHeaderSize || std::memcmp(m_Bytes + 44, "PVR!", 4) != 0)
        return false;
    m_Height = ReadU32(m_Bytes + 4);
    m_Width = ReadU32(m_Bytes + 8);
    m_PixelType = uint8_t(ReadU32(m_Bytes + 16) & 0xFF);
    m_Format = PvrFormatOfPixelType(m_PixelType);
    if (m_Format == 0)
        return false;
    uint64_t dataSize = ReadU32(m_Bytes + 20);
    if (m_PixelType == 0x18)
        dataSize = uint64_t(std::max<uint32_t>(m_Width / 8, 2)) * std::max<uint32_t>(m_Height / 4, 2) * 8;
    else if (m_PixelType == 0x19)
        dataSize = uint64_t(std::max<uint32_t>(m_Width / 4, 2)) * std::max<uint32_t>(m_Height / 4, 2) * 8;
    // The header and the pixel data must both lie inside the file.
    if (dataSize > m_Size - kPvrHeaderSize)
        return false;
    m_DataSize = uint32_t(dataSize);
    return true;
}

bool GetPvrInfo(const char* path, uint32_t* width, uint32_t* height, uint8_t* format)
{
    misc::imagelib::CImageFile file;
    if (!path || !file.Open(path))
        return false;
    CPvrData pvr;
    // The packing is chosen by the file name, not by the contents.
    if (!pvr.Parse(file.Data(), file.Size(), PathHas(path, ".pvrlzo")))
        return false;
    if (width) *width = pvr.Width();
    if (height) *height = pvr.Height();
    if (format) *format = pvr.Format();
    return true;
}

bool LoadPvr(const char* path, CSurface* surface)
{
    if (!path || !*path || !surface)
        return false;
    misc::imagelib::CImageFile file;
    if (!file.Open(path))
        return false;
    CPvrData pvr;
    if (!pvr.Parse(file.Data(), file.Size(), PathHas(path, ".pvrlzo")))
        return false;
    // The file is uploaded at the surface's existing size; a mismatch fails rather than resizing.
    if (pvr.Width() != surface->GetWidth() || pvr.Height() != surface->GetHeight())
        return false;
    // The upload lays the bytes out in the surface's own format: the file must hold them all.
    if (pvr.PixelDataSize() < SurfaceByteSize(surface->GetFormat(), pvr.Width(), pvr.Height()))
        return false;
    return surface->Upload(pvr.Pixels(), pvr.Width(), pvr.Height());
}

} // namespace qz::graphics
