/*
 * Turns drawing calls into device batches and keeps the graphics device and its aspect mapping up
 * to date. CRenderer owns a CRenderState, a CPrimitiveBatcher and a CTextRender, and its state
 * calls forward to the render state. Each draw checks visibility and builds vertices through Draw.
 * Draw either writes them straight into the batcher in window coordinates or passes them through
 * Submit to TransformAndClip and DrawPrimitives. ComputeAspect maps the source resolution onto the
 * window, with bars when the aspect is kept. BeginScene tests the device, rebuilding it through
 * InitGraphics when lost, and resets the drawing state each frame.
 */
#include "graphics/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "diag/log.h"
#include "graphics/direct3d.h"
#include "graphics/particle_workload_stat.h"
#include "graphics/pixel_shader.h"
#include "graphics/primitive_batcher.h"
#include "graphics/quad_vertices.h"
#include "graphics/render_state.h"
#include "graphics/surface.h"
#include "graphics/text_render.h"
#include "graphics/texture.h"
#include "graphics/texture_manager.h"
#include "misc/math.h"

namespace qz::graphics {

namespace {

// Sets the size of the local vertex arrays, the same 64 that the clipper is given.
constexpr int kMaxVertices = 64;
// A nine-slice box whose cells would number more than this is drawn as one stretched quad.
constexpr double kMaxBoxCells = 65536;

device::ITexture* DeviceTexture(const CTexture* t)
{
    // A null texture gives a null device texture, which makes an untextured draw.
    return t ? const_cast<CTexture*>(t)->GetSurface()->GetTexture() : nullptr;
}

} // namespace

CRenderer::CRenderer()
    : m_RenderState(std::make_unique<CRenderState>()), m_Batcher(std::make_unique<CPrimitiveBatcher>()),
      m_TextRender(std::make_unique<CTextRender>())
{
}

CRenderer::~CRenderer() { ReleaseDeviceResources(false); }

bool CRenderer::InitWindow(bool fullscreen, bool is32bpp, uint32_t width, uint32_t height)
{
    // No device makes a back buffer this large; trying would only exhaust memory.
    constexpr uint32_t kMaxSide = 16384;
    if (width > kMaxSide || height > kMaxSide) {
        diag::CLog::Instance().Write("renderer", diag::LogError, "CRenderer::InitWindow: %ux%u is larger than %u a side",
                                     unsigned(width), unsigned(height), unsigned(kMaxSide));
        return false;
    }
    // Unchanged settings return at once without touching the device.
    if (fullscreen == m_IsFullscreen && is32bpp == m_Is32BPP && width == m_Width && height == m_Height)
        return true;
    m_IsFullscreen = fullscreen;
    m_Is32BPP = is32bpp;
    m_Width = width;
    m_Height = height;
    // The render state gets the size at once; InitGraphics may replace it with the client size
    // when windowed.
    m_RenderState->SetTargetSize(int(width), int(height));
    return InitGraphics();
}

void CRenderer::UpdateWindowInfo()
{
    if (m_Host)
        m_Host->GetClientSize(m_Width, m_Height);
}

// Releases render targets, re-reads the client size when windowed, rebuilds the device and the
// aspect, and restores the batcher's states. It returns true even when no device came up;
// TestCooperativeLevel then finds no device and calls it again.
bool CRenderer::InitGraphics()
{
    ReleaseDeviceResources(true);
    if (!m_IsFullscreen)
        UpdateWindowInfo();
    auto& log = diag::CLog::Instance();
    log.Write("renderer", diag::LogInfo,
              "CRenderer::InitGraphics called with m_SourceWidth=%i m_SourceHeight=%i m_Width=%i m_Height=%i "
              "m_IsFullscreen=%i",
              m_SourceWidth, m_SourceHeight, int(m_Width), int(m_Height), int(m_IsFullscreen));
    m_DeviceLost = true;
    m_Batcher->BeforeReset();
    CDirect3D::Instance()->InitDevice(m_Host ? m_Host->GetWindowHandle() : nullptr, m_Width, m_Height, m_IsFullscreen);
    m_RenderState->SetTargetSize(int(m_Width), int(m_Height));
    ComputeAspect();
    log.Write("renderer", diag::LogInfo,
              "CRenderer::InitGraphics calculated aspect: m_AspectK.X=%f m_AspectK.Y=%f m_AspectOffset.Y=%f "
              "m_AspectOffset.X=%f",
              double(m_AspectK.x), double(m_AspectK.y), double(m_AspectOffset.y), double(m_AspectOffset.x));
    if (CDirect3D::Instance()->GetDevice())
        m_Batcher->RestoreRenderStates();
    m_DeviceLost = false;
    return true;
}

void CRenderer::SetSourceResolution(int width, int height)
{
    m_SourceWidth = width;
    m_SourceHeight = height;
    ComputeAspect();
}

void CRenderer::SetKeepAspect(bool keep)
{
    m_KeepAspect = keep;
    ComputeAspect();
}

// Maps the source resolution onto the window. Example: source 800×600 in a 1920×1080 window with
// the aspect kept. The window is wider, so the used width is int(1080 × 4/3) = 1440, the offset x
// is 240 and K is (1.8, 1.8); without keep, K is (2.4, 1.8).
void CRenderer::ComputeAspect()
{
    m_AspectOffset = {0.f, 0.f};
    m_AspectK = {1.f, 1.f};
    float windowWidth = float(m_Width), windowHeight = float(m_Height);
    // The result is identity when no source is set, when the sizes match, or when either size is
    // zero or negative.
    const bool skip = (m_SourceWidth == 0 && m_SourceHeight == 0) ||
                      (uint32_t(m_SourceWidth) == m_Width && uint32_t(m_SourceHeight) == m_Height) || m_Width == 0 ||
                      m_Height == 0 || m_SourceWidth <= 0 || m_SourceHeight <= 0;
    if (!skip) {
        const float sourceAspect = float(m_SourceWidth) / float(m_SourceHeight);
        const float windowAspect = windowWidth / windowHeight;
        if (m_KeepAspect) {
            // Aspect differences within 0.001 add no bars.
            if (windowAspect - sourceAspect > 0.001f) {
                const int usedWidth = int(double(windowHeight) * double(sourceAspect));
                m_AspectOffset.x = float(int(m_Width) - usedWidth) / 2.f;
                windowWidth = float(usedWidth);
            } else if (sourceAspect - windowAspect > 0.001f) {
                const int usedHeight = int(double(windowWidth) / double(sourceAspect));
                m_AspectOffset.y = float(int(m_Height) - usedHeight) / 2.f;
                windowHeight = float(usedHeight);
            }
        }
        m_AspectK = {windowWidth / float(m_SourceWidth), windowHeight / float(m_SourceHeight)};
    }
    ApplyAspect();
}

void CRenderer::ApplyAspect()
{
    m_RenderState->SetAspect(m_AspectK, m_AspectOffset);
    if (m_Host)
        m_Host->SetViewport(GetActiveRect(), m_AspectK);
}

// Returns the window area between the bars, for example (240, 0, 1440, 1080) in the example above.
misc::Rect<float> CRenderer::GetActiveRect() const
{
    return {m_AspectOffset.x, m_AspectOffset.y, float(m_Width) - 2 * m_AspectOffset.x,
            float(m_Height) - 2 * m_AspectOffset.y};
}

bool CRenderer::EnumResolutions()
{
    m_Resolutions.clear();
    m_Batcher->EnumAdapterModes(m_Resolutions);
    return true;
}

bool CRenderer::TestCooperativeLevel()
{
    device::IDevice* dev = CDirect3D::Instance()->GetDevice();
    if (dev) {
        const device::Result r = dev->TestCooperativeLevel();
        // A failed test marks the device lost, and any error other than ErrDeviceNotReset skips
        // the frame. With that error the code goes on to rebuild.
        if (CheckD3DResult(r, "Test cooperative level", diag::LogTrace)) {
            m_DeviceLost = true;
            if (r != device::ErrDeviceNotReset)
                return false;
        }
    }
    // A pending mode check in fullscreen releases everything and lets the host change mode instead
    // of resetting. Otherwise a lost or missing device is rebuilt by InitGraphics.
    if (m_DeviceLost && m_ModeCheckPending && m_IsFullscreen) {
        m_ModeCheckPending = false;
        ReleaseDeviceResources(false);
        if (m_Host)
            m_Host->ChangeScreenMode(true, m_ModeCheckIs32BPP, 0, 0);
    } else if (m_DeviceLost || !dev) {
        InitGraphics();
    }
    return true;
}

// Handles the windowed side of RequestScreenModeCheck and passes on the current size;
// TestCooperativeLevel handles the fullscreen side.
void CRenderer::CheckScreenMode()
{
    if (m_ModeCheckPending && !m_IsFullscreen) {
        m_ModeCheckPending = false;
        if (m_Host)
            m_Host->ChangeScreenMode(false, m_ModeCheckIs32BPP, m_Width, m_Height);
    }
}

void CRenderer::RequestScreenModeCheck(bool is32bpp)
{
    m_ModeCheckPending = true;
    m_ModeCheckIs32BPP = is32bpp;
}

// A reset needs only the render targets released; a full release also drops the pixel shaders and
// all textures.
void CRenderer::ReleaseDeviceResources(bool renderTargetsOnly)
{
    if (renderTargetsOnly) {
        core::CTextureManager::Instance().ReleaseRenderTargets();
    } else {
        CPixelShader::ReleaseAll();
        core::CTextureManager::Instance().ReleaseAllTextures();
    }
    CDirect3D::Instance()->Release(renderTargetsOnly);
}

bool CRenderer::BeginScene()
{
    if (!TestCooperativeLevel())
        return false;
    if (!CDirect3D::Instance()->GetDevice())
        return false;
    // A batcher that cannot begin marks the device lost, so the next BeginScene rebuilds it.
    if (!m_Batcher->BeginScene()) {
        m_DeviceLost = true;
        return false;
    }
    // States are reset every frame, so pushes left unpopped do not carry over.
    m_RenderState->Reset();
    CParticleWorkloadStat::Instance().NewFrame();
    return true;
}

bool CRenderer::EndScene()
{
    m_Batcher->EndScene();
    CParticleWorkloadStat::Instance().EndFrame();
    return true;
}

// ----- drawing -----------------------------------------------------------------------------------

void CRenderer::ApplyDrawStates(device::ITexture* texture) const
{
    // Set before every batch so the batcher draws with the current shader and blend mode; with no
    // shader a null handle is passed.
    CPixelShader* shader = m_RenderState->GetShader();
    m_Batcher->SetPixelShader(shader ? shader->GetHandle() : nullptr);
    m_Batcher->SetBlendMode(m_RenderState->GetBlendMode());
    m_Batcher->SetTexture(0, texture);
}

// A zero alpha in either the given colour or the current colour draws nothing.
bool CRenderer::Visible(const Color& c) const { return c.Alpha > 0 && m_RenderState->GetColor().Alpha > 0; }

uint32_t CRenderer::VertexColor(const Color& c, bool textured) const
{
    const Color& current = m_RenderState->GetColor();
    // A white colour on a textured draw leaves the current colour as it is and skips the product.
    if (textured && c.IsWhite())
        return current.ToARGB();
    return (c * current).ToARGB();
}

void CRenderer::Submit(Vertex* v, uint32_t count, const CTexture* t, uint32_t primitiveType) const
{
    // Clipping can yield more vertices than v holds: the clipper hands whole primitives over in
    // parts, each drawn with the same states as the rest.
    auto draw = [this, t, primitiveType](const Vertex* vertices, uint32_t n) {
        ApplyDrawStates(DeviceTexture(t));
        m_Batcher->DrawPrimitives(primitiveType, vertices, n);
    };
    // Handed over by reference: std::function would copy the three captures to the heap on every call.
    m_RenderState->TransformAndClip(v, count, m_NoClip, m_NoCull, CRenderState::ClipOutputVertices,
                                    [&draw](const Vertex* vertices, uint32_t n) { draw(vertices, n); });
    // Fewer vertices than one primitive means the draw was culled or clipped away.
    if (count < (primitiveType == device::PtLineList ? 2u : 3u))
        return;
    // The last part, or the whole draw when nothing overflowed, is drawn here after any flushed
    // parts.
    draw(v, count);
}

// make(v, at) writes `count` vertices at the points at(p) of their design points p. When nothing
// clips, `at` maps into the window and the vertices are written straight into the batcher's buffer;
// otherwise `at` keeps design coordinates and the vertices go through the clipper.
template <class Make>
void CRenderer::Draw(const CTexture* t, uint32_t primitiveType, uint32_t count, const Make& make) const
{
    // Clipping or culling needs the clipper, which works on a local array in design coordinates.
    // Otherwise the vertices go straight into the batcher in window coordinates with the
    // half-pixel shift.
    if (!m_RenderState->OnlyTransforms(m_NoClip, m_NoCull)) {
        Vertex v[kMaxVertices];
        make(v, [](const misc::Vector<float>& p) { return p; });
        Submit(v, count, t, primitiveType);
        return;
    }
    // States are applied before the reservation, just as Submit's draw applies them before
    // DrawPrimitives.
    ApplyDrawStates(DeviceTexture(t));
    const misc::FloatMatrix& window = m_RenderState->GetWindowMatrix();
    Vertex* v = m_Batcher->ReserveVertices(primitiveType, count);
    make(v, [&window](const misc::Vector<float>& p) { return CRenderState::ToWindow(p, window); });
    m_Batcher->CommitVertices(primitiveType, v, count);
}

void CRenderer::RenderLine(const misc::Vector<float>& a, const misc::Vector<float>& b, const Color& c) const
{
    if (!Visible(c))
        return;
    const uint32_t color = VertexColor(c, false);
    Draw(nullptr, device::PtLineList, 2, [&](Vertex* v, const auto& at) {
        SetVertex(v[0], at(a), 0, 0, color);
        SetVertex(v[1], at(b), 0, 0, color);
    });
}

void CRenderer::RenderRect(const misc::Rect<float>& r, const Color& c)
{
    const misc::Poly<4> p = misc::Poly4FromRect(r);
    // Each edge is a separate line, clipped and culled on its own.
    RenderLine(p.Points[0], p.Points[3], c);
    RenderLine(p.Points[1], p.Points[0], c);
    RenderLine(p.Points[2], p.Points[1], c);
    RenderLine(p.Points[3], p.Points[2], c);
}

void CRenderer::RenderFilledPoly4(const misc::Poly<4>& p, const Color& c) const
{
    if (!Visible(c))
        return;
    const uint32_t color = VertexColor(c, false);
    // Draws two triangles, 0-1-2 and 0-2-3. This path skips Draw so it can clamp window
    // coordinates after clipping. With no flush, clipped vertices past 64 are dropped along with
    // the clipper's log line.
    Vertex v[kMaxVertices];
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i)
        v[i] = MakeVertex(p.Points[order[i]].x, p.Points[order[i]].y, 0, 0, color);
    uint32_t count = 6;
    m_RenderState->TransformAndClip(v, count, m_NoClip, m_NoCull);
    if (count < 3)
        return;
    // Bars are given as rectangles reaching outside the design area: keep them in the window.
    for (uint32_t i = 0; i < count; ++i) {
        v[i].x = std::clamp(v[i].x, 0.f, float(m_Width));
        v[i].y = std::clamp(v[i].y, 0.f, float(m_Height));
    }
    ApplyDrawStates(nullptr);
    m_Batcher->DrawPrimitives(device::PtTriangleList, v, count);
}

