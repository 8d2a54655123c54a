/*
 * Keeps a texture as a CPU shadow copy of each level plus the OpenGL texture made from it. The
 * constructor sizes the shadows and registers with the device, Create builds the GL objects from
 * the shadows, and a lock hands out shadow bytes that UnlockRect uploads unless the lock was
 * read-only. Render targets have no shadow and cannot be locked; their framebuffer is made on
 * first request. Forget clears the names when the context goes, so Create can build them again.
 */
#include "platforms/gl/gl_texture.h"

#include "platforms/gl/gl_device.h"
#include "platforms/gl/gl_surface.h"

namespace qz::device {

// X8R8G8B8 shares A8R8G8B8's layout; Create makes its alpha read as one.
bool MapFormat(Format format, GLFormat& out)
{
    switch (format) {
    case FmtA8R8G8B8:
    // BGRA with the reversed 8_8_8_8 type reads each 32-bit ARGB value as it sits in memory.
    case FmtX8R8G8B8: out = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, false}; return true;
    case FmtA4R4G4B4: out = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, false}; return true;
    case FmtR5G6B5: out = {GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, false}; return true;
    case FmtA1R5G5B5: out = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false}; return true;
    // Compressed formats carry no client format or type; the flag sends Create and Upload to the
    // compressed GL calls.
    case FmtDXT1: out = {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, true}; return true;
    case FmtDXT3: out = {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, true}; return true;
    case FmtDXT5: out = {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, true}; return true;
    default: return false;
    }
}

CGLTexture::CGLTexture(DeviceLink link, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                       Format format, Pool pool)
    : m_Link(std::move(link)), m_Descs(LevelDescs(width, height, levels, usage, format, pool))
{
    // Every level gets a shadow entry, but a render target's stays empty, so it is allocated on
    // the device without data.
    for (const SurfaceDesc& d : m_Descs) {
        m_Shadow.emplace_back();
        if (!(usage & UsageRenderTarget))
            m_Shadow.back().assign(size_t(RowBytes(format, d.Width)) * RowCount(format, d.Height), 0);
    }
    m_Locked.assign(m_Descs.size(), false);
    m_LockFlags.assign(m_Descs.size(), 0);
    // The result is ignored: an unknown format leaves m_Format zeroed.
    MapFormat(format, m_Format);
    (*m_Link)->TextureCreated(this);
    // Default-pool textures are counted on the device and uncounted in the destructor.
    if (pool == PoolDefault)
        (*m_Link)->m_DefaultPoolObjects++;
}

CGLTexture::~CGLTexture()
{
    // Once the link gives no device, nothing is reported and no GL names are deleted.
    if (CGLDevice* device = *m_Link) {
        device->TextureDestroyed(this);
        if (GetPool() == PoolDefault)
            device->m_DefaultPoolObjects--;
        if (m_Framebuffer)
            glDeleteFramebuffers(1, &m_Framebuffer);
        if (m_Name)
            glDeleteTextures(1, &m_Name);
    }
}

bool CGLTexture::Create()
{
    glGenTextures(1, &m_Name);
    glBindTexture(GL_TEXTURE_2D, m_Name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // The level range matches the levels made; for example, three levels give a maximum level of
    // 2.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(m_Descs.size() - 1));
    // X8R8G8B8 has no real alpha, so sampling returns one for it.
    if (m_Descs[0].Format == FmtX8R8G8B8)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    // Rows are packed with no padding, matching the RowBytes pitch the shadows use.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (uint32_t level = 0; level < m_Descs.size(); ++level) {
        const auto& d = m_Descs[level];
        if (m_Format.Compressed)
            glCompressedTexImage2D(GL_TEXTURE_2D, GLint(level), GLenum(m_Format.Internal), GLsizei(d.Width),
                                   GLsizei(d.Height), 0, GLsizei(m_Shadow[level].size()), m_Shadow[level].data());
        else
            glTexImage2D(GL_TEXTURE_2D, GLint(level), m_Format.Internal, GLsizei(d.Width), GLsizei(d.Height), 0,
                         m_Format.Format, m_Format.Type, m_Shadow[level].empty() ? nullptr : m_Shadow[level].data());
    }
    if (IsRenderTarget()) {
        // A fresh render target is black and transparent, not whatever the driver had there.
        GLuint fb = Framebuffer();
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // A single error check covers every call above.
    return glGetError() == GL_NO_ERROR;
}

GLuint CGLTexture::Framebuffer()
{
    // The framebuffer is made once and attaches level 0 only; without a texture name it stays 0.
    if (!m_Framebuffer && m_Name) {
        glGenFramebuffers(1, &m_Framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Name, 0);
    }
    return m_Framebuffer;
}

Result CGLTexture::LockRect(uint32_t level, LockedRect* out, const Rect* rect, uint32_t flags)
{
    // Render targets live only on the device; their pixels come back through GetRenderTargetData.
    size_t offset = 0;
    // Each level allows one lock at a time, and render targets refuse locks.
    if (!out || level >= m_Descs.size() || m_Locked[level] || IsRenderTarget() ||
        !LockOffset(m_Descs[level], rect, offset))
        return ErrInvalidCall;
    out->Pitch = int32_t(RowBytes(m_Descs[level].Format, m_Descs[level].Width));
    out->Bits = m_Shadow[level].data() + offset;
    m_Locked[level] = true;
    // The flags are kept so UnlockRect knows whether the bytes changed.
    m_LockFlags[level] = flags;
    return Ok;
}

Result CGLTexture::UnlockRect(uint32_t level)
{
    if (level >= m_Descs.size() || !m_Locked[level])
        return ErrInvalidCall;
    m_Locked[level] = false;
    // Read-only locks skip the upload, as the shadow is unchanged.
    if (!(m_LockFlags[level] & LockReadOnly))
        Upload(level);
    return Ok;
}

void CGLTexture::Upload(uint32_t level)
{
    CGLDevice* device = *m_Link;
    if (!device || !m_Name)
        return; // the bytes stay in the shadow copy and go up when the texture is made again
    const auto& d = m_Descs[level];
    glBindTexture(GL_TEXTURE_2D, m_Name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The whole level is sent again, not only the locked rectangle.
    if (m_Format.Compressed)
        glCompressedTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, GLsizei(d.Width), GLsizei(d.Height),
                                  GLenum(m_Format.Internal), GLsizei(m_Shadow[level].size()), m_Shadow[level].data());
    else
        glTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, GLsizei(d.Width), GLsizei(d.Height), m_Format.Format,
                        m_Format.Type, m_Shadow[level].data());
}

Result CGLTexture::GetSurfaceLevel(uint32_t level, ISurface** out)
{
    if (!out || level >= m_Descs.size())
        return ErrInvalidCall;
    *out = new CGLSurface(m_Descs[level], this, level);
    return Ok;
}

} // namespace qz::device
