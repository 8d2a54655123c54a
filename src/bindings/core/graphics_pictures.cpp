/*
 * Registers the graphics picture types with the Lua binding layer: surfaces, UV rectangles,
 * textures, particle systems, Flash objects, images, a video player and two Theora video kinds.
 * Each Declare function chains Constructor, Constant and Method calls on a luabind::Class, and
 * DeclarePictureClasses adds every result to the namespace it is given. Small lambdas adapt
 * signatures for scripts: they narrow counts to unsigned, int16_t or int, turn a renderer
 * reference into the pointer the drawing methods take, and replace null strings with empty ones.
 * Overloaded members are told apart with static_cast to the exact member-pointer type.
 */
#include <string>

#include "bindings/core/bind_qz.h"
#include "core/group_timer.h"
#include "core/timer.h"
#include "graphics/flash.h"
#include "graphics/image.h"
#include "graphics/opaque_video.h"
#include "graphics/particle_system.h"
#include "graphics/renderer.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "graphics/translucent_video.h"
#include "graphics/uv_rect.h"
#include "graphics/video_player.h"
#include "luabind/declare.h"
#include "misc/string.h"

namespace qz::lua {

namespace {

using graphics::CFlash;
using graphics::CImage;
using graphics::COpaqueVideo;
using graphics::CParticleSystem;
using graphics::CRenderer;
using graphics::CSurface;
using graphics::CTexture;
using graphics::CTheoraVideo;
using graphics::CTranslucentVideo;
using graphics::CVideoPlayer;
using graphics::UVRect;
using FloatRect = misc::Rect<float>;

// Frame -1 (0xFFFFFFFF from a script) reads the image's first part; x or y outside the texture,
// or a texture without a CPU buffer, read 0.
uint32_t TexturePixel(const CTexture& t, int x, int y, unsigned frame) { return t.Pixel(x, y, int(frame)); }

// Forwards to the member, bound as a free function that takes the texture first, the same way
// Pixel is.
bool TextureSurfaceIsBuffer(const CTexture& t) { return t.SurfaceIsBuffer(); }

luabind::Class<CTexture> DeclareTexture()
{
    // The two GetSurface bindings differ only in constness, so the casts pick the const and
    // non-const members. EnumFrames and GetAnimTime pass their results through unsigned and
    // int16_t before they reach Lua.
    return luabind::Class<CTexture>("CTexture")
        .Constructor<>()
        .Method("GetSurface", static_cast<const CSurface* (CTexture::*)() const>(&CTexture::GetSurface))
        .Method("GetSurface", static_cast<CSurface* (CTexture::*)()>(&CTexture::GetSurface))
        .Method("GetSurfaceRect", &CTexture::GetSurfaceRect)
        .Method("CreateBuffer", &CTexture::CreateBuffer)
        .Method("LoadBuffer", &CTexture::LoadBuffer)
        .Method("DropBuffer", &CTexture::DropBuffer)
        .Method("Pixel", &TexturePixel)
        .Method("SurfaceIsBuffer", &TextureSurfaceIsBuffer)
        .Method("CommitBits", &CTexture::CommitBits)
        .Method("IsAnimated", &CTexture::IsAnimated)
        .Method("EnumFrames", +[](const CTexture& t) { return unsigned(t.EnumFrames()); })
        .Method("GetFrameSurfaceRect", &CTexture::GetFrameSurfaceRect)
        .Method("GetFrameByTime", &CTexture::GetFrameByTime)
        .Method("GetTimeByFrame", &CTexture::GetTimeByFrame)
        .Method("GetWidth", &CTexture::GetWidth)
        .Method("GetHeight", &CTexture::GetHeight)
        .Method("GetAnimTime", +[](const CTexture& t) { return int16_t(t.GetAnimTime()); });
}

luabind::Class<CParticleSystem> DeclareParticleSystem()
{
    using V = misc::Vector<float>;
    // Two constructors: one taking the timer pointer the system runs on, and a copy constructor.
    // For SetEmiterSize only the vector overload is bound, and for SetLocation only the two-float
    // overload.
    return luabind::Class<CParticleSystem>("CParticleSystem")
        .Constructor<core::CTimer*>()
        .Constructor<const CParticleSystem&>()
        .Constant("IsStopEmit", CParticleSystem::IsStopEmit)
        .Constant("IsContinuous", CParticleSystem::IsContinuous)
        .Method("LoadById", &CParticleSystem::LoadById)
        .Method("Reset", &CParticleSystem::Reset)
        .Method("Update", &CParticleSystem::Update)
        .Method("Render", &CParticleSystem::Render)
        .Method("GetLifeParticlesCount", &CParticleSystem::GetLifeParticlesCount)
        .Method("DropOldPos", &CParticleSystem::DropOldPos)
        .Method("IsDead", &CParticleSystem::IsDead)
        .Method("GetFlags", &CParticleSystem::GetFlags)
        .Method("SetFlags", &CParticleSystem::SetFlags)
        .Method("GetEmission", &CParticleSystem::GetEmission)
        .Method("SetEmission", &CParticleSystem::SetEmission)
        .Method("GetEmiterSize", &CParticleSystem::GetEmiterSize)
        .Method("SetTimer", &CParticleSystem::SetTimer)
        .Method("SetEmiterSize", static_cast<void (CParticleSystem::*)(const V&)>(&CParticleSystem::SetEmiterSize))
        .Method("SetLocation", static_cast<void (CParticleSystem::*)(float, float)>(&CParticleSystem::SetLocation));
}

luabind::Class<CFlash> DeclareFlash()
{
    // No constructor is declared, so scripts cannot create a CFlash themselves; they can only call
    // these methods on one they receive.
    return luabind::Class<CFlash>("CFlash")
        .Method("Play", &CFlash::Play)
        .Method("Stop", &CFlash::Stop)
        .Method("SetVariable",
                +[](CFlash& f, const char16_t* name, const char16_t* value) {
                    // A null name or value is replaced with an empty UTF-16 string before CFlash
                    // sees it. GetVariable below treats a null name the same way.
                    f.SetVariable(name ? name : u"", value ? value : u"");
                })
        .Method("GetVariable", +[](CFlash& f, const char16_t* name) { return f.GetVariable(name ? name : u""); });
}

// Factory used as the script constructor that takes an id. It builds the image from the id's C
// string and allocates it with new.
CImage* ImageById(const StringA88& id) { return new CImage(id.c_str()); }

luabind::Class<CImage> DeclareImage()
{
    using M = misc::FloatMatrix;
    // The three Draw overloads are chosen by argument count: renderer only, renderer with x and y,
    // or renderer with a rect. Each lambda takes the renderer by reference and passes its address,
    // because the CImage drawing methods take a pointer. GetTexture hands back a const texture
    // pointer.
    return luabind::Class<CImage>("CImage")
        .Constant("FlagBoxImage", CImage::FlagBoxImage)
        .Constant("FlagIntDest", CImage::FlagIntDest)
        .Constructor(&ImageById)
        .Constructor<CTexture*>()
        .Method("Init", &CImage::Init)
        .Method("SetTexture", static_cast<void (CImage::*)(CTexture*, bool)>(&CImage::SetTexture))
        .Method("SetTexture", +[](CImage& image, const StringA88& id, bool reinit) { image.SetTexture(id.c_str(), reinit); })
        .Method("GetTexture", +[](const CImage& image) -> const CTexture* { return image.GetTexture(); })
        .Method("GetTextureSize", &CImage::GetTextureSize)
        .Method("Draw", +[](const CImage& image, CRenderer& r) { image.Draw(&r); })
        .Method("Draw", +[](const CImage& image, CRenderer& r, float x, float y) { image.Draw(&r, x, y); })
        .Method("Draw", +[](const CImage& image, CRenderer& r, const FloatRect& rect) { image.Draw(&r, rect); })
        .Method("DrawTransformed", +[](const CImage& image, CRenderer& r, const M& m) { image.DrawTransformed(&r, m); })
        .Method("DrawTransformed",
                +[](const CImage& image, CRenderer& r, const FloatRect& rect, const M& m) {
                    image.DrawTransformed(&r, rect, m);
                })
        .Method("SetRect", &CImage::SetRect)
        .Method("GetRect", &CImage::GetRect)
        .Method("SetSourceRect", &CImage::SetSourceRect)
        .Method("GetSourceRect", &CImage::GetSourceRect)
        .Method("SetTransformationMatrix", &CImage::SetTransformationMatrix)
        .Method("GetTransformationMatrix", &CImage::GetTransformationMatrix)
        .Method("SetScale", &CImage::SetScale)
        .Method("GetScale", &CImage::GetScale)
        .Method("SetColor", &CImage::SetColor)
        .Method("GetColor", &CImage::GetColor)
        .Method("SetFlags", &CImage::SetFlags)
        .Method("GetFlags", &CImage::GetFlags)
        .Method("IsAnimated", &CImage::IsAnimated)
        .Method("GetFrameCount", +[](const CImage& image) { return unsigned(image.GetFrameCount()); })
        .Method("PauseAnimation", &CImage::PauseAnimation)
        .Method("SetAnimationK", &CImage::SetAnimationK)
        .Method("GetAnimationK", &CImage::GetAnimationK)
        .Method("SetFrame", &CImage::SetFrame)
        .Method("SetTime", &CImage::SetTime)
        .Method("GetTime", &CImage::GetTime);
}

luabind::Class<CVideoPlayer> DeclareVideoPlayer()
{
    using P = CVideoPlayer;
    // Built on a group timer. The two LoadFromFile overloads take one or two C strings and are
    // separated by their member-pointer types.
    return luabind::Class<P>("CVideoPlayer")
        .Constructor<core::CGroupTimer*>()
        .Method("LoadFromFile", static_cast<bool (P::*)(const char*)>(&P::LoadFromFile))
        .Method("LoadFromFile", static_cast<bool (P::*)(const char*, const char*)>(&P::LoadFromFile))
        .Method("LoadFromFileAlpha", &P::LoadFromFileAlpha)
        .Method("IsTransparent", &P::IsTransparent)
        .Method("GetWidth", &P::GetWidth)
        .Method("GetHeight", &P::GetHeight)
        .Method("Draw", +[](P& v, CRenderer& r, float x, float y) { v.Draw(&r, x, y); })
        .Method("Draw", +[](P& v, CRenderer& r, float x, float y, float w, float h) { v.Draw(&r, x, y, w, h); })
        .Method("Update", &P::Update)
        .Method("GetDuration", &P::GetDuration)
        .Method("GetTime", &P::GetTime);
}

// The members the two Theora videos share, after their own LoadFromFile.
template <class V>
luabind::Class<V>& DeclareTheoraMembers(luabind::Class<V>& c)
{
    // The members named through CTheoraVideo are bound from base-class member pointers, so V must
    // derive from CTheoraVideo. GetTexture dereferences the stored pointer so the script receives
    // the texture itself. The size and Draw lambdas call through V.
    return c.Method("AttachSound", &CTheoraVideo::AttachSound)
        .Method("GetTexture", +[](V& v) -> CTexture& { return *v.GetTexture(); })
        .Method("GetWidth", +[](const V& v) { return v.GetWidth(); })
        .Method("GetHeight", +[](const V& v) { return v.GetHeight(); })
        .Method("Draw", +[](V& v, CRenderer& r, float x, float y) { v.Draw(&r, x, y); })
        .Method("Draw", +[](V& v, CRenderer& r, float x, float y, float w, float h) { v.Draw(&r, x, y, w, h); })
        .Method("Update", &CTheoraVideo::Update)
        .Method("GetDuration", &CTheoraVideo::GetDuration)
        .Method("GetTime", &CTheoraVideo::GetTime)
        .Method("Pause", &CTheoraVideo::Pause)
        .Method("Resume", &CTheoraVideo::Resume)
        .Method("MoveToTime", &CTheoraVideo::MoveToTime)
        .Method("CycleAfterEnd", &CTheoraVideo::CycleAfterEnd);
}

luabind::Class<COpaqueVideo> DeclareOpaqueVideo()
{
    // The class is built in a named local because DeclareTheoraMembers takes it by non-const
    // reference. The reference it returns is copied into the return value.
    luabind::Class<COpaqueVideo> c("COpaqueVideo");
    // Release and this class's own LoadFromFile are added before the shared members.
    c.Constructor<>().Method("Release", &CTheoraVideo::Release).Method("LoadFromFile", &COpaqueVideo::LoadFromFile);
    return DeclareTheoraMembers(c);
}

luabind::Class<CTranslucentVideo> DeclareTranslucentVideo()
{
    luabind::Class<CTranslucentVideo> c("CTranslucentVideo");
    c.Constructor<>().Method("LoadFromFile", &CTranslucentVideo::LoadFromFile);
    // Unlike the opaque video, Release is chained after the shared members.
    return DeclareTheoraMembers(c).Method("Release", &CTheoraVideo::Release);
}

} // namespace

void DeclarePictureClasses(luabind::Namespace& graphicsList)
{
    // CSurface gets no constructor. Its width and height are converted to int for scripts.
    graphicsList.Add(luabind::Class<CSurface>("CSurface")
                         .Method("IsValid", &CSurface::IsValid)
                         .Method("GetWidth", +[](const CSurface& s) { return int(s.GetWidth()); })
                         .Method("GetHeight", +[](const CSurface& s) { return int(s.GetHeight()); }));
    // UVRect exposes its four corner coordinates as read/write properties.
    graphicsList.Add(luabind::Class<UVRect>("UVRect")
                         .Property("u1", &UVRect::u1)
                         .Property("v1", &UVRect::v1)
                         .Property("u2", &UVRect::u2)
                         .Property("v2", &UVRect::v2));
    graphicsList.Add(DeclareTexture());
    graphicsList.Add(DeclareParticleSystem());
    graphicsList.Add(DeclareFlash());
    graphicsList.Add(DeclareImage());
    graphicsList.Add(DeclareVideoPlayer());
    graphicsList.Add(DeclareOpaqueVideo());
    graphicsList.Add(DeclareTranslucentVideo());
}

} // namespace qz::lua
