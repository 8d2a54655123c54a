/*
 * Shows one texture-manager image on a four-point polygon that the clip drives through its
 * position, contour, angle and flip setters. Each setter marks the object dirty only on a real
 * change, and Draw rebuilds the flipped screen polygon from the location once per change. Update
 * accumulates frame time, which picks the frame of an animated texture, and Play restarts it.
 */
#include "misc/anim/image_object.h"

#include <cmath>
#include <utility>

#include "core/time_manager.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "graphics/texture_manager.h"
#include "misc/anim/clip_services.h"

namespace qz::misc::anim {

CImageObject::CImageObject(const char* imageId)
{
    // SetImage runs first so ResetPoly can size the contour from the new texture; with no texture
    // the contour keeps its default.
    SetImage(imageId);
    ResetPoly();
}

void CImageObject::SetImage(const char* id)
{
    // A null or empty id leaves no texture, and Draw then draws nothing.
    m_Texture = id && *id ? core::CTextureManager::Instance().GetItem(id) : nullptr;
    m_Dirty = true;
}

std::string CImageObject::GetImageId() const
{
    if (!m_Texture) return {};
    const char* id = core::CTextureManager::Instance().GetItemId(m_Texture);
    return id ? id : "";
}

void CImageObject::Update()
{
    m_AnimationTime += ClipTime().GetFrameTime();
}

void CImageObject::SetPoly(const Poly<4>& poly)
{
    // Changes below 0.001 on every corner are ignored, so repeated equal key values do not force a
    // rebuild.
    for (int i = 0; i < 4; ++i) {
        if (std::fabs(poly.Points[i].x - m_Location.Contour.Points[i].x) > 0.001f ||
            std::fabs(poly.Points[i].y - m_Location.Contour.Points[i].y) > 0.001f) {
            m_Location.Contour = poly;
            m_Dirty = true;
            return;
        }
    }
}

void CImageObject::ResetPoly()
{
    if (!m_Texture) return;
    const float w = float(m_Texture->GetWidth()), h = float(m_Texture->GetHeight());
    // A 64×32 texture gives the rectangle (-32, -16, 64, 32), centred on the object's position.
    SetPoly(Poly4FromRect(Rect<float>(-w / 2, -h / 2, w, h)));
}

void CImageObject::SetAngle(float angle)
{
    if (std::fabs(angle - m_Location.Angle) > 0.001f) {
        m_Location.Angle = angle;
        m_Dirty = true;
    }
}

void CImageObject::SetFlipFlags(int flags)
{
    // Only the low eight bits are kept and compared.
    if (uint8_t(flags) != m_FlipFlags) {
        m_FlipFlags = uint8_t(flags);
        m_Dirty = true;
    }
}

void CImageObject::SetPosition(const Vector<float>& pos)
{
    if (pos.x != m_Location.Pos.x || pos.y != m_Location.Pos.y) {
        m_Location.Pos = pos;
        m_Dirty = true;
    }
}

void CImageObject::Play()
{
    CClipObject::Play();
    m_AnimationTime = 0;
}

void CImageObject::Load(const ClipObjectBase* d, LoadPathHelper* paths)
{
    if (d && d->type == CClipsLoader::TypeImage) SetImage(d->Part<ClipObjectBase::ImagePart>()->imageId.c_str());
    CClipObject::Load(d, paths);
}

void CImageObject::Draw(graphics::CRenderer& renderer)
{
    if (!IsVisible() || !m_Texture) return;
    if (m_Dirty) {
        // Vertical flip swaps corners 0/3 and 1/2, and horizontal flip swaps 0/1 and 3/2; with
        // both flags set, both swaps apply.
        m_ScreenPoly = m_Location.GetPoly();
        auto& p = m_ScreenPoly.Points;
        if (m_FlipFlags & FlipVertical) {
            std::swap(p[0], p[3]);
            std::swap(p[1], p[2]);
        }
        if (m_FlipFlags & FlipHorizontal) {
            std::swap(p[0], p[1]);
            std::swap(p[3], p[2]);
        }
        m_Dirty = false;
    }
    // Push and pop bracket the draw so the renderer's previous blend mode comes back.
    if (m_AdditiveBlend) {
        renderer.PushBlendMode();
        renderer.SetBlendMode(graphics::BlendAdditive);
    }
    if (m_Texture->IsAnimated())
        renderer.RenderTexture(m_Texture, m_ScreenPoly, unsigned(m_Texture->GetFrameByTime(m_AnimationTime)), m_Color);
    else
        renderer.RenderTexture(m_Texture, m_ScreenPoly, m_Texture->GetSurfaceRect(), m_Color);
    if (m_AdditiveBlend) renderer.PopBlendMode();
}

} // namespace qz::misc::anim