// Turns a pixel rectangle into 0..1 coordinates of the whole surface: (32, 0, 32, 32) on a 128×64
// surface gives (0.25, 0, 0.5, 0.5). A zero-size rectangle, a missing surface or a zero surface
// size gives the texture's own surface rectangle instead; t must not be null.
UVRect CRenderer::UVFromSource(const CTexture* t, const misc::Rect<short>& src) const
{
    if (src.width != 0 && src.height != 0 && t->GetSurface()) {
        const float W = float(t->GetSurface()->GetWidth()), H = float(t->GetSurface()->GetHeight());
        if (W > 0 && H > 0)
            return {float(src.x) / W, float(src.y) / H, float(src.x + src.width) / W, float(src.y + src.height) / H};
    }
    return t->GetSurfaceRect();
}

void CRenderer::RenderTexture(const CTexture* t, float x, float y, unsigned frame, const Color& c)
{
    if (!t)
        return;
    // Draws at the texture's own size, with frame choosing the image part through
    // GetFrameSurfaceRect.
    RenderTexture(t, misc::Rect<float>(x, y, float(t->GetWidth()), float(t->GetHeight())), t->GetFrameSurfaceRect(frame), c);
}

void CRenderer::RenderTexture(const CTexture* t, float x, float y, const misc::Rect<short>& src, const Color& c)
{
    if (!t)
        return;
    // Draws at the source rectangle's size.
    RenderTexture(t, misc::Rect<float>(x, y, float(src.width), float(src.height)), UVFromSource(t, src), c);
}

