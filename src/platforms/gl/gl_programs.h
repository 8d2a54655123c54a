#pragma once
// Private to the OpenGL device (src/platforms/gl); code outside includes device.h.
#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qz::device {

// The vertex stage that feeds the varyings (name, components 1..4) a fragment stage reads.
std::string VertexSource(const std::vector<std::pair<std::string, uint32_t>>& inputs);
// Compiles and links the two stages with the vertex attributes at the locations of the streaming
// buffer; 0 with the driver's message in log when either fails.
GLuint LinkProgram(const std::string& vertex, const std::string& fragment, std::string& log);

} // namespace qz::device
