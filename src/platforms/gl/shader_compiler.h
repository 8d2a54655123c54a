#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platforms/gl/device.h"

namespace qz::device {

// One top-level constant of a pixel shader: where it lies in the constant registers c0...
struct ShaderConstant {
    std::string Name;
    uint32_t Offset = 0; // bytes from c0 (16 bytes per register)
    uint32_t Size = 0;   // bytes
};

// Compiles an HLSL pixel shader (Direct3D 9 dialect) for the device: glslang's HLSL front end in
// its DX9-compatible mode to SPIR-V, then SPIRV-Cross to GLSL 330. False with the compiler's
// message when the source does not compile or uses what the device cannot run.
bool CompileHlslPixelShader(const char* source, size_t length, const char* entryPoint, const char* profile,
                            CompiledShader& out, std::vector<ShaderConstant>& constants, std::string& messages);

} // namespace qz::device