void CRenderer::RenderTexture(const CTexture* t, const misc::Rect<float>& dest, unsigned frame, const Color& c)
{
    if (!t)
        return;
    RenderTexture(t, dest, t->GetFrameSurfaceRect(frame), c);
}

void CRenderer::RenderTexture(const CTexture* t, const misc::Rect<float>& dest, const misc::Rect<short>& src,
                              const Color& c)
{
    if (!t)
        return;
    RenderTexture(t, dest, UVFromSource(t, src), c);
}

void CRenderer::RenderTexture(const CTexture* t, const misc::Poly<4>& poly, unsigned frame, const Color& c)
{
    if (!t)
        return;
    RenderTexture(t, poly, t->GetFrameSurfaceRect(frame), c);
}

void CRenderer::RenderTexture(const CTexture* t, const misc::Poly<4>& poly, const misc::Rect<short>& src, const Color& c)
{
    if (!t)
        return;
    RenderTexture(t, poly, UVFromSource(t, src), c);
}

void CRenderer::RenderTexture(const CTexture* t, const misc::Rect<float>& d, const UVRect& uv, const Color& c)
{
    if (!t || !t->GetSurface() || !Visible(c))
        return;
    const uint32_t color = VertexColor(c, true);
    const float right = d.x + d.width, bottom = d.y + d.height;
    // Builds six vertices, two triangles, from the corners (x, y), (right, y), (x, bottom) and
    // (right, bottom), passed to MakeQuad in that order.
    Draw(t, device::PtTriangleList, 6, [&](Vertex* v, const auto& at) {
        const misc::Vector<float> corners[4] = {at({d.x, d.y}), at({right, d.y}), at({d.x, bottom}),
                                                at({right, bottom})};
        MakeQuad(v, corners, uv, color);
    });
}

