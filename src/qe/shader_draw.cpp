/*
 * Renders a frame through a full-screen pixel shader by capturing it in an off-screen render
 * target. The surface comes from the texture manager and is held by one use count, made at the
 * renderer's or back buffer's size, and remade when that size changes. StartSurface points the
 * renderer at it and clears it, and scene drawing lands there. FlushSurface returns drawing to the
 * default target and draws the surface's texture over the shared quad with the shader. m_Active
 * pairs each StartSurface with one FlushSurface.
 */
#include "qe/shader_draw.h"

#include "app/application.h"
#include "graphics/direct3d.h"
#include "graphics/primitive_batcher.h"
#include "graphics/renderer.h"
#include "graphics/surface.h"
#include "graphics/texture_manager.h"
#include "misc/poly.h"

namespace qe {

namespace qg = qz::graphics;

namespace {

// Opaque white in every channel, so the quad's vertex colour leaves the texture unchanged.
constexpr uint32_t kWhite = 0xFFFFFFFF;

// Direct3D's pixel centres: the corners lie half a pixel outside, so each texel lands on its pixel.
qg::Vertex g_Quad[6] = {
    {-0.5f, -0.5f, 0.f, 1.f, kWhite, 0, 0.f, 0.f},     {-0.5f, 767.5f, 0.f, 1.f, kWhite, 0, 0.f, 1.f},
    {1023.5f, -0.5f, 0.f, 1.f, kWhite, 0, 1.f, 0.f},   {1023.5f, -0.5f, 0.f, 1.f, kWhite, 0, 1.f, 0.f},
    {-0.5f, 767.5f, 0.f, 1.f, kWhite, 0, 0.f, 1.f},    {1023.5f, 767.5f, 0.f, 1.f, kWhite, 0, 1.f, 1.f},
};

void SetQuadSize(int width, int height)
{
    // For a 1280×720 surface the edges become 1279.5 and 719.5, and the texture coordinates stay 0
    // to 1.
    const float right = float(width) - 0.5f, bottom = float(height) - 0.5f;
    g_Quad[2].x = g_Quad[3].x = g_Quad[5].x = right;
    g_Quad[1].y = g_Quad[4].y = g_Quad[5].y = bottom;
}

bool DeviceHasPixelShader2()
{
    // This starts from the cached caps and asks the device for fresh ones only when a device
    // exists.
    qz::device::IDevice* device = qg::CDirect3D::Instance()->GetDevice();
    qz::device::Caps caps = qg::CDirect3D::Instance()->GetCaps();
    if (device)
        device->GetDeviceCaps(&caps);
    // The major version sits in bits 8-15, so a version word of 0xFFFF0200 gives 2 and passes the
    // check.
    return ((caps.PixelShaderVersion >> 8) & 0xFF) >= 2;
}

} // namespace

const qg::Vertex* CShaderDraw::GetQuad()
{
    return g_Quad;
}

CShaderDraw::CShaderDraw() : m_Supported(DeviceHasPixelShader2()) {}

CShaderDraw::~CShaderDraw()
{
    ReleaseSurface();
}

void CShaderDraw::Init()
{
    if (!m_Supported)
        return;
    // The application's renderer when there is one; else the device's back-buffer size.
    if (qz::core::g_Application && qz::core::g_Application->GetRenderer()) {
        const qg::CRenderer& renderer = *qz::core::g_Application->GetRenderer();
        if (renderer.GetWidth() > 0 && renderer.GetHeight() > 0)
            CreateSurface(int(renderer.GetWidth()), int(renderer.GetHeight()));
        return;
    }
    qz::device::IDevice* device = qg::CDirect3D::Instance()->GetDevice();
    qz::device::ISurface* back = nullptr;
    if (!device || qz::device::Failed(device->GetRenderTarget(0, &back)) || !back)
        return;
    const qz::device::SurfaceDesc desc = back->GetDesc();
    // Only the description is needed, so the reference that GetRenderTarget added is dropped at
    // once.
    back->Release();
    if (desc.Width > 0 && desc.Height > 0)
        CreateSurface(int(desc.Width), int(desc.Height));
}

bool CShaderDraw::LoadShader(const char* file)
{
    // A null file name fails without compiling anything.
    return file && m_Shader.LoadShader(file, "ps_main", "ps_2_0");
}

void CShaderDraw::SetShaderValue(const char* name, float value)
{
    qg::CConstantTable* table = m_Shader.GetConstantTable();
    if (name && table && qg::CDirect3D::Instance()->GetDevice())
        table->SetFloat(name, value);
}

void CShaderDraw::ReleaseSurface()
{
    if (!m_Target)
        return;
    // The surface stays in the texture manager while others use it. Purging then frees it if this
    // use was the last one.
    m_Target->DecUseCount();
    m_Target = nullptr;
    qz::core::CTextureManager::Instance().PurgeUnusedSurfaces();
}

void CShaderDraw::CreateSurface(int width, int height)
{
    // The size is recorded even when no surface is made, so StartSurface compares against the size
    // that was requested.
    m_Width = width;
    m_Height = height;
    ReleaseSurface();
    // The texture manager takes 16-bit sizes, so a larger request leaves no surface and the quad
    // keeps its old size.
    if (width > 0xFFFF || height > 0xFFFF)
        return;
    m_Target = qz::core::CTextureManager::Instance().CreateRenderTargetSurface(uint16_t(width), uint16_t(height));
    if (m_Target)
        m_Target->IncUseCount();
    SetQuadSize(width, height);
}

void CShaderDraw::StartSurface(qg::CRenderer* renderer)
{
    if (!m_Supported || m_Active || !renderer)
        return;
    const int width = int(renderer->GetWidth()), height = int(renderer->GetHeight());
    // A minimised window has nothing to capture: this frame is drawn without the effect.
    if (width <= 0 || height <= 0)
        return;
    // A lost or missing texture also triggers a remake, not just a change of size.
    if (width != m_Width || height != m_Height || !m_Target || !m_Target->PeekTexture())
        CreateSurface(width, height);
    if (!m_Target || !m_Target->PeekTexture())
        return;
    renderer->SetRenderTarget(m_Target);
    // The fill rectangle is given in design units, so it is divided by the renderer's scale to
    // cover every pixel. For example, 1600 pixels at a scale of 1.5625 gives 1024.
    const qz::misc::Vector<float>& k = renderer->GetScale();
    renderer->RenderFilledPoly4(
        qz::misc::Poly4FromRect(qz::misc::Rect<float>(0.f, 0.f, float(width) / k.x, float(height) / k.y)),
        qg::Color(255, 0, 0, 0));
    m_Active = true;
}

void CShaderDraw::SetTargetShaderSurface(qg::CRenderer* renderer, bool keep)
{
    if (m_Supported && m_Active && !keep && renderer)
        renderer->SetRenderTarget(m_Target);
}

void CShaderDraw::FlushSurface(qg::CRenderer* renderer)
{
    if (!m_Supported || !m_Active || !renderer)
        return;
    // This is cleared first, so an early return or a second call cannot flush twice.
    m_Active = false;
    qg::CPrimitiveBatcher* batcher = renderer->GetBatcher();
    // Batched drawing still meant for the surface must be flushed before the target switches.
    batcher->Flush();
    // With no blending, the quad replaces the screen's pixels outright.
    batcher->SetBlendMode(qg::BlendNone);
    renderer->SetRenderTarget(nullptr);
    batcher->SetTexture(0, m_Target ? m_Target->GetTexture() : nullptr);
    batcher->SetPixelShader(m_Shader.GetHandle());
    batcher->DrawPrimitives(qz::device::PtTriangleList, g_Quad, 6);
    // The shader is unset and the batch flushed again, so later drawing is not shaded. The blend
    // mode then returns to the renderer's own.
    batcher->SetPixelShader(nullptr);
    batcher->Flush();
    batcher->SetBlendMode(renderer->GetBlendMode());
}

} // namespace qe
