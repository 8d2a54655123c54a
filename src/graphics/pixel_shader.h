#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platforms/gl/device.h"
#include "platforms/gl/shader_compiler.h"

namespace qz::graphics {

// The constants of a compiled pixel shader by name, over the device's constant registers c0...
class CConstantTable {
public:
    CConstantTable(std::vector<device::ShaderConstant> constants, uint32_t registers);

    // Sets a top-level float constant on the device; false when the shader has no such constant
    // or there is no device.
    bool SetFloat(const char* name, float value);
    // Sets every register of the shader to its default (0: the compiler keeps no initialisers).
    bool SetDefaults();
    const device::ShaderConstant* Find(const char* name) const;
    uint32_t GetRegisterCount() const { return uint32_t(m_Registers.size() / 4); }

private:
    std::vector<device::ShaderConstant> m_Constants;
    std::vector<float> m_Registers;
};

// A pixel shader compiled at run time from an HLSL source of the game's data. The device shader of
// every loaded shader is kept in one process-wide map keyed by the compiled code, so that all of
// them can be released together with the device objects and made again when the device is back.
class CPixelShader {
public:
    CPixelShader() = default;
    virtual ~CPixelShader();
    CPixelShader(const CPixelShader&) = delete;
    CPixelShader& operator=(const CPixelShader&) = delete;

    bool LoadShader(const char* path, const char* entryPoint, const char* profile);
    void Unload();
    device::IPixelShader* GetHandle() const;
    CConstantTable* GetConstantTable() const { return m_Table.get(); }
    bool SetDefaultConstants();

    static void ReleaseAll();
    static void RecreateAll();

private:
    std::unique_ptr<device::CompiledShader> m_Code;
    std::unique_ptr<CConstantTable> m_Table;
};

} // namespace qz::graphics
