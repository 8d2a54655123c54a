/*
 * Forwards a clip object's playback, timing, sound and sizing calls to an embedded CClip loaded by
 * id, letting the CClipObject base handle each call first. The poly it reports is a rectangle
 * centred on the origin with the clip's size, and SetPoly keeps only the extent between corners 0
 * and 2.
 */
#include "misc/anim/clip_view_object.h"

#include <cmath>

namespace qz::misc::anim {

CClipViewObject::CClipViewObject(const StringA88& clipId)
{
    SetClip(clipId);
}

bool CClipViewObject::SetClip(const StringA88& id)
{
    m_ClipId = id;
    // The id is stored even when Load fails, so GetClipId and GetResourceId still report the
    // requested id.
    return m_Clip.Load(id, true);
}

void CClipViewObject::Draw(graphics::CRenderer& renderer)
{
    if (IsVisible()) m_Clip.Draw(renderer);
}

void CClipViewObject::SetPoly(const Poly<4>& poly)
{
    // Only the diagonal from corner 0 to corner 2 counts, taken in absolute value. Corners (10,20)
    // and (-30,60) give size (40,40), and the poly's position and rotation are dropped.
    m_Clip.SetSize(Vector<float>(std::fabs(poly.Points[2].x - poly.Points[0].x),
                                 std::fabs(poly.Points[2].y - poly.Points[0].y)));
}

Poly<4> CClipViewObject::GetPoly() const
{
    const Vector<float> s = m_Clip.GetSize();
    // The rectangle is centred on the origin. A size of (40,20) gives the rectangle from (-20,-10)
    // that spans 40 by 20.
    return Poly4FromRect(Rect<float>(-s.x / 2, -s.y / 2, s.x, s.y));
}

void CClipViewObject::ResetPoly()
{
    const Vector<float> v = m_Clip.GetViewSize();
    SetPoly(Poly4FromRect(Rect<float>(-v.x / 2, -v.y / 2, v.x, v.y)));
}

void CClipViewObject::Load(const ClipObjectBase* d, LoadPathHelper* paths)
{
    // Only a clip-view description carries a clip id. For a null description or any other type,
    // the current clip stays and only the base Load runs.
    if (d && d->type == CClipsLoader::TypeClipView) SetClip(d->Part<ClipObjectBase::ClipViewPart>()->clipId);
    CClipObject::Load(d, paths);
}

void CClipViewObject::DisableSounds(bool disable)
{
    CClipObject::DisableSounds(disable);
    m_Clip.DisableSounds(disable);
}

void CClipViewObject::StopAllSounds()
{
    CClipObject::StopAllSounds();
    m_Clip.StopAllSounds();
}

void CClipViewObject::SetTime(int ms, bool apply)
{
    CClipObject::SetTime(ms, apply);
    // The same time goes to the base and to the embedded clip, keeping the two in step. The apply
    // flag reaches only the base.
    m_Clip.SetTime(ms);
}

void CClipViewObject::MoveTime(int ms, bool apply)
{
    CClipObject::MoveTime(ms, apply);
    m_Clip.MoveTime(ms);
}

void CClipViewObject::Play()
{
    CClipObject::Play();
    m_Clip.Play();
}

void CClipViewObject::Pause()
{
    CClipObject::Pause();
    m_Clip.Pause();
}

void CClipViewObject::Stop()
{
    CClipObject::Stop();
    m_Clip.Stop();
}

} // namespace qz::misc::anim
