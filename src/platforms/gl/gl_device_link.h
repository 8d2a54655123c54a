#pragma once
// Private to the OpenGL device (src/platforms/gl); code outside includes device.h.
#include <memory>

namespace qz::device {

class CGLDevice;
// How a texture, shader or query reaches its device: the device sets it to null when it goes, so
// objects that outlive the device leave OpenGL alone.
using DeviceLink = std::shared_ptr<CGLDevice*>;

} // namespace qz::device
