#pragma once
// Private to the OpenGL device (src/platforms/gl); code outside includes device.h.
#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

#include "platforms/gl/device.h"
#include "platforms/gl/gl_device_link.h"

namespace qz::device {

// How a device format is kept in OpenGL: the internal format, and the client format and type of
// its bytes (none for the compressed ones).
struct GLFormat {
    GLint Internal;
    GLenum Format;
    GLenum Type;
    bool Compressed;
};

// False for a format the device cannot make textures of.
bool MapFormat(Format format, GLFormat& out);

class CGLTexture : public ITexture {
public:
    CGLTexture(DeviceLink link, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
               Pool pool);
    bool Create(); // the OpenGL objects, from the shadow copy when there is one
    void Forget() { m_Name = 0; m_Framebuffer = 0; } // the context went away with them
    SurfaceDesc GetLevelDesc(uint32_t level) const override
    {
        return level < m_Descs.size() ? m_Descs[level] : SurfaceDesc{};
    }
    uint32_t GetLevelCount() const override { return uint32_t(m_Descs.size()); }
    Result LockRect(uint32_t level, LockedRect* out, const Rect* rect, uint32_t flags) override;
    Result UnlockRect(uint32_t level) override;
    Result GetSurfaceLevel(uint32_t level, ISurface** out) override;
    GLuint Name() const { return m_Name; }
    GLuint Framebuffer();
    bool IsRenderTarget() const { return (m_Descs[0].Usage & UsageRenderTarget) != 0; }
    Pool GetPool() const { return m_Descs[0].Pool; }

protected:
    ~CGLTexture() override;

private:
    void Upload(uint32_t level);

    DeviceLink m_Link;
    std::vector<SurfaceDesc> m_Descs;
    std::vector<std::vector<uint8_t>> m_Shadow; // managed textures keep their bytes, as the managed pool does
    std::vector<bool> m_Locked;
    std::vector<uint32_t> m_LockFlags;
    GLFormat m_Format{};
    GLuint m_Name = 0;
    GLuint m_Framebuffer = 0;
};

} // namespace qz::device
