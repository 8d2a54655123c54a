/*
 * Declares the 2D renderer and the host interface it calls back into. CRenderer owns its render
 * state, primitive batcher and text renderer through unique pointers, and its accessors hand them
 * out as raw pointers. Drawing calls take design coordinates, and a stored per-axis scale and
 * offset map them into the window. Those start as identity, and the window size and mode are kept
 * in plain fields. The host is attached with SetHost and held as a non-owning pointer, which is
 * null until then.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "graphics/blend_modes.h"
#include "misc/color.h"
#include "graphics/resolution.h"
#include "graphics/uv_rect.h"
#include "graphics/vertex.h"
#include "misc/float_matrix.h"
#include "misc/poly.h"
#include "misc/rect.h"
#include "misc/vector.h"

namespace qz::device {
class ITexture;
}

namespace qz::graphics {

class CFont;
class CPixelShader;
class CPrimitiveBatcher;
class CRenderState;
class CSurface;
class CTextRender;
class CTexture;

// What the renderer needs from the application and its window shell.
class IRendererHost {
public:
    // Virtual so that a host implementation can be destroyed through this interface.
    virtual ~IRendererHost() = default;
    // The handle is untyped, so this interface carries no platform window type.
    virtual void* GetWindowHandle() = 0;
    // The main window's client size in pixels.
    virtual void GetClientSize(uint32_t& width, uint32_t& height) = 0;
    // Applies a screen mode again after a display change (the application's ChangeScreenMode).
    virtual void ChangeScreenMode(bool fullscreen, bool is32bpp, uint32_t width, uint32_t height) = 0;
    // The part of the window the picture covers and the scale, for input conversion.
    virtual void SetViewport(const misc::Rect<float>& active, const misc::Vector<float>& scale) = 0;
};

// The 2D renderer: draws in design coordinates, mapped into the window with a per-axis scale and
// an optional letterbox offset, through the render state and the primitive batcher.
class CRenderer {
public:
    // The constructor and destructor are declared here and defined out of line, where the
    // forward-declared owned types are complete, as std::unique_ptr needs for destruction.
    CRenderer();
    ~CRenderer();
    // Copying is deleted because each instance owns its subsystems exclusively.
    CRenderer(const CRenderer&) = delete;
    CRenderer& operator=(const CRenderer&) = delete;

    // Replaces any previous host. The pointer is stored as given and is not owned.
    void SetHost(IRendererHost* host) { m_Host = host; }

    bool InitWindow(bool fullscreen, bool is32bpp, uint32_t width, uint32_t height);
    bool InitGraphics();
    void UpdateWindowInfo();
    void SetSourceResolution(int width, int height);
    // Returns the design size, which is {0, 0} until it is set.
    misc::Vector<int> GetSourceResolution() const { return {m_SourceWidth, m_SourceHeight}; }
    void SetKeepAspect(bool keep);
    bool GetKeepAspect() const { return m_KeepAspect; }
    // The factor from design units to window pixels, {1, 1} until computed. It is returned by
    // reference, so a caller holding it sees later updates.
    const misc::Vector<float>& GetScale() const { return m_AspectK; }
    // The letterbox shift in window pixels, {0, 0} until computed.
    const misc::Vector<float>& GetAspectOffset() const { return m_AspectOffset; }
    misc::Rect<float> GetActiveRect() const;
    uint32_t GetWidth() const { return m_Width; }
    uint32_t GetHeight() const { return m_Height; }
    bool IsFullscreen() const { return m_IsFullscreen; }
    bool Is32BPP() const { return m_Is32BPP; }
    bool IsDeviceLost() const { return m_DeviceLost; }
    bool EnumResolutions();
    // List assignment replaces whatever out held with a full copy.
    void GetAvailableResolutions(ResolutionsT& out) const { out = m_Resolutions; }

    bool BeginScene();
    bool EndScene();
    void CheckScreenMode();
    void RequestScreenModeCheck(bool is32bpp);
    bool TestCooperativeLevel();
    void ReleaseDeviceResources(bool renderTargetsOnly);

    void RenderLine(const misc::Vector<float>& a, const misc::Vector<float>& b, const Color& c) const;
    void RenderRect(const misc::Rect<float>& r, const Color& c);
    void RenderFilledPoly4(const misc::Poly<4>& p, const Color& c) const;
    // The overloads pair a destination (a point, a rectangle or a four-corner polygon) with a
    // source (a frame index, a texel rectangle in shorts, or a UVRect). UVFromSource turns a texel
    // rectangle into a UVRect.
    void RenderTexture(const CTexture* t, float x, float y, unsigned frame, const Color& c);
    void RenderTexture(const CTexture* t, float x, float y, const misc::Rect<short>& src, const Color& c);
    void RenderTexture(const CTexture* t, const misc::Rect<float>& dest, unsigned frame, const Color& c);
    void RenderTexture(const CTexture* t, const misc::Rect<float>& dest, const misc::Rect<short>& src, const Color& c);
    void RenderTexture(const CTexture* t, const misc::Poly<4>& poly, unsigned frame, const Color& c);
    void RenderTexture(const CTexture* t, const misc::Poly<4>& poly, const misc::Rect<short>& src, const Color& c);
    void RenderTexture(const CTexture* t, const misc::Rect<float>& dest, const UVRect& uv, const Color& c);
    void RenderTexture(const CTexture* t, const misc::Poly<4>& poly, const UVRect& uv, const Color& c);
    void RenderTextureBox(const CTexture* t, const misc::Rect<float>& dest, unsigned frame, const Color& c);
    void RenderTextureBox(const CTexture* t, const misc::Rect<float>& dest, const misc::Rect<short>& src, const Color& c);
    void RenderTextureBox(const CTexture* t, const misc::Rect<float>& dest, const UVRect& uv, const Color& c);
    // Each array holds exactly three entries, one per corner, with points and uv matched by index.
    void RenderTriangle(const CTexture* t, const misc::Vector<float> points[3], const misc::Vector<float> uv[3],
                        const Color& c);
    // Text goes through the text renderer.
    void RenderString(const CFont* font, const std::u16string& text, float x, float y, int hAlign, int vAlign,
                      float unused, const Color& textColor, const Color& lineBackground) const;
    // rect is a non-const reference, so the call may write it back. selectionStart and
    // selectionEnd mark the span drawn with the two selection colors.
    bool RenderText(const CFont* font, const std::u16string& text, misc::Rect<int>& rect, unsigned flags,
                    unsigned length, const Color& textColor, const Color& lineBackground, const Color& selectedText,
                    const Color& selectionBackground, int selectionStart, int selectionEnd) const;

    void SetBlendMode(BlendModes mode);
    BlendModes GetBlendMode() const;
    void SetColor(const Color& c);
    const Color& GetColor() const;
    void ApplyMatrix(const misc::FloatMatrix& m);
    const misc::FloatMatrix& GetMatrix() const;
    void SetClipPoly(const misc::Poly<4>& p);
    // Each Push has a Pop of the same name, so calls must pair up by kind.
    void PushState();
    void PopState();
    void PushMatrix();
    void PopMatrix();
    void PushColor();
    void PopColor();
    void PushBlendMode();
    void PopBlendMode();
    void SetPixelShader(CPixelShader* shader);
    void SetRenderTarget(CSurface* surface);
    CPrimitiveBatcher* GetBatcher() const { return m_Batcher.get(); }
    CRenderState* GetRenderState() const { return m_RenderState.get(); }
    CTextRender* GetTextRender() const { return m_TextRender.get(); }
    // Hands the current pixel shader and blend mode and the given texture to the batcher for the
    // next primitives.
    void ApplyDrawStates(device::ITexture* texture) const;
    bool IsClippingOff() const { return m_NoClip; }
    // This inverts m_NoCull, which starts true, so it reports false until culling is turned on.
    bool IsCullingOn() const { return !m_NoCull; }
    void Flush();
    void Clear(const Color& c);
    // Back-buffer pixels inside a design rectangle (the whole window for an empty one), as
    // A8R8G8B8 words the caller frees with delete[].
    bool ReadBackBuffer(const misc::Rect<float>& rect, uint32_t*& pixels, uint32_t& width, uint32_t& height);

private:
    void ComputeAspect();
    void ApplyAspect();
    uint32_t VertexColor(const Color& c, bool textured) const;
    bool Visible(const Color& c) const;
    void Submit(Vertex* v, uint32_t count, const CTexture* t, uint32_t primitiveType) const;
    template <class Make>
    void Draw(const CTexture* t, uint32_t primitiveType, uint32_t count, const Make& make) const;
    UVRect UVFromSource(const CTexture* t, const misc::Rect<short>& src) const;

    // Starts true, so aspect keeping is on until SetKeepAspect(false).
    bool m_KeepAspect = true;
    bool m_IsFullscreen = false;
    // The window client size in pixels, zero until a window is set up.
    uint32_t m_Width = 0, m_Height = 0;
    bool m_Is32BPP = true;
    // GetAvailableResolutions copies this list out whole.
    ResolutionsT m_Resolutions;
    std::unique_ptr<CRenderState> m_RenderState;
    std::unique_ptr<CPrimitiveBatcher> m_Batcher;
    std::unique_ptr<CTextRender> m_TextRender;
    bool m_DeviceLost = false;
    bool m_NoClip = false;
    bool m_NoCull = true;
    // The design size, zero until SetSourceResolution runs.
    int32_t m_SourceWidth = 0, m_SourceHeight = 0;
    // With identity scale and zero offset, design coordinates equal window pixels until the aspect
    // is computed.
    misc::Vector<float> m_AspectK{1.f, 1.f};
    misc::Vector<float> m_AspectOffset{0.f, 0.f};
    bool m_ModeCheckPending = false;
    bool m_ModeCheckIs32BPP = true;
    // Non-owning, and null until SetHost.
    IRendererHost* m_Host = nullptr;
};

} // namespace qz::graphics
