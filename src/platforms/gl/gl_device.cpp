#include "platforms/gl/device.h"

namespace qz::device {

std::unique_ptr<ISystem> CreateOpenGLSystem()
{
    return nullptr;
}

} // namespace qz::device
