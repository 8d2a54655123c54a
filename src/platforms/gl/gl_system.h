#pragma once
// Private to the OpenGL device (src/platforms/gl); code outside calls CreateOpenGLSystem (device.h).
#include <cstdint>

#include "platforms/gl/device.h"

namespace qz::device {

// The Direct3D object on SDL: the first display's modes, and devices on OpenGL 3.3 core contexts.
class CGLSystem : public ISystem {
public:
    ~CGLSystem() override;
    bool StartVideo();
    uint32_t GetAdapterModeCount(uint32_t adapter, Format format) override;
    Result EnumAdapterModes(uint32_t adapter, Format format, uint32_t index, DisplayMode* out) override;
    Result CreateDevice(uint32_t adapter, void* window, uint32_t behaviourFlags, PresentParameters* params,
                        IDevice** out) override;

private:
    bool m_VideoStarted = false;
};

} // namespace qz::device