void CRenderer::RenderTexture(const CTexture* t, const misc::Poly<4>& p, const UVRect& uv, const Color& c)
{
    if (!t || !t->GetSurface() || !Visible(c))
        return;
    const uint32_t color = VertexColor(c, true);
    // Draws the quad as four triangles that meet at its centre, which takes the middle of the UV
    // rectangle. Corner i gets (us[i], vs[i]): 0 is (u1,v1), 1 is (u2,v1), 2 is (u2,v2) and 3 is
    // (u1,v2).
    const misc::Vector<float> centre = misc::Poly4ConvertToAbsPos(p, misc::Vector<float>(0.5f, 0.5f));
    const float us[4] = {uv.u1, uv.u2, uv.u2, uv.u1};
    const float vs[4] = {uv.v1, uv.v1, uv.v2, uv.v2};
    Draw(t, device::PtTriangleList, 12, [&](Vertex* v, const auto& at) {
        const misc::Vector<float> mid = at(centre);
        misc::Vector<float> corner[4];
        for (int i = 0; i < 4; ++i)
            corner[i] = at(p.Points[i]);
        for (int i = 0; i < 4; ++i) {
            const int previous = (i + 3) % 4;
            SetVertex(v[i * 3], mid, (uv.u1 + uv.u2) / 2, (uv.v1 + uv.v2) / 2, color);
            SetVertex(v[i * 3 + 1], corner[i], us[i], vs[i], color);
            SetVertex(v[i * 3 + 2], corner[previous], us[previous], vs[previous], color);
        }
    });
}

