/*
 * Keeps a compiled shader's code together with the GL program that Create links from it, plus the
 * uniform locations the device sets when drawing. The object reaches its device only through the
 * shared link.
 */
#pragma once
// Private to the OpenGL device (src/platforms/gl); code outside includes device.h.
#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <utility>

#include "platforms/gl/device.h"
#include "platforms/gl/gl_device_link.h"

namespace qz::device {

class CGLPixelShader : public IPixelShader {
public:
    CGLPixelShader(DeviceLink link, const CompiledShader& code) : m_Link(std::move(link)), m_Code(code) {}
    bool Create(std::string& log);
    // Drops the program name without deleting it, so the destructor will not delete it later.
    void Forget() { m_Program = 0; }
    GLuint Program() const { return m_Program; }
    GLint ConstantsLocation() const { return m_Constants; }
    GLint TargetSizeLocation() const { return m_TargetSize; }
    uint32_t ConstantRegisters() const { return m_Code.ConstantRegisters; }

protected:
    ~CGLPixelShader() override;

private:
    DeviceLink m_Link;
    CompiledShader m_Code;
    GLuint m_Program = 0;
    GLint m_Constants = -1;
    GLint m_TargetSize = -1;
};

} // namespace qz::device
