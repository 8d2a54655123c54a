/*
 * Holds the renderer's drawing state in fixed-depth stacks and turns each draw's vertices into
 * window coordinates clipped to the top clip polygon. Matrix and aspect changes only mark the
 * cached window matrix stale, and GetWindowMatrix rebuilds it on the next read. SetClipPoly maps a
 * quad into window space and intersects it with the current region through ClipConvex. ClipConvex
 * runs ClipConvexAny's Sutherland-Hodgman passes in 48-point buffers, then ReduceTo cuts the
 * result to 12 corners. TransformAndClip transforms, culls, clips triangle by triangle and shifts
 * by half a pixel; Reset must run first so every stack but the clip stack has its base entry.
 */
#include "graphics/render_state.h"

#include <algorithm>
#include <cmath>

#include "diag/log.h"

namespace qz::graphics {

namespace {

using misc::Vector;
using WorkPolygon = CRenderState::Polygon<48>;

void LogRefusal(const char* what, const char* stack)
{
    diag::CLog::Instance().Write("renderer", diag::LogError, "%s stack %s refused", stack, what);
}

float Clamp01(float v)
{
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// One Sutherland-Hodgman pass of the subject against every edge of the convex region.
template <class Region, class Subject, class Out>
void ClipConvexAny(const Region& region, const Subject& subject, Out& out)
{
    out.Clear();
    int n = region.Count();
    if (n < 3)
        return;
    const auto* c = region.Points;
    // The winding comes from the first three corners only, and a cross product within ±0.1 counts
    // as unknown and walks forwards. Example: the square (0,0), (1,0), (1,1), (0,1) gives cross 1,
    // so orientation 1.
    float cross = (c[1].x - c[0].x) * (c[2].y - c[0].y) - (c[2].x - c[0].x) * (c[1].y - c[0].y);
    int orientation = cross > 0.1f ? 1 : (cross < -0.1f ? -1 : 0);

    // The two buffers swap roles after each edge. Add refuses points past 48, so a pass never
    // grows beyond that.
    WorkPolygon work[2];
    int current = 0;
    for (int i = 0; i < subject.Count(); ++i)
        work[0].Add(subject.Points[i]);

    for (int e = 0; e < n; ++e) {
        Vector<float> a, b;
        if (orientation == 1) { // walked backwards: C0->C(n-1), C(n-1)->C(n-2), ..., C1->C0
            int from = (n - e) % n;
            a = c[from];
            b = c[from == 0 ? n - 1 : from - 1];
        } else { // forwards: C(n-1)->C0, C0->C1, ..., C(n-2)->C(n-1)
            a = c[(e + n - 1) % n];
            b = c[e];
        }
        // d(p) is the edge line's equation and is positive on the region's side. For the square
        // above, the first backward edge runs (0,0) to (0,1): la = 1, lb = 0 and lc = 0, so d(p) =
        // p.x and the centre scores 0.5.
        float la = b.y - a.y, lb = a.x - b.x, lc = -la * a.x - lb * a.y;
        auto d = [&](const Vector<float>& p) { return la * p.x + lb * p.y + lc; };

        const WorkPolygon& in = work[current];
        WorkPolygon& result = work[1 - current];
        result.Clear();
        if (in.Count() >= 2) {
            Vector<float> prev = in.Points[in.Count() - 1];
            for (int i = 0; i < in.Count(); ++i) {
                Vector<float> cur = in.Points[i];
                float dc = d(cur), dp = d(prev);
                // A 0.1 band around the edge counts as on it, and on-edge points count as inside,
                // so rounding does not drop a corner that lies on the region's border.
                bool curOn = std::fabs(dc) < 0.1f, prevOn = std::fabs(dp) < 0.1f;
                bool curIn = dc > -0.1f, prevIn = dp > -0.1f;
                auto intersection = [&] {
                    float dx = cur.x - prev.x, dy = prev.y - cur.y;
                    float cc = -cur.x * dy - dx * cur.y;
                    float det = dx * la - lb * dy;
                    if (det == 0)
                        return cur;
                    float inv = 1 / det;
                    return Vector<float>(inv * (lb * cc - dx * lc), inv * (dy * lc - la * cc));
                };
                // A cur on the edge is kept, and leaving from an on-edge point adds nothing
                // because that point is already kept. Inside to inside keeps cur, leaving adds the
                // crossing, entering adds the crossing and then cur, and outside to outside adds
                // nothing.
                if (curOn)
                    result.Add(cur);
                else if (prevOn && !curIn) {
                } else if (curIn && prevIn)
                    result.Add(cur);
                else if (!curIn && prevIn)
                    result.Add(intersection());
                else if (curIn && !prevIn) {
                    result.Add(intersection());
                    result.Add(cur);
                }
                prev = cur;
            }
        }
        current = 1 - current;
    }
    const WorkPolygon& last = work[current];
    for (int i = 0; i < last.Count() && out.Add(last.Points[i]); ++i) {
    }
}

// Drops the corners that add least area until the polygon fits N points; a convex polygon only
// shrinks that way, so clipping stays on the safe side.
template <int N>
void ReduceTo(const WorkPolygon& in, CRenderState::Polygon<N>& out)
{
    WorkPolygon p = in;
    while (p.Count() > N) {
        int n = p.Count(), best = 0;
        float bestArea = 0;
        // Each corner's weight is the cross product of its two neighbouring edges, twice the
        // triangle it cuts off, and ties keep the earliest corner. A 14-corner result loses its
        // two cheapest corners one at a time, with a rescan after each.
        for (int i = 0; i < n; ++i) {
            const auto& a = p.Points[(i + n - 1) % n];
            const auto& b = p.Points[i];
            const auto& c = p.Points[(i + 1) % n];
            float area = std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
            if (i == 0 || area < bestArea) {
                bestArea = area;
                best = i;
            }
        }
        for (int i = best; i + 1 < n; ++i)
            p.Points[i] = p.Points[i + 1];
        --p.Top;
    }
    out.Clear();
    for (int i = 0; i < p.Count(); ++i)
        out.Add(p.Points[i]);
}

} // namespace

CRenderState::CRenderState()
{
    m_Aspect = misc::MatrixIdentity();
    Reset();
}

// The clip stack starts empty, which means nothing clips. Every other stack gets one base entry,
// which draws read through Top and Pop never removes.
void CRenderState::Reset()
{
    m_Clips.Clear();
    m_Matrices.Clear();
    m_Matrices.Push(misc::MatrixIdentity());
    m_WindowMatrixStale = true;
    m_Colors.Clear();
    m_Colors.Push(Color(0xFFFFFFFFu));
    m_BlendModes.Clear();
    m_BlendModes.Push(BlendNormal);
    m_Shaders.Clear();
    m_Shaders.Push(nullptr);
}

void CRenderState::SetTargetSize(int width, int height)
{
    m_TargetWidth = float(width);
    m_TargetHeight = float(height);
}

void CRenderState::SetAspect(const Vector<float>& k, const Vector<float>& offset)
{
    // With points multiplied on the left, scaling comes before the offset: k = (2,2) and offset
    // (10,0) send (5,5) to (20,10).
    m_Aspect = misc::MatrixScale(k.x, k.y) * misc::MatrixTranslation(offset.x, offset.y);
    m_WindowMatrixStale = true;
}

template <class Stack>
void CRenderState::Push(Stack& stack, const char* name)
{
    if (!stack.Push(stack.Top()))
        LogRefusal("push", name);
}

template <class Stack>
void CRenderState::Pop(Stack& stack, const char* name)
{
    // The base entry stays: the top is read by every draw.
    if (stack.Count() <= 1)
        LogRefusal("pop", name);
    else
        stack.Pop();
}

void CRenderState::PushState()
{
    // The stacks move together: a full one refuses the whole push; the matching pop is then skipped
    // so that the entries below stay where their pushes left them.
    if (m_Matrices.Count() >= StackDepth || m_Colors.Count() >= StackDepth || m_BlendModes.Count() >= StackDepth ||
        m_Shaders.Count() >= StackDepth || m_Clips.Count() >= StackDepth) {
        LogRefusal("push", "state");
        ++m_RefusedStatePushes;
        return;
    }
    m_Matrices.Push(m_Matrices.Top());
    m_Colors.Push(m_Colors.Top());
    m_BlendModes.Push(m_BlendModes.Top());
    // The clip stack has no base entry, so with no clip nothing is pushed. A clip that SetClipPoly
    // then pushes is the one PopState removes, which turns clipping off again.
    if (!m_Clips.IsEmpty())
        m_Clips.Push(m_Clips.Top());
    m_Shaders.Push(m_Shaders.Top());
}

void CRenderState::PopState()
{
    if (m_RefusedStatePushes > 0) {
        --m_RefusedStatePushes;
        return;
    }
    Pop(m_Matrices, "matrix");
    m_WindowMatrixStale = true;
    Pop(m_Colors, "colour");
    Pop(m_BlendModes, "blend mode");
    if (!m_Clips.IsEmpty())
        m_Clips.Pop();
    Pop(m_Shaders, "shader");
}

void CRenderState::ApplyMatrix(const misc::FloatMatrix& m)
{
    // m multiplies on the left, so it acts on points before the transforms already in place.
    m_Matrices.Top() = m * m_Matrices.Top();
    m_WindowMatrixStale = true;
}

void CRenderState::PushMatrix() { Push(m_Matrices, "matrix"); }
void CRenderState::PopMatrix()
{
    Pop(m_Matrices, "matrix");
    m_WindowMatrixStale = true;
}
void CRenderState::PushColor() { Push(m_Colors, "colour"); }
void CRenderState::PopColor() { Pop(m_Colors, "colour"); }
void CRenderState::PushBlendMode() { Push(m_BlendModes, "blend mode"); }
void CRenderState::PopBlendMode() { Pop(m_BlendModes, "blend mode"); }

void CRenderState::SetClipPoly(const misc::Poly<4>& p)
{
    // The corners go through the current matrix and the aspect, so the region is held in the
    // window coordinates that TransformAndClip clips in.
    ClipPolygon q;
    for (const auto& point : p.Points)
        q.Add(point * m_Matrices.Top() * m_Aspect);
    if (m_Clips.IsEmpty()) {
        if (!m_Clips.Push(q))
            LogRefusal("push", "clip");
        return;
    }
    ClipPolygon& current = m_Clips.Top();
    // An empty region, left when an earlier intersection came to nothing, stays empty, because a
    // nested clip can only narrow it.
    if (current.Count() == 0)
        return;
    if (current.Count() == q.Count()) {
        bool same = true;
        for (int i = 0; i < q.Count() && same; ++i)
            same = std::fabs(current.Points[i].x - q.Points[i].x) < 0.5f &&
                   std::fabs(current.Points[i].y - q.Points[i].y) < 0.5f;
        if (same) {
            current = q;
            return;
        }
    }
    ClipPolygon r;
    ClipConvex(current, q, r);
    // Fewer than 3 corners leave an empty region, which makes Clip drop every later draw until the
    // state is popped.
    if (r.Count() < 3)
        r.Clear();
    current = r;
}

void CRenderState::ClipConvex(const ClipPolygon& region, const ClipPolygon& subject, ClipPolygon& out)
{
    // Clipping works in a 48-point buffer, so a result above 12 corners is not cut off in the
    // middle of a pass; only ReduceTo shrinks it afterwards.
    WorkPolygon result;
    ClipConvexAny(region, subject, result);
    if (result.Count() > ClipPolygon::Capacity)
        diag::CLog::Instance().Write("renderer", diag::LogWarning,
                                     "clip region of %d corners reduced to %d", result.Count(),
                                     ClipPolygon::Capacity);
    ReduceTo(result, out);
}

void CRenderState::TransformAndClip(Vertex* v, uint32_t& count, bool noClip, bool noCull, uint32_t capacity,
                                    const ClipFlush& flush)
{
    const misc::FloatMatrix& m = GetWindowMatrix();
    for (uint32_t i = 0; i < count; ++i) {
        Vector<float> p = Vector<float>(v[i].x, v[i].y) * m;
        v[i].x = p.x;
        v[i].y = p.y;
    }
    // The draw survives if at least one vertex lies in the target rectangle, edges included. With
    // a 0×0 target, only a vertex at (0,0) passes.
    if (!noCull) {
        bool any = false;
        for (uint32_t i = 0; i < count && !any; ++i)
            any = v[i].x >= 0 && v[i].x <= m_TargetWidth && v[i].y >= 0 && v[i].y <= m_TargetHeight;
        if (!any) {
            count = 0;
            return;
        }
    }
    // Direct3D 9 samples pixels at their integer coordinates.
    auto shift = [](Vertex* part, uint32_t n) {
        for (uint32_t i = 0; i < n; ++i) {
            part[i].x -= 0.5f;
            part[i].y -= 0.5f;
        }
    };
    if (!noClip) {
        // Flushed parts leave Clip before v is shifted, so each one is copied and shifted on its
        // own to land on the same grid as the rest. With no flush, shifted stays empty and Clip
        // drops the surplus.
        ClipFlush shifted;
        if (flush)
            shifted = [&](const Vertex* part, uint32_t n) {
                Vertex moved[ClipOutputVertices];
                std::copy(part, part + n, moved);
                shift(moved, n);
                flush(moved, n);
            };
        Clip(v, count, capacity, shifted);
    }
    // The shift comes after clipping because the clip region holds unshifted window coordinates.
    shift(v, count);
}

void CRenderState::Clip(Vertex* v, uint32_t& count, uint32_t capacity, const ClipFlush& flush)
{
    // With no region the vertices stay as they are, an empty region hides everything, and a lone
    // vertex is not clipped.
    if (m_Clips.IsEmpty())
        return;
    const ClipPolygon& c = m_Clips.Top();
    if (c.Count() < 3) {
        count = 0;
        return;
    }
    if (count < 2)
        return;
    const auto* p = c.Points;
    // An axis-aligned rectangle, within half a pixel, can accept or reject the whole draw before
    // any per-triangle work. Its bounds are inclusive, so a vertex on the border counts as inside.
    if (c.Count() == 4 && std::fabs(p[0].y - p[1].y) < 0.5f && std::fabs(p[2].y - p[3].y) < 0.5f &&
        std::fabs(p[0].x - p[3].x) < 0.5f && std::fabs(p[1].x - p[2].x) < 0.5f) {
        float left = std::min(p[0].x, p[1].x), right = std::max(p[0].x, p[1].x);
        float top = std::min(p[0].y, p[2].y), bottom = std::max(p[0].y, p[2].y);
        if (right - left < 0.5f || bottom - top < 0.5f) {
            count = 0;
            return;
        }
        bool inside = true, allLeft = true, allRight = true, allAbove = true, allBelow = true;
        for (uint32_t i = 0; i < count; ++i) {
            inside = inside && v[i].x >= left && v[i].x <= right && v[i].y >= top && v[i].y <= bottom;
            allLeft = allLeft && v[i].x <= left;
            allRight = allRight && v[i].x >= right;
            allAbove = allAbove && v[i].y <= top;
            allBelow = allBelow && v[i].y >= bottom;
        }
        if (inside)
            return;
        if (allLeft || allRight || allAbove || allBelow) {
            count = 0;
            return;
        }
    }

    uint32_t cap = std::min(capacity, ClipOutputVertices);
    if (count == 2) { // a line, clipped as a degenerate triangle
        if (cap < 3) {
            count = 0;
            return;
        }
        v[2] = v[1];
        count = 3;
    }
    // Every output vertex copies its other fields, such as the colour, from the first input
    // vertex; only position and texture coordinates are recomputed.
    const Vertex tmpl = v[0];
    Vertex out[ClipOutputVertices];
    uint32_t n = 0;
    bool dropped = false;
    // Only whole triangles are read: with count 7, triangles start at 0 and 3 and vertex 6 is
    // ignored.
    for (uint32_t t = 0; t / 3 < count / 3; t += 3) {
        ClipPolygon tri;
        for (int k = 0; k < 3; ++k)
            tri.Add(Vector<float>(v[t + k].x, v[t + k].y));
        WorkPolygon r;
        ClipConvexAny(c, tri, r);
        if (r.Count() == 0)
            continue;
        const Vertex &a = v[t], &b = v[t + 1], &d = v[t + 2];
        float D = (b.x - d.x) * a.y + (d.y - b.y) * a.x + b.y * d.x - b.x * d.y;
        // Solves pa·x + pb·y + pc = q at the three corners, so a value can be read at any clip
        // point. Example: corners (0,0), (1,0), (0,1) with u = 0, 1, 0 give D = −1, pa = 1, pb = 0
        // and pc = 0, so u = x.
        auto plane = [&](float q0, float q1, float q2, float& pa, float& pb, float& pc) {
            if (D == 0) { // no plane through a triangle without area: the first vertex's value
                pa = pb = 0;
                pc = q0;
                return;
            }
            float d1 = q0 - q1, d2 = q2 - q0;
            pa = ((d.y - a.y) * d1 + (b.y - a.y) * d2) / D;
            pb = ((a.x - d.x) * d1 + (a.x - b.x) * d2) / D;
            pc = ((a.y * d.x - a.x * d.y) * d1 + (a.y * b.x - a.x * b.y) * d2) / D + q0;
        };
        float au, bu, cu, av, bv, cv;
        plane(a.u, b.u, d.u, au, bu, cu);
        plane(a.v, b.v, d.v, av, bv, cv);
        auto make = [&](const Vector<float>& q) {
            Vertex o = tmpl;
            o.x = q.x;
            o.y = q.y;
            o.u = Clamp01(au * q.x + bu * q.y + cu);
            o.v = Clamp01(av * q.x + bv * q.y + cv);
            return o;
        };
        for (int k = 1; k + 1 < r.Count(); ++k) {
            // When the next triangle would pass cap, the gathered ones go to flush and out starts
            // again. Without a flush, the remainder is dropped and a single line is logged.
            if (n + 3 > cap) {
                if (flush) {
                    flush(out, n);
                    n = 0;
                } else {
                    dropped = true;
                    break;
                }
            }
            out[n++] = make(r.Points[0]);
            out[n++] = make(r.Points[k]);
            out[n++] = make(r.Points[k + 1]);
        }
    }
    if (dropped)
        diag::CLog::Instance().Write("renderer", diag::LogWarning,
                                     "clipped primitives above %u vertices dropped", cap);
    std::copy(out, out + n, v);
    count = n;
}

} // namespace qz::graphics