void CRenderer::RenderTextureBox(const CTexture* t, const misc::Rect<float>& dest, unsigned frame, const Color& c)
{
    if (!t)
        return;
    RenderTextureBox(t, dest, t->GetFrameSurfaceRect(frame), c);
}

void CRenderer::RenderTextureBox(const CTexture* t, const misc::Rect<float>& dest, const misc::Rect<short>& src,
                                 const Color& c)
{
    if (!t || !t->GetSurface())
        return;
    const float W = float(t->GetSurface()->GetWidth()), H = float(t->GetSurface()->GetHeight());
    if (W <= 0 || H <= 0)
        return;
    // Unlike UVFromSource, a zero-size source rectangle is converted as it is, so sw or sh comes
    // out 0 and nothing is drawn.
    RenderTextureBox(t, dest,
                     UVRect(float(src.x) / W, float(src.y) / H, float(src.x + src.width) / W, float(src.y + src.height) / H), c);
}

void CRenderer::RenderTextureBox(const CTexture* t, const misc::Rect<float>& d, const UVRect& uv, const Color& c)
{
    // A box size from data may be NaN or infinite: there is nothing sensible to draw.
    if (!t || !t->GetSurface() || !std::isfinite(d.width) || !std::isfinite(d.height))
        return;
    const UVRect S = t->GetSurfaceRect();
    const float su = S.u2 - S.u1, sv = S.v2 - S.v1;
    // An image part of zero size has no natural size to cut into thirds.
    if (su == 0 || sv == 0)
        return;
    // Gives the natural pixel size of the uv part: the texture's width times the part's share of
    // its surface rectangle. Example: width 96, surface u 0..0.5 and uv 0..0.5 give sw = 96.
    const float sw = float(t->GetWidth()) * (uv.u2 - uv.u1) / su;
    const float sh = float(t->GetHeight()) * (uv.v2 - uv.v1) / sv;
    if (!(sw != 0 && sh != 0) || !std::isfinite(sw) || !std::isfinite(sh))
        return;
    // A box smaller than the part in either direction, exactly its size, or a part of negative
    // size is drawn as one stretched quad.
    if (sw > d.width || sh > d.height || (sw == d.width && sh == d.height) || sw < 0 || sh < 0) {
        RenderTexture(t, d, uv, c);
        return;
    }
    // Cells are thirds of the part. Example: sw = 96 and a box 150 wide give cw = 32, two whole
    // centre columns (floor(86 / 32)) and remW = 150 − 4 × 32 = 22. The columns are then 32, 32,
    // 32, 22 and 32, and the cut cell shows the first 22/32 of the centre third.
    const float cw = sw / 3, ch = sh / 3;
    // Counted in double first: a huge box would overflow an int.
    const double colCount = std::floor((double(d.width) - 2 * cw) / cw);
    const double rowCount = std::floor((double(d.height) - 2 * ch) / ch);
    // The count includes both edges and a cut cell; more than 65536 cells fall back to one
    // stretched quad.
    if ((colCount + 3) * (rowCount + 3) > kMaxBoxCells) {
        RenderTexture(t, d, uv, c);
        return;
    }
    const int nCols = int(colCount), nRows = int(rowCount);
    const float uA = uv.u1 + (uv.u2 - uv.u1) / 3, uB = uv.u1 + 2 * (uv.u2 - uv.u1) / 3;
    const float vA = uv.v1 + (uv.v2 - uv.v1) / 3, vB = uv.v1 + 2 * (uv.v2 - uv.v1) / 3;
    const float remW = d.width - float(nCols + 2) * cw, remH = d.height - float(nRows + 2) * ch;
    const float uP = uA + (uB - uA) * remW / cw, vP = vA + (vB - vA) * remH / ch;

    struct Span {
        float size, t1, t2;
    };
    // The cells of one axis, worked out as they are drawn (a box is drawn every frame: no lists
    // are built): the first edge, `repeats` whole centre cells, a cut centre cell when at least a
    // pixel remains, the last edge.
    struct Axis {
        float cell;
        int repeats;
        float rem, t1, tA, tB, tP, t2;
        int Count() const { return repeats + (rem >= 1 ? 3 : 2); }
        // Index 0 is the first edge, 1..repeats are the whole centre cells, and repeats + 1 is the
        // cut cell when rem is at least 1. Any later index is the last edge, and a remainder under
        // one pixel is left undrawn.
        Span At(int i) const
        {
            if (i == 0)
                return {cell, t1, tA};
            if (i <= repeats)
                return {cell, tA, tB};
            if (i == repeats + 1 && rem >= 1)
                return {rem, tA, tP};
            return {cell, tB, t2};
        }
    };
    const Axis rows{ch, nRows, remH, uv.v1, vA, vB, vP, uv.v2};
    const Axis cols{cw, nCols, remW, uv.u1, uA, uB, uP, uv.u2};
    float y = d.y;
    for (int r = 0; r < rows.Count(); ++r) {
        const Span row = rows.At(r);
        float x = d.x;
        for (int k = 0; k < cols.Count(); ++k) {
            const Span col = cols.At(k);
            // Each cell is its own RenderTexture call, so each one goes through visibility,
            // clipping and batching separately.
            RenderTexture(t, misc::Rect<float>(x, y, col.size, row.size), UVRect(col.t1, row.t1, col.t2, row.t2), c);
            x += col.size;
        }
        y += row.size;
    }
}

