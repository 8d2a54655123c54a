/*
 * Draws a scene object from a texture held by the texture manager and tests hits against that
 * texture's alpha. SetTextureId turns an id into a texture and records its pixel size as the
 * source size. Draw and IsContains both map between the source size and the displayed size, and
 * Update advances the clock that picks the animation frame for both. Save and Load leave the
 * common fields to CObject and add the colour and, on full saves, the image id.
 */
#include "qe/image_object.h"

#include <cmath>

#include "core/settings_group.h"
#include "core/time_manager.h"
#include "diag/log.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "graphics/texture_manager.h"
#include "graphics/textures_alpha.h"
#include "misc/float_matrix.h"
#include "misc/xml_writer.h"

namespace qe {

using qz::misc::Vector;

// Asks the texture manager which id the current texture is kept under, so the result follows the
// texture actually set, even one set through SetTexture; empty without a texture or a known id.
ObjectId CImageObject::GetSourceId() const
{
    if (!m_Texture) return {};
    const char* id = qz::core::CTextureManager::Instance().GetItemId(m_Texture);
    return id ? ObjectId(std::string_view(id)) : ObjectId();
}

void CImageObject::SetTextureId(const ObjectId& id)
{
    m_ImageId = id;
    // An empty id only clears the recorded id; the current texture and source size stay.
    if (id.View().empty()) return;
    if (m_Texture && GetSourceId() == id) return;
    m_Texture = qz::core::CTextureManager::Instance().GetItem(id.c_str());
    if (m_Texture) {
        m_SourceSize = Vector<float>(float(m_Texture->GetWidth()), float(m_Texture->GetHeight()));
        return;
    }
    // On a failed lookup the texture is null and the source size is zero, so Draw returns early.
    m_SourceSize = Vector<float>();
    qz::diag::CLog::Instance().Write("quest", qz::diag::LogWarning, "Error using texture tex_id=%s", id.c_str());
    m_ImageId = ObjectId();
}

float CImageObject::GetTotalTime() const
{
    return m_Texture ? float(int16_t(m_Texture->GetAnimTime())) : 0.0f;
}

void CImageObject::Update()
{
    if (m_Texture && m_Texture->GetSurface() && m_Texture->IsAnimated())
        m_FrameTime += qz::core::CTimeManager::Instance().GetFrameTime();
}

void CImageObject::Draw(qz::graphics::CRenderer* renderer) const
{
    if (!m_Texture || !m_Texture->GetSurface() || m_SourceSize.x == 0 || m_SourceSize.y == 0) return;
    float sx = m_Size.x / m_SourceSize.x, sy = m_Size.y / m_SourceSize.y;
    renderer->PushMatrix();
    renderer->ApplyMatrix(qz::misc::MatrixTranslation(-m_SourceSize.x / 2 * sx, -m_SourceSize.y / 2 * sy));
    renderer->ApplyMatrix(qz::misc::MatrixScale(sx, sy));
    qz::misc::Rect<float> dest(0.0f, 0.0f, float(m_Texture->GetWidth()), float(m_Texture->GetHeight()));
    qz::graphics::Color white(255, 255, 255, 255);
    unsigned frame = m_Texture->IsAnimated() ? unsigned(m_Texture->GetFrameByTime(m_FrameTime)) : 0u;
    renderer->RenderTexture(m_Texture, dest, frame, white);
    renderer->PopMatrix();
}

bool CImageObject::IsContains(const Vector<float>& point) const
{
    if (!CObject::IsContains(point)) return false;
    // A zero displayed size has no texel under any point.
    if (m_Size.x == 0 || m_Size.y == 0) return false;
    // Turns the offset from the centre back by the angle, then scales to texels with the origin at
    // the texture's corner: for a 100x50 texture shown at 200x100 and not turned, a point 50 right
    // of centre gives tx = 50*100/200 + 50 = 75, ty = 0 + 25 = 25.
    Vector<float> d = point - GetPos();
    float a = GetAngle();
    float c = std::cos(a), s = std::sin(a);
    float x = c * d.x + s * d.y;
    float y = -s * d.x + c * d.y;
    float tx = x * m_SourceSize.x / m_Size.x + m_SourceSize.x / 2;
    float ty = y * m_SourceSize.y / m_Size.y + m_SourceSize.y / 2;
    return TextureAlphaHit(m_Texture, tx, ty, m_FrameTime);
}

void CImageObject::Save(qz::misc::CXmlElement& element, bool stateOnly)
{
    qz::misc::CXmlElement own(element, "object");
    CObject::Save(own, stateOnly);
    own.Attr("type", "image");
    SaveColor(own, stateOnly);
    if (!stateOnly) WriteQuestId(own, "image_id", GetSourceId());
}

void CImageObject::Load(const qz::core::CSettingsGroup* node, bool stateOnly)
{
    if (!node) return;
    CObject::Load(node, stateOnly);
    LoadColor(*node);
    if (!stateOnly) SetTextureId(ReadQuestId(*node, "image_id"));
}

} // namespace qe
