/*
 * Declares the scene object hierarchy of `qe` in two calls. `DeclareSceneObjectAndObject` adds
 * `CSceneObject` with its pointer class, and then `CObject`. `CSceneObject` exposes the position,
 * angle, size and colour of `CBaseSceneObject` and its own sound. `DeclareImageAndClipObjects`
 * adds `CImageObject` and `CClipObject`, which both derive from `CObject`. Only these last two get
 * constructors here.
 */
#include <boost/intrusive_ptr.hpp>

#include "bindings/qe/qe_groups.h"
#include "graphics/texture.h"
#include "misc/anim/clip.h"
#include "misc/anim/clip_object.h"
#include "qe/clip_object.h"
#include "qe/image_object.h"
#include "qe/object.h"
#include "qe/scene_object.h"

namespace qe {

namespace lb = qz::luabind;
using qz::misc::Vector;

namespace {

lb::Class<CSceneObject> SceneObjectClass()
{
    // The getters and setters come from CBaseSceneObject by member pointer. They apply to
    // CSceneObject because it is declared with that base.
    return lb::Class<CSceneObject>("CSceneObject")
        .Base<CBaseSceneObject>()
        .Method("GetSourceId", &CBaseSceneObject::GetSourceId)
        .Method("GetPos", &CBaseSceneObject::GetPos)
        .Method("GetAngle", &CBaseSceneObject::GetAngle)
        .Method("SetAngle", &CBaseSceneObject::SetAngle)
        .Method("SetPos", &CBaseSceneObject::SetPos)
        .Method("SetSize", &CBaseSceneObject::SetSize)
        .Method("GetSize", &CBaseSceneObject::GetSize)
        .Method("GetColor", &CBaseSceneObject::GetColor)
        .Method("SetColor", &CBaseSceneObject::SetColor)
        .Method("GetSound", &CSceneObject::GetSound)
        .Method("SetSound", &CSceneObject::SetSound);
}

lb::Class<CObject> ObjectClass()
{
    // SetPos goes through a lambda that takes the position by value and calls it on the object
    // viewed as CBaseSceneObject, so the name is looked up in that base class. GetSize and SetSize
    // are bound again from the base under the same names.
    return lb::Class<CObject>("CObject")
        .Base<CSceneObject>()
        .Method("GetSourceSize", &CObject::GetSourceSize)
        .Method("SetPos", +[](CObject& o, Vector<float> pos) { static_cast<CBaseSceneObject&>(o).SetPos(pos); })
        .Method("GetSize", &CBaseSceneObject::GetSize)
        .Method("SetSize", &CBaseSceneObject::SetSize);
}

lb::Class<CImageObject> ImageObjectClass()
{
    return lb::Class<CImageObject>("CImageObject")
        .Base<CObject>()
        .Constructor<>()
        .Method("SetTextureId", &CImageObject::SetTextureId)
        // The texture stays the texture manager's (or the script's); the object only points to it.
        .Method("SetTexture", &CImageObject::SetTexture, lb::Adopt{1})
        .Method("PlayFromStart", &CImageObject::PlayFromStart)
        .Method("GetTotalTime", &CImageObject::GetTotalTime);
}

lb::Class<CClipObject> ClipObjectClass()
{
    // The clip object's methods cover its clip and clip id, playback control, sound disabling and
    // the use of alpha, each bound directly by member pointer.
    return lb::Class<CClipObject>("CClipObject")
        .Base<CObject>()
        .Constructor<>()
        .Method("GetClip", &CClipObject::GetClip)
        .Method("SetClipId", &CClipObject::SetClipId)
        .Method("GetClipTime", &CClipObject::GetClipTime)
        .Method("Play", &CClipObject::Play)
        .Method("Stop", &CClipObject::Stop)
        .Method("Pause", &CClipObject::Pause)
        .Method("DisableSounds", &CClipObject::DisableSounds)
        .Method("UseAlpha", &CClipObject::UseAlpha)
        .Method("IsUsingAlpha", &CClipObject::IsUsingAlpha);
}

} // namespace

void DeclareSceneObjectAndObject(lb::Namespace& qe)
{
    // The pointer class of CSceneObject follows it directly, before CObject is added.
    qe.Add(SceneObjectClass());
    qe.Add(lb::DeclarePtrClass<CSceneObject>("CSceneObjectPtrT"));
    qe.Add(ObjectClass());
}

void DeclareImageAndClipObjects(lb::Namespace& qe)
{
    qe.Add(ImageObjectClass());
    qe.Add(ClipObjectClass());
}

} // namespace qe