void CRenderer::RenderTriangle(const CTexture* t, const misc::Vector<float> points[3], const misc::Vector<float> uv[3],
                               const Color& c)
{
    if (!t || !t->GetSurface() || !Visible(c))
        return;
    const uint32_t color = VertexColor(c, true);
    Draw(t, device::PtTriangleList, 3, [&](Vertex* v, const auto& at) {
        // uv gives each point's texture coordinates directly.
        for (int i = 0; i < 3; ++i)
            SetVertex(v[i], at(points[i]), uv[i].x, uv[i].y, color);
    });
}

void CRenderer::RenderString(const CFont* font, const std::u16string& text, float x, float y, int hAlign, int vAlign,
                             float, const Color& textColor, const Color& lineBackground) const
{
    if (!font || text.empty())
        return;
    unsigned flags = 0;
    // The text is laid out in a 1000×1000 box. hAlign 0 sets 0x40 and moves the box 500 left so x
    // is its middle, hAlign 1 sets 0x80 and puts x at its right edge, and other values leave x as
    // the left edge. vAlign works the same way vertically with 0x200 and 0x400.
    if (hAlign == 0) {
        flags |= 0x40;
        x -= 500;
    } else if (hAlign == 1) {
        flags |= 0x80;
        x -= 1000;
    }
    if (vAlign == 0) {
        flags |= 0x200;
        y -= 500;
    } else if (vAlign == 1) {
        flags |= 0x400;
        y -= 1000;
    }
    // Far beyond any window the text is out of sight anyway; held there, the box's own arithmetic
    // cannot overflow.
    constexpr int kFar = 1 << 24;
    misc::Rect<int> box(misc::Clamp(misc::TruncateToInt(x), -kFar, kFar), misc::Clamp(misc::TruncateToInt(y), -kFar, kFar),
                        1000, 1000);
    // The unnamed float is ignored, the selection colours are 0, and the selection range is -1 to
    // -1.
    RenderText(font, text, box, flags, 0, textColor, lineBackground, Color(0u), Color(0u), -1, -1);
}

