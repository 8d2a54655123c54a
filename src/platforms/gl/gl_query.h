#pragma once
// Private to the OpenGL device (src/platforms/gl); code outside includes device.h.
#include <epoxy/gl.h>

#include <cstdint>
#include <utility>

#include "platforms/gl/device.h"
#include "platforms/gl/gl_device_link.h"

namespace qz::device {

class CGLQuery : public IQuery {
public:
    explicit CGLQuery(DeviceLink link) : m_Link(std::move(link)) {}
    Result Issue(uint32_t flags) override;
    Result GetData(void* data, uint32_t size, uint32_t flags) override;

protected:
    ~CGLQuery() override;

private:
    DeviceLink m_Link;
    GLsync m_Fence = nullptr;
};

} // namespace qz::device
