/*
 * A surface either forwards locks to one level of a texture, which it keeps referenced, or,
 * outside the default pool, owns a zeroed byte buffer that it hands out directly. A default-pool
 * surface without a texture has no memory, so locking it fails.
 */
#include "platforms/gl/gl_surface.h"

#include "platforms/gl/gl_texture.h"

namespace qz::device {

CGLSurface::CGLSurface(const SurfaceDesc& desc, CGLTexture* texture, uint32_t level)
    : m_Desc(desc), m_Texture(texture), m_Level(level)
{
    // The reference is dropped in the destructor, so the texture outlives every surface of its
    // levels.
    if (m_Texture)
        m_Texture->AddRef();
    else if (desc.Pool != PoolDefault)
        m_Memory.assign(size_t(RowBytes(desc.Format, desc.Width)) * RowCount(desc.Format, desc.Height), 0);
}

CGLSurface::~CGLSurface()
{
    if (m_Texture)
        m_Texture->Release();
}

Result CGLSurface::LockRect(LockedRect* out, const Rect* rect, uint32_t flags)
{
    if (m_Texture)
        return m_Texture->LockRect(m_Level, out, rect, flags);
    size_t offset = 0;
    if (!out || m_Locked || m_Memory.empty() || !LockOffset(m_Desc, rect, offset))
        return ErrInvalidCall;
    // The pitch is a full row of the surface even when rect picks a smaller area; LockOffset gives
    // the rectangle's start.
    out->Pitch = int32_t(RowBytes(m_Desc.Format, m_Desc.Width));
    out->Bits = m_Memory.data() + offset;
    // Only one lock at a time; a second LockRect fails until UnlockRect.
    m_Locked = true;
    return Ok;
}

Result CGLSurface::UnlockRect()
{
    if (m_Texture)
        return m_Texture->UnlockRect(m_Level);
    if (!m_Locked)
        return ErrInvalidCall;
    m_Locked = false;
    return Ok;
}

} // namespace qz::device
