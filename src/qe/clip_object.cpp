/*
 * An animation-clip scene object and the pixel hit test behind its alpha mode. IsContains first
 * checks the object's rectangle, then maps the point into the clip's view. ClipHitTest then walks
 * the clip's visible objects: it descends into nested clips with the same mapping and asks image
 * objects whether the texture under the point is opaque. Sound is off while the object, its group
 * or the caller asks for it, and the clip is told only when that changes.
 */
#include "qe/clip_object.h"

#include <cmath>

#include "core/settings_group.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "misc/anim/clip_view_object.h"
#include "misc/anim/image_object.h"
#include "misc/float_matrix.h"
#include "misc/xml_writer.h"
#include "qe/image_object.h"
#include "qe/scene_group.h"

namespace qe {

using qz::misc::Vector;

namespace {

// Deeper nesting counts as a miss, which also ends recursion through clips that lead back into one
// another.
constexpr int kMaxClipDepth = 16;

// The point, relative to a picture's centre, turned back and scaled into a box of `inner` units
// spanning `outer` on screen.
Vector<float> MapInto(const Vector<float>& local, float angle, const Vector<float>& inner, const Vector<float>& outer)
{
    // Example: a point 50 units right of the centre of a box 200 wide on screen, holding 100 view
    // units, maps to 25.
    return local * (qz::misc::MatrixRotation(-angle) * qz::misc::MatrixScale(inner.x / outer.x, inner.y / outer.y));
}

} // namespace

bool ClipHitTest(qz::misc::anim::CClip& clip, const Vector<float>& local, int depth)
{
    if (depth >= kMaxClipDepth) return false;
    Vector<float> size = clip.GetSize();
    // A size near zero would blow up the scale division, so such a clip is never hit.
    if (std::fabs(size.x) <= 0.1f || std::fabs(size.y) <= 0.1f) return false;
    for (qz::misc::anim::CClipObject* object : clip.GetObjects()) {
        if (!object->IsVisible()) continue;
        std::string_view type = object->GetType();
        if (type == "clip") {
            if (!object->IsContains(local)) continue;
            auto& inner = static_cast<qz::misc::anim::CClipViewObject*>(object)->GetClip();
            Vector<float> view = inner.GetViewSize();
            Vector<float> innerSize = inner.GetSize();
            if (std::fabs(innerSize.x) <= 0.1f || std::fabs(innerSize.y) <= 0.1f) continue;
            // Adding half the view moves the origin from the inner clip's centre to its corner,
            // the frame that ClipHitTest expects.
            Vector<float> p = MapInto(local - inner.GetPos(), inner.GetAngle(), view, innerSize) + view * 0.5f;
            if (ClipHitTest(inner, p, depth + 1)) return true;
        } else if (type == "image") {
            if (!object->GetLocation().IsContains(local)) continue;
            auto* image = static_cast<qz::misc::anim::CImageObject*>(object);
            auto* texture = const_cast<qz::graphics::CTexture*>(image->GetTexture());
            qz::misc::Poly<4> poly = object->GetPoly();
            // Width and height come from opposite corners of the picture's quad and serve as its
            // size on screen.
            float w = std::fabs(poly.Points[2].x - poly.Points[0].x);
            float h = std::fabs(poly.Points[2].y - poly.Points[0].y);
            if (!texture || w <= 0.1f || h <= 0.1f) continue;
            Vector<float> tex(float(texture->GetWidth()), float(texture->GetHeight()));
            Vector<float> p = MapInto(local - object->GetPos(), object->GetAngle(), tex, Vector<float>(w, h));
            // Integer halves of the texture size: a texture 101 wide shifts by 50.
            p += Vector<float>(float(texture->GetWidth() / 2), float(texture->GetHeight() / 2));
            if (TextureAlphaHit(texture, p.x, p.y, object->GetTime())) return true;
        }
    }
    return false;
}

void CClipObject::SetClipSounds(bool off)
{
    // Repeating the same value does not reach the clip.
    if (off == m_ClipSoundsOff) return;
    m_Clip.DisableSounds(off);
    m_ClipSoundsOff = off;
}

void CClipObject::DisableSounds(bool disable)
{
    SetClipSounds(disable);
    // The caller's wish is kept, so Update keeps sound off even while the object is shown.
    m_SoundsDisabled = disable;
}

float CClipObject::GetClipTime() const
{
    // Stays -1 when no object has animation type 0; the caller then does not move the time.
    int longest = -1;
    qz::misc::anim::CClip::ConstObjectIterator it;
    for (m_Clip.EnumObjects(it); !it.IsEnd(); it.Next()) {
        const auto* object = it.Get();
        if (object->GetAnimationType() == 0 && object->GetPeriodTime() > longest) longest = object->GetPeriodTime();
    }
    return float(longest);
}

void CClipObject::SetClipId(const ObjectId& id)
{
    m_ClipId = id;
    // The clip already loaded is not reloaded and keeps its current time.
    if (m_Clip.GetName() == id) return;
    m_Clip.Load(id);
    // Sounds are muted while the time moves forward by GetClipTime, so the jump plays nothing.
    // They are then stopped and turned back on, and m_ClipSoundsOff is reset to match.
    m_Clip.DisableSounds(true);
    m_Clip.SetTime(0);
    int t = static_cast<int>(GetClipTime());
    if (t > 0) m_Clip.MoveTime(t);
    m_Clip.StopAllSounds();
    m_Clip.DisableSounds(false);
    m_ClipSoundsOff = false;
    // The loaded clip's size is the reference that Draw scales from.
    m_SourceSize = m_Clip.GetSize();
}

void CClipObject::Update()
{
    CSceneGroup* group = GetParentGroup();
    // Sound goes off when the object or its parent group is hidden, checked each frame, or when
    // DisableSounds asked for it.
    bool off = m_SoundsDisabled || ReadObjectFlag(ObjectFlagHidden) ||
               (group && group->ReadObjectFlag(ObjectFlagHidden));
    SetClipSounds(off);
    m_Clip.Update();
}

void CClipObject::Draw(qz::graphics::CRenderer* renderer) const
{
    // Without a source size there is no scale to apply.
    if (m_SourceSize.x == 0 || m_SourceSize.y == 0) return;
    renderer->PushMatrix();
    // Example: a clip 100 wide shown 50 wide is drawn at scale 0.5.
    renderer->ApplyMatrix(qz::misc::MatrixScale(m_Size.x / m_SourceSize.x, m_Size.y / m_SourceSize.y));
    m_Clip.Draw(*renderer);
    renderer->PopMatrix();
}

bool CClipObject::IsContains(const Vector<float>& point) const
{
    if (!CObject::IsContains(point)) return false;
    // Without alpha, the rectangle alone decides.
    if (!m_UseAlpha) return true;
    if (std::fabs(m_Size.x) <= 0.1f || std::fabs(m_Size.y) <= 0.1f) return false;
    Vector<float> view = m_Clip.GetViewSize();
    Vector<float> local = MapInto(point - GetPos(), GetAngle(), view, m_Size) + view * 0.5f;
    return ClipHitTest(m_Clip, local);
}

void CClipObject::Save(qz::misc::CXmlElement& element, bool stateOnly)
{
    qz::misc::CXmlElement own(element, "object");
    CObject::Save(own, stateOnly);
    own.Attr("type", "clip");
    SaveColor(own, stateOnly);
    if (stateOnly) return;
    WriteQuestId(own, "clip_id", m_Clip.GetName());
    own.Attr("use_alpha", m_UseAlpha);
}

void CClipObject::Load(const qz::core::CSettingsGroup* node, bool stateOnly)
{
    if (!node) return;
    CObject::Load(node, stateOnly);
    LoadColor(*node);
    if (stateOnly) return;
    SetClipId(ReadQuestId(*node, "clip_id"));
    // Only the exact text "true" turns alpha on.
    m_UseAlpha = node->GetValue("use_alpha") == "true";
}

} // namespace qe
