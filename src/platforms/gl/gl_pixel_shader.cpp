/*
 * Links a translated pixel shader's GLSL with a vertex stage made for its inputs and records the
 * uniform locations the device needs when drawing. On destruction it unregisters from its device
 * and deletes the program, but only while the device still exists.
 */
#include "platforms/gl/gl_pixel_shader.h"

#include "platforms/gl/gl_device.h"
#include "platforms/gl/gl_programs.h"

namespace qz::device {

// Each named sampler is set to its stage's texture unit. The constant array is looked up by name
// and then as name[0], and its location stays -1 when the code names no array.
bool CGLPixelShader::Create(std::string& log)
{
    m_Program = LinkProgram(VertexSource(m_Code.Inputs), m_Code.Glsl, log);
    if (!m_Program)
        return false;
    glUseProgram(m_Program);
    for (const auto& [name, stage] : m_Code.Samplers)
        glUniform1i(glGetUniformLocation(m_Program, name.c_str()), GLint(stage));
    m_Constants = m_Code.ConstantArrayName.empty() ? -1 : glGetUniformLocation(m_Program, m_Code.ConstantArrayName.c_str());
    if (m_Constants < 0 && !m_Code.ConstantArrayName.empty())
        m_Constants = glGetUniformLocation(m_Program, (m_Code.ConstantArrayName + "[0]").c_str());
    m_TargetSize = glGetUniformLocation(m_Program, "qz_TargetSize");
    return true;
}

CGLPixelShader::~CGLPixelShader()
{
    // A null link means the device is gone, so nothing is unregistered and no GL call is made.
    if (CGLDevice* device = *m_Link) {
        device->ShaderDestroyed(this);
        if (m_Program)
            glDeleteProgram(m_Program);
    }
}

} // namespace qz::device
