/*
 * Builds the vertex stage that every program shares, and compiles and links GLSL programs.
 * VertexSource writes one out declaration and one assignment from the fixed attributes for each
 * requested varying. LinkProgram compiles both stages, fixes attributes 0 to 3 and the output
 * qz_Out before linking, and deletes the shader objects once the program is linked.
 */
#include "platforms/gl/gl_programs.h"

namespace qz::device {

namespace {

// These attribute locations match the glBindAttribLocation calls in LinkProgram.
const char* kVertexHeader = R"(#version 330 core
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec4 aDiffuse;
layout(location = 2) in vec4 aSpecular;
layout(location = 3) in vec2 aTexCoord;
uniform vec2 qz_TargetSize;
)";

// Pre-transformed positions are pixel coordinates with Direct3D 9's pixel centres on integers:
// adding half a pixel puts them on OpenGL's centres, so each vertex lands on the same pixel.
const char* kVertexMain = R"(
void main()
{
    vec2 p = (aPosition.xy + vec2(0.5)) / qz_TargetSize * 2.0 - 1.0;
    gl_Position = vec4(p, 0.0, 1.0);
)";

// On failure it returns 0, puts the driver's message (cut to 2047 characters) in log and deletes
// the shader.
GLuint CompileStage(GLenum kind, const std::string& source, std::string& log)
{
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buffer[2048] = {};
        glGetShaderInfoLog(shader, sizeof(buffer) - 1, nullptr, buffer);
        log = buffer;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

std::string VertexSource(const std::vector<std::pair<std::string, uint32_t>>& inputs)
{
    // Each count must be 1 to 4. For example, {"qz_TexCoord0", 2} gives out vec2 qz_TexCoord0; and
    // qz_TexCoord0 = vec4(aTexCoord, 0.0, 1.0).xy;.
    static const char* types[] = {"", "float", "vec2", "vec3", "vec4"};
    std::string s = kVertexHeader;
    for (const auto& [name, n] : inputs)
        s += std::string("out ") + types[n] + " " + name + ";\n";
    s += kVertexMain;
    for (const auto& [name, n] : inputs) {
        // Any name other than qz_TexCoord0 and qz_Color1 reads the diffuse attribute.
        std::string value = name == "qz_TexCoord0" ? "vec4(aTexCoord, 0.0, 1.0)"
                            : name == "qz_Color1"  ? "aSpecular"
                                                   : "aDiffuse";
        // Four components take the whole vec4, so no swizzle is added.
        static const char* swizzle[] = {"", ".x", ".xy", ".xyz", ""};
        s += "    " + name + " = " + value + swizzle[n] + ";\n";
    }
    s += "}\n";
    return s;
}

GLuint LinkProgram(const std::string& vertex, const std::string& fragment, std::string& log)
{
    GLuint vs = CompileStage(GL_VERTEX_SHADER, vertex, log);
    if (!vs)
        return 0;
    // If the fragment stage fails, log holds only its message and the vertex shader is deleted.
    GLuint fs = CompileStage(GL_FRAGMENT_SHADER, fragment, log);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Attribute and output bindings take effect only at link time, so they must come before
    // glLinkProgram.
    glBindAttribLocation(program, 0, "aPosition");
    glBindAttribLocation(program, 1, "aDiffuse");
    glBindAttribLocation(program, 2, "aSpecular");
    glBindAttribLocation(program, 3, "aTexCoord");
    glBindFragDataLocation(program, 0, "qz_Out");
    glLinkProgram(program);
    // Attached shaders that are deleted are only flagged for deletion, and OpenGL frees them with
    // the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buffer[2048] = {};
        glGetProgramInfoLog(program, sizeof(buffer) - 1, nullptr, buffer);
        log = buffer;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

} // namespace qz::device
