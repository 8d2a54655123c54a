/*
 * Publishes the animation classes to Lua as `qz.misc.anim`: a clip-object base class, image
 * objects and clip-view objects derived from it, and clips. BindQZMiscAnim does not insert
 * anything into a host; it builds an `anim` list and adds it to the `misc` list the caller passes
 * in, and the caller inserts that list. Each class is followed by a list of the same name whose
 * functions land in that class's table, such as `GetClassType` and `ReloadClips`. Lambdas convert
 * returned ids to StringA88 and turn a nil id into an empty text or a null result.
 */
#include <string>

#include "bindings/core/bind_qz.h"
#include "graphics/renderer.h"
#include "luabind/declare.h"
#include "misc/anim/clip.h"
#include "misc/anim/clip_object.h"
#include "misc/anim/clip_view_object.h"
#include "misc/anim/image_object.h"
#include "misc/anim/path_object.h"
#include "misc/string.h"

namespace qz::misc::anim {

// Clips are read from the store on every load, so there is nothing to reload.
void ReloadClips() {}

} // namespace qz::misc::anim

namespace qz::lua {

namespace {

using misc::anim::CClip;
using misc::anim::CClipObject;
using misc::anim::CClipViewObject;
using misc::anim::CImageObject;
using V = misc::Vector<float>;

// The base class declares no constructor here; the two derived classes below declare their own and
// inherit these members through Base.
luabind::Class<CClipObject> DeclareClipObject()
{
    using O = CClipObject;
    // The state, type, direction and flip constants are published on the class table so scripts
    // can pass them to the matching setters.
    return luabind::Class<O>("CClipObject")
        .Constant("AnimationStatePlaying", O::AnimationStatePlaying)
        .Constant("AnimationStatePaused", O::AnimationStatePaused)
        .Constant("AnimationStateStopped", O::AnimationStateStopped)
        .Constant("AnimationTypeOnce", O::AnimationTypeOnce)
        .Constant("AnimationTypeLoop", O::AnimationTypeLoop)
        .Constant("AnimationTypePingPong", O::AnimationTypePingPong)
        .Constant("AnimationDirectionForward", O::AnimationDirectionForward)
        .Constant("AnimationDirectionBackward", O::AnimationDirectionBackward)
        .Constant("FlipHorizontal", O::FlipHorizontal)
        .Constant("FlipVertical", O::FlipVertical)
        .Method("Play", &O::Play)
        .Method("Pause", &O::Pause)
        .Method("Stop", &O::Stop)
        .Method("SetAnimationType", &O::SetAnimationType)
        .Method("GetAnimationState", &O::GetAnimationState)
        .Method("SetAnimationDirection", &O::SetAnimationDirection)
        .Method("GetAnimationDirection", &O::GetAnimationDirection)
        .Method("SetTime", &O::SetTime)
        .Method("GetTime", &O::GetTime)
        .Method("GetPeriodTime", &O::GetPeriodTime)
        .Method("GetSound", +[](const O& o, int key) { return StringA88(o.GetSound(key)); })
        .Method("Reload", &O::Reload)
        .Method("Load", &O::Load)
        .Method("Draw", &O::Draw)
        .Method("Update", &O::Update)
        .Method("GetId", &O::GetId)
        .Method("GetType", &O::GetType)
        .Method("GetState", &O::GetState)
        .Method("GetResourceId", +[](const O& o) { return StringA88(o.GetResourceId()); })
        .Method("SetPos", &O::SetPos)
        .Method("GetPos", &O::GetPos)
        .Method("GetPoly", &O::GetPoly)
        .Method("SetPoly", &O::SetPoly)
        .Method("ResetPoly", &O::ResetPoly)
        .Method("SetAngle", &O::SetAngle)
        .Method("GetAngle", &O::GetAngle)
        .Method("GetLocation", &O::GetLocation)
        .Method("IsContains", &O::IsContains)
        .Method("SetColor", &O::SetColor)
        .Method("GetColor", &O::GetColor)
        .Method("SetAdditiveBlend", &O::SetAdditiveBlend)
        .Method("IsAdditiveBlend", &O::IsAdditiveBlend)
        .Method("SetVisible", &O::SetVisible)
        .Method("IsVisible", &O::IsVisible)
        .Method("GetFlipFlags", &O::GetFlipFlags)
        .Method("AddFlipFlags", &O::AddFlipFlags)
        .Method("RemFlipFlags", &O::RemFlipFlags)
        .Method("SetFlipFlags", &O::SetFlipFlags)
        .Method("GetCustomFlags", &O::GetCustomFlags)
        .Method("AddCustomFlags", &O::AddCustomFlags)
        .Method("RemCustomFlags", &O::RemCustomFlags)
        .Method("SetCustomFlags", &O::SetCustomFlags)
        .Method("SetUserFlags", &O::SetUserFlags)
        .Method("GetUserFlags", &O::GetUserFlags)
        .Method("SnapToPath", &O::SnapToPath)
        .Method("IsSnapToPath", &O::IsSnapToPath)
        .Method("SetPath", &O::SetPath)
        .Method("GetPath", &O::GetPath)
        .Method("DisableSounds", &O::DisableSounds)
        .Method("StopAllSounds", &O::StopAllSounds);
}

// nil from a script reaches here as a null pointer and becomes the empty id rather than being
// passed to CImageObject.
CImageObject* ImageObjectById(const char* id) { return new CImageObject(id ? id : ""); }

luabind::Class<CClip> DeclareClip()
{
    // Two Load forms: the bound member takes the full argument list, and the one-argument lambda
    // at the end always passes true. FindObject answers a nil id with a null result without
    // searching.
    return luabind::Class<CClip>("CClip")
        .Constant("FlipHorizontal", CClip::FlipHorizontal)
        .Constant("FlipVertical", CClip::FlipVertical)
        .Constructor<>()
        .Constructor<const CClip&>()
        .Method("Update", &CClip::Update)
        .Method("Draw", &CClip::Draw)
        .Method("GetViewSize", &CClip::GetViewSize)
        .Method("SetPos", &CClip::SetPos)
        .Method("GetPos", +[](const CClip& c) { return c.GetPos(); })
        .Method("SetSize", &CClip::SetSize)
        .Method("GetSize", &CClip::GetSize)
        .Method("SetAngle", &CClip::SetAngle)
        .Method("GetAngle", &CClip::GetAngle)
        .Method("SetColor", &CClip::SetColor)
        .Method("GetColor", &CClip::GetColor)
        .Method("DisableSounds", &CClip::DisableSounds)
        .Method("Play", &CClip::Play)
        .Method("Stop", &CClip::Stop)
        .Method("Pause", &CClip::Pause)
        .Method("Clear", &CClip::Clear)
        .Method("SetTime", &CClip::SetTime)
        .Method("MoveTime", &CClip::MoveTime)
        .Method("FindObject", +[](const CClip& c, const char* id) { return id ? c.FindObject(id) : nullptr; })
        .Method("Load", &CClip::Load)
        // The one-argument form reloads with reset and gives the script no result.
        .Method("Load", +[](CClip& c, const StringA88& id) { c.Load(id, true); });
}

} // namespace

// `anim`, merged into `misc` before anything else of it: each class, then the list named after
// it that puts its helpers into the class's table.
void BindQZMiscAnim(luabind::Namespace& miscList)
{
    // Everything below is collected in this list first and handed to the caller's `misc` list only
    // at the end.
    luabind::Namespace anim("anim");
    anim.Add(DeclareClipObject());
    // LoadPathHelper is declared inside a list named CClipObject, so scripts find it as
    // `CClipObject.LoadPathHelper`.
    luabind::Namespace clipObjectList("CClipObject");
    clipObjectList.Add(luabind::Class<CClipObject::LoadPathHelper>("LoadPathHelper"));
    anim.Add(std::move(clipObjectList));
    // Base<CClipObject> gives image objects every base method; the two constructors take nothing
    // or an id, the latter through ImageObjectById.
    anim.Add(luabind::Class<CImageObject>("CImageObject")
                 .Base<CClipObject>()
                 .Constructor<>()
                 .Constructor(&ImageObjectById)
                 .Method("SetImage", &CImageObject::SetImage)
                 .Method("GetImageId", +[](const CImageObject& o) { return StringA88(o.GetImageId()); }));
    luabind::Namespace imageObjectList("CImageObject");
    // Each derived class's table answers GetClassType with a fixed name: "image" here and "clip"
    // for the clip-view class.
    imageObjectList.Function("GetClassType", +[] { return "image"; });
    anim.Add(std::move(imageObjectList));
    // Clip-view objects are built empty or from a StringA88 id, and SetClip forwards only the id
    // argument.
    anim.Add(luabind::Class<CClipViewObject>("CClipViewObject")
                 .Base<CClipObject>()
                 .Constructor<>()
                 .Constructor<const StringA88&>()
                 .Method("SetClip", +[](CClipViewObject& o, const StringA88& id) { o.SetClip(id); })
                 .Method("GetClipId", &CClipViewObject::GetClipId));
    luabind::Namespace clipViewObjectList("CClipViewObject");
    clipViewObjectList.Function("GetClassType", +[] { return "clip"; });
    anim.Add(std::move(clipViewObjectList));
    // ReloadClips is defined above as doing nothing and is published in the CClip table.
    anim.Add(DeclareClip());
    luabind::Namespace clipList("CClip");
    clipList.Function("ReloadClips", &misc::anim::ReloadClips);
    anim.Add(std::move(clipList));
    // The finished `anim` list moves into the caller's `misc` list.
    miscList.Add(std::move(anim));
}

} // namespace qz::lua
