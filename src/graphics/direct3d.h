#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platforms/gl/device.h"
#include "platforms/gl/shader_compiler.h"

namespace qz::graphics {

// Holders of device objects (textures, fonts, shaders) register here to be told when the device
// objects must go (before a reset, on a lost device, at shutdown) and when the device is back.
class IDeviceObjectHolder {
public:
    virtual ~IDeviceObjectHolder() = default;
    // renderTargetsOnly: an ordinary reset, only default-pool objects (render targets) must go.
    virtual void ReleaseDeviceObjects(bool renderTargetsOnly) = 0;
    // The device was created or reset successfully.
    virtual void RestoreDeviceObjects() = 0;
};

// The process-wide holder of the device system and the device.
class CDirect3D {
public:
    static CDirect3D* Instance();

    // Creates the device for the window, or resets the existing one.
    bool InitDevice(void* window, uint32_t width, uint32_t height, bool fullscreen);
    // Tells the holders to release their objects (only render targets with keepDevice), releases the
    // default render target and, unless keepDevice, the device and the system.
    void Release(bool keepDevice);
    // Compiles an HLSL pixel shader: no macro definitions, no include handler. False with the
    // compiler's messages on failure.
    static bool CompileShader(const char* source, size_t length, const char* entryPoint, const char* profile,
                              device::CompiledShader& code, std::vector<device::ShaderConstant>& constants,
                              std::string& messages);

    device::ISystem* GetDirect3D() const { return m_System.get(); }
    device::IDevice* GetDevice() const { return m_Device; }
    const device::Caps& GetCaps() const { return m_Caps; }
    device::ISurface* GetDefaultRenderTarget() const { return m_DefaultRenderTarget; }

    // Which system devices come from: OpenGL unless set; tests hand in a recording system.
    // Everything held is released first; the factory makes the system again after Release(false).
    using SystemFactory = std::unique_ptr<device::ISystem> (*)();
    void SetSystemFactory(SystemFactory factory);

    void AddDeviceObjectHolder(IDeviceObjectHolder* holder);
    void RemoveDeviceObjectHolder(IDeviceObjectHolder* holder);
    // Tells every holder to release its objects (also done by Release).
    void ReleaseDeviceObjects(bool renderTargetsOnly);

    CDirect3D();
    ~CDirect3D();
    CDirect3D(const CDirect3D&) = delete;
    CDirect3D& operator=(const CDirect3D&) = delete;

private:
    void NotifyRestore();

    SystemFactory m_Factory;
    std::unique_ptr<device::ISystem> m_System;
    device::IDevice* m_Device = nullptr;
    device::Caps m_Caps;
    device::ISurface* m_DefaultRenderTarget = nullptr;
    std::vector<IDeviceObjectHolder*> m_Holders;
};

// True when the result is a failure; then logs "%s failed, result: %x" on "graphics" at the level.
bool CheckD3DResult(device::Result result, const char* operation, int level);

} // namespace qz::graphics
