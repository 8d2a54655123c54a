#pragma once
#include "graphics/pixel_shader.h"
#include "graphics/vertex.h"
#include "misc/vector.h"

namespace qz::graphics {
class CRenderer;
class CSurface;
} // namespace qz::graphics

namespace qe {

// A full-screen pixel-shader effect for scripts: StartSurface routes the frame's drawing into an
// off-screen surface, FlushSurface draws that surface to the screen through the shader. On a
// device without pixel shader 2.0 the capture operations do nothing and the frame is drawn as is.
class CShaderDraw {
public:
    CShaderDraw();
    ~CShaderDraw();
    CShaderDraw(const CShaderDraw&) = delete;
    CShaderDraw& operator=(const CShaderDraw&) = delete;

    // Creates the capture surface at the renderer's window size (StartSurface does so when needed).
    void Init();
    // Compiles the HLSL file with the entry point "ps_main" and the profile "ps_2_0".
    bool LoadShader(const char* file);
    // Sets a top-level constant of the loaded shader; nothing before a shader is loaded.
    void SetShaderValue(const char* name, float value);
    void StartSurface(qz::graphics::CRenderer* renderer);
    // Routes drawing into the capture surface again, unless `keep`.
    void SetTargetShaderSurface(qz::graphics::CRenderer* renderer, bool keep);
    void FlushSurface(qz::graphics::CRenderer* renderer);
    bool IsShadersEnabled() const { return m_Supported; }

    bool IsActive() const { return m_Active; }
    qz::graphics::CSurface* GetSurface() const { return m_Target; }
    qz::misc::Vector<int> GetSurfaceSize() const { return {m_Width, m_Height}; }
    // The full-screen quad all instances share: two triangles, six vertices.
    static const qz::graphics::Vertex* GetQuad();

private:
    void CreateSurface(int width, int height);
    void ReleaseSurface();

    qz::graphics::CSurface* m_Target = nullptr;
    qz::graphics::CPixelShader m_Shader;
    bool m_Active = false;
    bool m_Supported = false;
    int m_Width = 0;
    int m_Height = 0;
};

} // namespace qe
