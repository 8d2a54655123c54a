#pragma once
// Private to the OpenGL device (src/platforms/gl); code outside includes device.h.
#include <cstdint>
#include <vector>

#include "platforms/gl/device.h"

namespace qz::device {

class CGLTexture;

// A surface: the back buffer, a level of a texture, or plain system memory.
class CGLSurface : public ISurface {
public:
    CGLSurface(const SurfaceDesc& desc, CGLTexture* texture, uint32_t level);
    SurfaceDesc GetDesc() const override { return m_Desc; }
    Result LockRect(LockedRect* out, const Rect* rect, uint32_t flags) override;
    Result UnlockRect() override;
    CGLTexture* Texture() const { return m_Texture; }
    uint32_t Level() const { return m_Level; }
    std::vector<uint8_t>& Memory() { return m_Memory; }

protected:
    ~CGLSurface() override;

private:
    SurfaceDesc m_Desc;
    CGLTexture* m_Texture;
    uint32_t m_Level;
    std::vector<uint8_t> m_Memory;
    bool m_Locked = false;
};

} // namespace qz::device