bool CRenderer::RenderText(const CFont* font, const std::u16string& text, misc::Rect<int>& rect, unsigned flags,
                           unsigned length, const Color& textColor, const Color& lineBackground,
                           const Color& selectedText, const Color& selectionBackground, int selectionStart,
                           int selectionEnd) const
{
    // Never read past the string, whatever length the caller gives.
    if (length > text.size()) length = unsigned(text.size());
    return m_TextRender->RenderText(*this, *m_RenderState, font, text.c_str(), rect, flags, length, textColor,
                                    lineBackground, selectedText, selectionBackground, selectionStart, selectionEnd);
}

// ----- state -------------------------------------------------------------------------------------

void CRenderer::SetBlendMode(BlendModes mode) { m_RenderState->SetBlendMode(mode); }
// These forward to the render state, whose top entries later draws read through ApplyDrawStates,
// VertexColor and the window matrix.
BlendModes CRenderer::GetBlendMode() const { return m_RenderState->GetBlendMode(); }
void CRenderer::SetColor(const Color& c) { m_RenderState->SetColor(c); }
const Color& CRenderer::GetColor() const { return m_RenderState->GetColor(); }
void CRenderer::ApplyMatrix(const misc::FloatMatrix& m) { m_RenderState->ApplyMatrix(m); }
const misc::FloatMatrix& CRenderer::GetMatrix() const { return m_RenderState->GetMatrix(); }
void CRenderer::SetClipPoly(const misc::Poly<4>& p) { m_RenderState->SetClipPoly(p); }
void CRenderer::PushState() { m_RenderState->PushState(); }
void CRenderer::PopState() { m_RenderState->PopState(); }
void CRenderer::PushMatrix() { m_RenderState->PushMatrix(); }
void CRenderer::PopMatrix() { m_RenderState->PopMatrix(); }
void CRenderer::PushColor() { m_RenderState->PushColor(); }
void CRenderer::PopColor() { m_RenderState->PopColor(); }
void CRenderer::PushBlendMode() { m_RenderState->PushBlendMode(); }
void CRenderer::PopBlendMode() { m_RenderState->PopBlendMode(); }
void CRenderer::SetPixelShader(CPixelShader* shader) { m_RenderState->SetShader(shader); }

