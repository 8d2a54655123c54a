/*
 * Works out the memory layout of the device's formats: bytes per row and row counts (DXT formats
 * counted in rows of 4x4 blocks), the level sizes of a mip chain, where a locked rectangle starts,
 * and how many vertices a draw of some primitives reads.
 */
#include "platforms/gl/device.h"

#include <algorithm>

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
        // Width is rounded up to whole blocks: width 5 is 2 DXT1 blocks, 16 bytes.
        return (width + 3) / 4 * 8;
    case FmtDXT3:
    case FmtDXT5:
        return (width + 3) / 4 * 16;
    default:
        // Zero marks a format the device does not store, which CreateOffscreenPlainSurface uses to
        // reject it.
        return 0;
    }
}

uint32_t RowCount(Format format, uint32_t height)
{
    return IsCompressed(format) ? (height + 3) / 4 : height;
}

std::vector<SurfaceDesc> LevelDescs(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                                    Pool pool)
{
    if (levels == 0) {
        levels = 1;
        // Counts halvings until both sides reach 1: 8x2 gives 8x2, 4x1, 2x1, 1x1, four levels.
        for (uint32_t w = width, h = height; w > 1 || h > 1; w = std::max(1u, w / 2), h = std::max(1u, h / 2))
            ++levels;
    }
    std::vector<SurfaceDesc> descs;
    for (uint32_t i = 0; i < levels; ++i)
        descs.push_back(SurfaceDesc{format, usage, pool, std::max(1u, width >> i), std::max(1u, height >> i)});
    return descs;
}

bool LockOffset(const SurfaceDesc& desc, const Rect* rect, size_t& offset)
{
    offset = 0;
    if (!rect)
        return true;
    if (rect->left < 0 || rect->top < 0 || rect->right > int32_t(desc.Width) || rect->bottom > int32_t(desc.Height) ||
        rect->left >= rect->right || rect->top >= rect->bottom)
        return false;
    // For DXT1 16 wide, top 4 and left 8: one block row of 32 bytes plus 16 gives offset 48.
    offset = size_t(RowCount(desc.Format, uint32_t(rect->top))) * RowBytes(desc.Format, desc.Width) +
             RowBytes(desc.Format, uint32_t(rect->left));
    return true;
}

uint32_t VertexCount(PrimitiveType type, uint32_t primitives)
{
    switch (type) {
    case PtPointList: return primitives;
    case PtLineList: return primitives * 2;
    // Zero primitives stays zero rather than the one or two vertices a strip or fan adds.
    case PtLineStrip: return primitives ? primitives + 1 : 0;
    case PtTriangleList: return primitives * 3;
    case PtTriangleStrip:
    case PtTriangleFan: return primitives ? primitives + 2 : 0;
    }
    return 0;
}

} // namespace qz::device
