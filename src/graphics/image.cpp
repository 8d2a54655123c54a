/*
 * Implements CImage, a sprite that draws one texture through a renderer. Setting a texture
 * normally runs Init, which resets the geometry, colour and flags and gives the image a timer only
 * while the texture is animated. Every Draw and DrawTransformed overload ends in DrawCommon.
 * DrawCommon scales the destination, brackets the draw with a matrix push and pop, and picks the
 * source region in this order: an explicit source rectangle, then the current animation frame,
 * then the texture's whole surface rectangle.
 */
#include "graphics/image.h"

#include <cmath>

#include "core/time_manager.h"
#include "core/timer.h"
#include "graphics/renderer.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "graphics/texture_manager.h"

namespace qz::graphics {

CImage::CImage(const char* id) { SetTexture(id, true); }

CImage::CImage(CTexture* texture) { SetTexture(texture, true); }

CImage::CImage(const CImage& other) { *this = other; }

CImage& CImage::operator=(const CImage& other)
{
    if (this == &other)
        return *this;
    m_Timer = other.m_Timer; // a clone: the copy animates on its own
    m_Texture = other.m_Texture;
    m_Rect = other.m_Rect;
    // unique_ptr cannot be copied, so the source rectangle is deep-copied and the two images never
    // share it.
    m_SourceRect = other.m_SourceRect ? std::make_unique<misc::Rect<short>>(*other.m_SourceRect) : nullptr;
    m_Matrix = other.m_Matrix;
    m_Scale = other.m_Scale;
    m_Color = other.m_Color;
    m_Flags = other.m_Flags;
    return *this;
}

CImage::~CImage() = default;

// Any timer already held is replaced by a new one attached to the process-wide time manager.
void CImage::AttachTimer() { m_Timer.Reset(core::CTimeManager::Instance().AttachTimer()); }

void CImage::Init()
{
    // A missing or still texture drops the timer. An animated texture rewinds an existing timer to
    // time 0 and speed 1, or attaches a fresh timer if there is none.
    if (!m_Texture || !m_Texture->IsAnimated()) {
        m_Timer.Reset();
    } else if (core::CTimer* t = m_Timer.Get()) {
        t->SetTime(0);
        t->SetK(1.f);
    } else {
        AttachTimer();
    }
    // With no texture, the matrix, scale, colour, rect and flags keep their values. The source
    // rectangle is not touched in either case.
    if (m_Texture) {
        m_Matrix = misc::MatrixIdentity();
        m_Scale = 1.f;
        m_Color = Color(255, 255, 255, 255);
        SetRect(misc::Rect<float>(0.f, 0.f, 0.f, 0.f));
        m_Flags = 0;
    }
}

void CImage::SetTexture(CTexture* texture, bool init)
{
    m_Texture = texture;
    // Without init, the rect, colour and flags survive the texture change. A timer is only added,
    // never removed, so an existing timer stays even when the new texture is still.
    if (init)
        Init();
    else if (texture && texture->IsAnimated() && !m_Timer.Get())
        AttachTimer();
}

void CImage::SetTexture(const char* id, bool init) { SetTexture(core::CTextureManager::Instance().GetItem(id), init); }

misc::Vector<int> CImage::GetTextureSize() const
{
    if (!m_Texture)
        return {0, 0};
    return {m_Texture->GetWidth(), m_Texture->GetHeight()};
}

void CImage::SetRect(const misc::Rect<float>& rect)
{
    // A zero width or height means the texture's own size, filled in only if a texture is set now.
    // For example, (10,20,0,0) with a 64x32 texture becomes (10,20,64,32).
    m_Rect = rect;
    if (m_Texture) {
        if (m_Rect.width == 0)
            m_Rect.width = float(m_Texture->GetWidth());
        if (m_Rect.height == 0)
            m_Rect.height = float(m_Texture->GetHeight());
    }
}

void CImage::SetSourceRect(const misc::Rect<int>& rect)
{
    // While animated, the frames choose the region, so the call does nothing. A width or height of
    // -1 clears the rectangle. Other values are narrowed to short.
    if (IsAnimated())
        return;
    if (rect.width == -1 || rect.height == -1) {
        m_SourceRect.reset();
        return;
    }
    if (!m_SourceRect)
        m_SourceRect = std::make_unique<misc::Rect<short>>();
    *m_SourceRect = misc::Rect<short>(short(rect.x), short(rect.y), short(rect.width), short(rect.height));
}

misc::Rect<short> CImage::GetSourceRect() const
{
    if (m_SourceRect)
        return *m_SourceRect;
    // With no explicit rectangle, the surface's UV rectangle is turned into pixels. For example, a
    // 256x128 surface with UVs (0.25,0.5)-(0.75,1) gives (64,64,128,64).
    if (!m_Texture || !m_Texture->GetSurface())
        return {};
    const UVRect p = m_Texture->GetSurfaceRect();
    const float w = m_Texture->GetSurface()->GetWidth(), h = m_Texture->GetSurface()->GetHeight();
    return misc::Rect<short>(short(int(w * p.u1)), short(int(h * p.v1)), short(int(w * (p.u2 - p.u1))),
                             short(int(h * (p.v2 - p.v1))));
}

void CImage::SetTime(int time)
{
    if (core::CTimer* t = m_Timer.Get())
        t->SetTime(time);
}

int CImage::GetTime() const
{
    const core::CTimer* t = m_Timer.Get();
    return t ? t->GetTime() : 0;
}

void CImage::SetFrame(unsigned position)
{
    // The frame's time is narrowed to int16_t before it reaches the timer. Without a timer,
    // SetTime has no effect.
    if (m_Texture)
        SetTime(int16_t(m_Texture->GetTimeByFrame(position)));
}

void CImage::PauseAnimation(bool pause)
{
    if (core::CTimer* t = m_Timer.Get())
        t->Pause(pause);
}

void CImage::SetAnimationK(float k)
{
    if (core::CTimer* t = m_Timer.Get())
        t->SetK(k);
}

float CImage::GetAnimationK() const
{
    const core::CTimer* t = m_Timer.Get();
    // Without a timer the speed reads as 1, the value Init gives a fresh timer.
    return t ? t->GetK() : 1.f;
}

bool CImage::IsAnimated() const { return m_Texture && m_Texture->IsAnimated(); }

int CImage::GetFrameCount() const { return m_Texture ? m_Texture->EnumFrames() : 0; }

void CImage::Draw(CRenderer* r) const { DrawCommon(r, m_Rect, m_Matrix); }

void CImage::Draw(CRenderer* r, float x, float y) const
{
    // Keeps the stored size and replaces only the position.
    DrawCommon(r, misc::Rect<float>(x, y, m_Rect.width, m_Rect.height), m_Matrix);
}

void CImage::Draw(CRenderer* r, const misc::Rect<float>& rect) const { DrawCommon(r, rect, m_Matrix); }

void CImage::DrawTransformed(CRenderer* r, const misc::FloatMatrix& m) const { DrawCommon(r, m_Rect, m); }

void CImage::DrawTransformed(CRenderer* r, const misc::Rect<float>& rect, const misc::FloatMatrix& m) const
{
    DrawCommon(r, rect, m);
}

void CImage::DrawCommon(CRenderer* r, misc::Rect<float> rect, const misc::FloatMatrix& m) const
{
    if (!r || !m_Texture)
        return;
    // Scale applies to the size, not the position. For example, 100x50 at scale 0.5 draws 50x25 at
    // the same x and y. A zero size returns before the matrix stack is touched.
    rect.width *= m_Scale;
    rect.height *= m_Scale;
    if (rect.width == 0 || rect.height == 0)
        return;
    // Every path after the push reaches PopMatrix, so the applied matrix does not leak into later
    // draws.
    r->PushMatrix();
    r->ApplyMatrix(m);
    // Truncation is toward zero: x = -1.7 becomes -1 and width 10.9 becomes 10.
    if (m_Flags & FlagIntDest)
        rect = misc::Rect<float>(std::trunc(rect.x), std::trunc(rect.y), std::trunc(rect.width), std::trunc(rect.height));
    const bool box = m_Flags & FlagBoxImage;
    // An explicit source rectangle wins over frame selection, even if one was set before an
    // animated texture arrived.
    if (m_SourceRect) {
        if (box)
            r->RenderTextureBox(m_Texture, rect, *m_SourceRect, m_Color);
        else
            r->RenderTexture(m_Texture, rect, *m_SourceRect, m_Color);
    } else {
        UVRect part;
        if (IsAnimated()) {
            const int frame = m_Texture->GetFrameByTime(GetTime());
            // A negative frame from the texture is drawn as frame 0.
            part = m_Texture->GetFrameSurfaceRect(frame < 0 ? 0u : unsigned(frame));
        } else {
            part = m_Texture->GetSurfaceRect();
        }
        if (box)
            r->RenderTextureBox(m_Texture, rect, part, m_Color);
        else
            r->RenderTexture(m_Texture, rect, part, m_Color);
    }
    r->PopMatrix();
}

} // namespace qz::graphics