void CRenderer::SetRenderTarget(CSurface* surface)
{
    // Null is passed on to the batcher as it is. A surface without FlagRenderTarget is ignored,
    // and the current target stays.
    if (!surface) {
        m_Batcher->SetRenderTarget(nullptr);
        return;
    }
    if (surface->GetFlags() & CSurface::FlagRenderTarget)
        m_Batcher->SetRenderTarget(surface->GetTexture());
}

void CRenderer::Flush() { m_Batcher->Flush(); }
void CRenderer::Clear(const Color& c) { m_Batcher->Clear(c); }

// Copies a region of the current render target into a new[] array that the caller must release
// with delete[]. On failure pixels is null and both sizes are 0.
bool CRenderer::ReadBackBuffer(const misc::Rect<float>& rect, uint32_t*& pixels, uint32_t& width, uint32_t& height)
{
    pixels = nullptr;
    width = height = 0;
    device::IDevice* dev = CDirect3D::Instance()->GetDevice();
    if (m_DeviceLost || !dev)
        return false;
    // Pending batches are drawn first so the read-back includes them.
    m_Batcher->Flush();
    device::ISurface* target = nullptr;
    if (device::Failed(dev->GetRenderTarget(0, &target)) || !target)
        return false;
    const device::SurfaceDesc desc = target->GetDesc();
    device::ISurface* copy = nullptr;
    bool ok = !CheckD3DResult(dev->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format,
                                                               device::PoolSystemMem, &copy),
                              "CreateOffscreenPlainSurface", diag::LogError) &&
              copy && !CheckD3DResult(dev->GetRenderTargetData(target, copy), "GetRenderTargetData", diag::LogError);
    int x0 = 0, y0 = 0, x1 = int(desc.Width), y1 = int(desc.Height);
    // A non-empty rect is in design coordinates, so it goes through the aspect mapping and is then
    // clamped to the target. Example: (100, 50, 200, 100) with K = (1.8, 1.8) and offset (240, 0)
    // gives x 420..780 and y 90..270, a 360×180 read.
    if (rect.width != 0 && rect.height != 0) {
        x0 = int(rect.x * m_AspectK.x + m_AspectOffset.x);
        y0 = int(rect.y * m_AspectK.y + m_AspectOffset.y);
        x1 = int((rect.x + rect.width) * m_AspectK.x + m_AspectOffset.x);
        y1 = int((rect.y + rect.height) * m_AspectK.y + m_AspectOffset.y);
        x0 = std::clamp(x0, 0, int(desc.Width));
        x1 = std::clamp(x1, 0, int(desc.Width));
        y0 = std::clamp(y0, 0, int(desc.Height));
        y1 = std::clamp(y1, 0, int(desc.Height));
    }
    device::LockedRect locked;
    if (ok && x1 > x0 && y1 > y0 && !device::Failed(copy->LockRect(&locked, nullptr, device::LockReadOnly))) {
        width = uint32_t(x1 - x0);
        height = uint32_t(y1 - y0);
        pixels = new uint32_t[size_t(width) * height];
        // Rows are copied pitch by pitch at 4 bytes a pixel, starting at column x0.
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(pixels + size_t(y) * width,
                        static_cast<const uint8_t*>(locked.Bits) + size_t(y0 + int(y)) * locked.Pitch + size_t(x0) * 4,
                        size_t(width) * 4);
        copy->UnlockRect();
    } else {
        ok = false;
    }
    // The copy is released whether or not the read succeeded.
    if (copy)
        copy->Release();
    target->Release();
    return ok;
}

} // namespace qz::graphics
