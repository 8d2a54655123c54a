#include "graphics/pixel_shader.h"

#include <map>

#include "core/game_pack.h"
#include "diag/log.h"
#include "graphics/direct3d.h"

namespace qz::graphics {

namespace {

using ShaderMap = std::map<const device::CompiledShader*, device::IPixelShader*>;

// Never destroyed: the device holder may tell it to release shaders at exit, after statics are gone.
ShaderMap& Shaders()
{
    static auto* map = new ShaderMap;
    return *map;
}

// Releases the shaders with the device objects, and makes them again once the device is back, so
// that a shader drawing survives a lost device instead of silently running without its shader.
class CShaderHolder : public IDeviceObjectHolder {
public:
    CShaderHolder() { CDirect3D::Instance()->AddDeviceObjectHolder(this); }
    // The device holder was made first, so it is still there when this goes at exit.
    ~CShaderHolder() override { CDirect3D::Instance()->RemoveDeviceObjectHolder(this); }
    void ReleaseDeviceObjects(bool renderTargetsOnly) override
    {
        if (!renderTargetsOnly)
            CPixelShader::ReleaseAll();
    }
    void RestoreDeviceObjects() override { CPixelShader::RecreateAll(); }
};

void RegisterHolder()
{
    static CShaderHolder holder;
}

} // namespace

CConstantTable::CConstantTable(std::vector<device::ShaderConstant> constants, uint32_t registers)
    : m_Constants(std::move(constants)), m_Registers(size_t(registers) * 4, 0.0f)
{
}

const device::ShaderConstant* CConstantTable::Find(const char* name) const
{
    if (!name)
        return nullptr;
    for (const auto& c : m_Constants)
        if (c.Name == name)
            return &c;
    return nullptr;
}

bool CConstantTable::SetFloat(const char* name, float value)
{
    const device::ShaderConstant* c = Find(name);
    device::IDevice* device = CDirect3D::Instance()->GetDevice();
    if (!c || !device || c->Size < sizeof(float) || c->Offset / 4 >= m_Registers.size())
        return false;
    m_Registers[c->Offset / 4] = value;
    uint32_t reg = c->Offset / 16;
    return !device::Failed(device->SetPixelShaderConstantF(reg, &m_Registers[size_t(reg) * 4], 1));
}

bool CConstantTable::SetDefaults()
{
    device::IDevice* device = CDirect3D::Instance()->GetDevice();
    if (!device)
        return false;
    std::fill(m_Registers.begin(), m_Registers.end(), 0.0f);
    return m_Registers.empty() ||
           !device::Failed(device->SetPixelShaderConstantF(0, m_Registers.data(), GetRegisterCount()));
}

CPixelShader::~CPixelShader()
{
    Unload();
}

bool CPixelShader::LoadShader(const char* path, const char* entryPoint, const char* profile)
{
    Unload();
    device::IDevice* device = CDirect3D::Instance()->GetDevice();
    if (!device || !path)
        return false;
    // Language folder first, pack before disk; the bytes go back to the pack right after compiling.
    auto& pack = core::CGamePack::Instance();
    uint32_t size = 0;
    const void* source = pack.ReadFile(path, &size);
    if (!source)
        return false;
    auto code = std::make_unique<device::CompiledShader>();
    std::vector<device::ShaderConstant> constants;
    std::string messages;
    bool compiled = CDirect3D::CompileShader(static_cast<const char*>(source), size, entryPoint, profile, *code,
                                             constants, messages);
    pack.ReleaseFile(source);
    if (!compiled) {
        // The compiler's messages, led by the source they are about (a file compiler's messages
        // name it; these were compiled from memory).
        diag::CLog::Instance().Write("graphics", diag::LogError, "LoadShader failed: %s: %s", path, messages.c_str());
        return false;
    }
    uint32_t registers = code->ConstantRegisters;
    m_Code = std::move(code);
    m_Table = std::make_unique<CConstantTable>(std::move(constants), registers);

    device::IPixelShader* shader = nullptr;
    if (device::Failed(device->CreatePixelShader(*m_Code, &shader)) || !shader) {
        diag::CLog::Instance().Write("graphics", diag::LogError, "CreatePixelShader failed");
        return false;
    }
    RegisterHolder();
    Shaders()[m_Code.get()] = shader;
    return true;
}

void CPixelShader::Unload()
{
    m_Table.reset();
    if (!m_Code)
        return;
    auto& map = Shaders();
    auto it = map.find(m_Code.get());
    if (it != map.end()) {
        if (it->second)
            it->second->Release();
        map.erase(it);
    }
    m_Code.reset();
}

device::IPixelShader* CPixelShader::GetHandle() const
{
    if (!m_Code)
        return nullptr;
    auto& map = Shaders();
    auto it = map.find(m_Code.get());
    return it == map.end() ? nullptr : it->second;
}

bool CPixelShader::SetDefaultConstants()
{
    return CDirect3D::Instance()->GetDevice() && m_Table && m_Table->SetDefaults();
}

void CPixelShader::ReleaseAll()
{
    for (auto& [code, shader] : Shaders()) {
        if (shader)
            shader->Release();
        shader = nullptr;
    }
}

void CPixelShader::RecreateAll()
{
    device::IDevice* device = CDirect3D::Instance()->GetDevice();
    if (!device)
        return;
    for (auto& [code, shader] : Shaders()) {
        if (shader)
            continue;
        device::IPixelShader* created = nullptr;
        if (device::Failed(device->CreatePixelShader(*code, &created)) || !created)
            diag::CLog::Instance().Write("graphics", diag::LogError, "CreatePixelShader failed");
        else
            shader = created;
    }
}

} // namespace qz::graphics
