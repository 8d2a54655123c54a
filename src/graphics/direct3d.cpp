/*
 * Owns the process-wide graphics system and device behind a Direct3D-style interface. The system
 * comes from a replaceable factory, OpenGL by default. InitDevice creates or resets the device,
 * then refreshes the capabilities and the default render target. Registered IDeviceObjectHolder
 * objects are told to drop their device objects on Release, and to rebuild them after each
 * successful create or reset.
 */
#include "graphics/direct3d.h"

#include <algorithm>
#include <loki/Singleton.h>

#include "diag/log.h"

namespace qz::graphics {

namespace {
std::unique_ptr<device::ISystem> MakeOpenGLSystem() { return device::CreateOpenGLSystem(); }
} // namespace

CDirect3D* CDirect3D::Instance()
{
    // Loki's SingletonHolder builds the one instance on first use.
    return &Loki::SingletonHolder<CDirect3D>::Instance();
}

CDirect3D::CDirect3D() : m_Factory(&MakeOpenGLSystem)
{
    m_System = m_Factory();
}

CDirect3D::~CDirect3D()
{
    Release(false);
}

void CDirect3D::SetSystemFactory(SystemFactory factory)
{
    Release(false);
    // A null factory falls back to OpenGL, and the new system is made at once.
    m_Factory = factory ? factory : &MakeOpenGLSystem;
    m_System = m_Factory();
}

bool CDirect3D::InitDevice(void* window, uint32_t width, uint32_t height, bool fullscreen)
{
    // Release(false) drops the system, so it is made again here.
    if (!m_System)
        m_System = m_Factory();
    if (!m_System)
        return false;

    device::PresentParameters params;
    // Windowed mode passes 0 for both back-buffer sizes; only full screen passes the requested
    // size.
    params.BackBufferWidth = fullscreen ? width : 0;
    params.BackBufferHeight = fullscreen ? height : 0;
    params.BackBufferFormat = device::FmtX8R8G8B8;
    params.BackBufferCount = 1;
    params.SwapEffect = device::SwapEffectDiscard;
    params.DeviceWindow = window;
    params.Windowed = !fullscreen;
    params.PresentationInterval = device::PresentIntervalImmediate;

    if (!m_Device) {
        device::IDevice* created = nullptr;
        // CheckD3DResult returns true on failure, so each checked call that returns true takes the
        // failure branch.
        if (CheckD3DResult(m_System->CreateDevice(0, window, device::CreateSoftwareVertexProcessing, &params, &created),
                           "Create D3D device", diag::LogError))
            return false;
        m_Device = created;
    } else if (CheckD3DResult(m_Device->Reset(&params), "Reset D3D device", diag::LogError)) {
        return false;
    }
    if (CheckD3DResult(m_Device->GetDeviceCaps(&m_Caps), "Get device capabilities", diag::LogError))
        return false;
    // The old render-target reference is released before a new one is taken, since the target is
    // fetched again after every create or reset.
    if (m_DefaultRenderTarget)
        m_DefaultRenderTarget->Release();
    m_DefaultRenderTarget = nullptr;
    m_Device->GetRenderTarget(0, &m_DefaultRenderTarget);
    // Holders rebuild only once the caps and the render target are in place.
    NotifyRestore();
    return true;
}

void CDirect3D::Release(bool keepDevice)
{
    // Objects made by the device go first: before a reset the default-pool ones (render targets),
    // before the device itself all of them.
    ReleaseDeviceObjects(keepDevice);
    if (m_DefaultRenderTarget)
        m_DefaultRenderTarget->Release();
    m_DefaultRenderTarget = nullptr;
    // With keepDevice the device and the system survive, and InitDevice then resets the existing
    // device.
    if (keepDevice)
        return;
    if (m_Device)
        m_Device->Release();
    m_Device = nullptr;
    m_System.reset();
}

bool CDirect3D::CompileShader(const char* source, size_t length, const char* entryPoint, const char* profile,
                              device::CompiledShader& code, std::vector<device::ShaderConstant>& constants,
                              std::string& messages)
{
    return device::CompileHlslPixelShader(source, length, entryPoint, profile, code, constants, messages);
}

void CDirect3D::AddDeviceObjectHolder(IDeviceObjectHolder* holder)
{
    // Null and duplicate holders are ignored, so each holder is told once.
    if (holder && std::find(m_Holders.begin(), m_Holders.end(), holder) == m_Holders.end())
        m_Holders.push_back(holder);
}

void CDirect3D::RemoveDeviceObjectHolder(IDeviceObjectHolder* holder)
{
    // Removes every entry equal to the holder; a holder that is not in the list changes nothing.
    m_Holders.erase(std::remove(m_Holders.begin(), m_Holders.end(), holder), m_Holders.end());
}

void CDirect3D::ReleaseDeviceObjects(bool renderTargetsOnly)
{
    // A holder may unregister while being told; walk a copy.
    auto holders = m_Holders;
    for (auto* h : holders)
        h->ReleaseDeviceObjects(renderTargetsOnly);
}

void CDirect3D::NotifyRestore()
{
    auto holders = m_Holders;
    for (auto* h : holders)
        h->RestoreDeviceObjects();
}

bool CheckD3DResult(device::Result result, const char* operation, int level)
{
    // Success returns false without logging.
    if (!device::Failed(result))
        return false;
    diag::CLog::Instance().Write("graphics", level, "%s failed, result: %x", operation, static_cast<unsigned>(result));
    return true;
}

} // namespace qz::graphics
