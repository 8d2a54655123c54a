#include "platforms/gl/device.h"

namespace qz::device {

bool IsCompressed(Format format)
{
    return format == FmtDXT1 || format == FmtDXT3 || format == FmtDXT5;
}

uint32_t RowBytes(Format format, uint32_t width)
{
    switch (format) {
    case FmtA8R8G8B8:
    case FmtX8R8G8B8:
        return width * 4;
    case FmtR5G6B5:
    case FmtA1R5G5B5:
    case FmtA4R4G4B4:
        return width * 2;
    case FmtDXT1:
        return (width + 3) / 4 * 8;
    case FmtDXT3:
    case FmtDXT5:
        return (width + 3) / 4 * 16;
    default:
        return 0;
    }
}

uint32_t RowCount(Format format, uint32_t height)
{
    return IsCompressed(format) ? (height + 3) / 4 : height;
}

} // namespace qz::device
