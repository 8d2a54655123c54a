#pragma once
#include <cstdint>
#include <functional>

#include "graphics/blend_modes.h"
#include "misc/color.h"
#include "graphics/vertex.h"
#include "misc/fixed_stack.h"
#include "misc/float_matrix.h"
#include "misc/poly.h"
#include "misc/vector.h"

namespace qz::graphics {

class CPixelShader;

// The drawing state of the renderer in five stacks (matrix, colour, clip polygon, blend mode, pixel
// shader), the target size and the aspect matrix; it turns each draw's vertices into window
// coordinates clipped to the current convex clip region.
class CRenderState {
public:
    static constexpr int StackDepth = 32;
    static constexpr uint32_t ClipOutputVertices = 64;

    // A convex polygon of up to N points; an empty one means nothing is visible.
    template <int N>
    struct Polygon {
        static constexpr int Capacity = N;
        misc::Vector<float> Points[N];
        int Top = -1;
        int Count() const { return Top + 1; }
        bool Add(const misc::Vector<float>& p)
        {
            if (Top + 1 >= N)
                return false;
            Points[++Top] = p;
            return true;
        }
        void Clear() { Top = -1; }
    };
    using ClipPolygon = Polygon<12>;

    // Receives whole triangles (or lines) of a clipped call that no longer fit the caller's array.
    using ClipFlush = std::function<void(const Vertex* vertices, uint32_t count)>;

    CRenderState();

    void Reset();
    void SetTargetSize(int width, int height);
    void SetAspect(const misc::Vector<float>& k, const misc::Vector<float>& offset);
    const misc::FloatMatrix& GetAspectMatrix() const { return m_Aspect; }

    void PushState();
    void PopState();
    void ApplyMatrix(const misc::FloatMatrix& m);
    const misc::FloatMatrix& GetMatrix() const { return m_Matrices.Top(); }
    void SetMatrix(const misc::FloatMatrix& m)
    {
        m_Matrices.Top() = m;
        m_WindowMatrixStale = true;
    }
    void SetColor(const Color& c) { m_Colors.Top() = c; }
    const Color& GetColor() const { return m_Colors.Top(); }
    void SetBlendMode(BlendModes mode) { m_BlendModes.Top() = mode; }
    BlendModes GetBlendMode() const { return m_BlendModes.Top(); }
    void SetShader(CPixelShader* shader) { m_Shaders.Top() = shader; }
    CPixelShader* GetShader() const { return m_Shaders.Top(); }
    void PushMatrix();
    void PopMatrix();
    void PushColor();
    void PopColor();
    void PushBlendMode();
    void PopBlendMode();

    void SetClipPoly(const misc::Poly<4>& p);
    // The current clip region, or null when nothing clips.
    const ClipPolygon* GetClipRegion() const { return m_Clips.IsEmpty() ? nullptr : &m_Clips.Top(); }

    // True when TransformAndClip would only transform: no clip region (or clipping off) and no
    // rejection of draws outside the target.
    bool OnlyTransforms(bool noClip, bool noCull) const { return noCull && (noClip || m_Clips.IsEmpty()); }
    // The current matrix followed by the aspect matrix, multiplied again only after either changed.
    const misc::FloatMatrix& GetWindowMatrix()
    {
        if (m_WindowMatrixStale) {
            m_WindowMatrix = m_Matrices.Top() * m_Aspect;
            m_WindowMatrixStale = false;
        }
        return m_WindowMatrix;
    }
    // Where TransformAndClip puts a point when it only transforms: through the window matrix,
    // then back by Direct3D 9's half pixel.
    static misc::Vector<float> ToWindow(const misc::Vector<float>& p, const misc::FloatMatrix& window)
    {
        const misc::Vector<float> q = p * window;
        return {q.x - 0.5f, q.y - 0.5f};
    }

    // v holds at most `capacity` vertices (64 for the renderer's arrays). Clipping can make more than
    // that: whole primitives then go to `flush` in parts, and v keeps the last part. Without a flush
    // the surplus is dropped with a log line.
    void TransformAndClip(Vertex* v, uint32_t& count, bool noClip, bool noCull,
                          uint32_t capacity = ClipOutputVertices, const ClipFlush& flush = nullptr);
    void Clip(Vertex* v, uint32_t& count, uint32_t capacity = ClipOutputVertices, const ClipFlush& flush = nullptr);
    // Sutherland-Hodgman against a convex region. A result above 12 corners loses its least
    // significant corners (the region only shrinks) with a log line.
    static void ClipConvex(const ClipPolygon& region, const ClipPolygon& subject, ClipPolygon& out);

private:
    template <class Stack>
    void Push(Stack& stack, const char* name);
    template <class Stack>
    void Pop(Stack& stack, const char* name);

    misc::FixedStack<misc::FloatMatrix, StackDepth> m_Matrices;
    misc::FixedStack<Color, StackDepth> m_Colors;
    misc::FixedStack<ClipPolygon, StackDepth> m_Clips;
    misc::FixedStack<BlendModes, StackDepth> m_BlendModes;
    misc::FixedStack<CPixelShader*, StackDepth> m_Shaders;
    int m_RefusedStatePushes = 0;
    float m_TargetWidth = 0;
    float m_TargetHeight = 0;
    misc::FloatMatrix m_Aspect;
    misc::FloatMatrix m_WindowMatrix;
    bool m_WindowMatrixStale = true;
};

} // namespace qz::graphics
