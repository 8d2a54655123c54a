/*
 * Publishes the graphics types to Lua as `qz.graphics`: colours, fonts, the renderer and the
 * display-mode records, each built as a luabind class declaration. Small helpers sit between
 * scripts and C++ calls they can't make directly: they fill in the selection arguments of text
 * drawing, check a blend-mode number before casting it, and refill a resolution list in place.
 * BindQZGraphics opens the host scope, creates the namespace table, collects every class and
 * constant into a `graphics` list nested in a `qz` list, and inserts that tree into the host only
 * at the end.
 */
#include <string>

#include "bindings/containers/resolutions.h"
#include "bindings/core/bind_qz.h"
#include "graphics/blend_modes.h"
#include "graphics/font.h"
#include "graphics/renderer.h"
#include "graphics/resolution.h"
#include "graphics/texture.h"
#include "luabind/declare.h"
#include "lua/lua.h"
#include "misc/color.h"

namespace qz::lua {

namespace {

using graphics::CFont;
using graphics::Color;
using graphics::CRenderer;
using graphics::CTexture;
using graphics::Resolution;
using FloatRect = misc::Rect<float>;
using ShortRect = misc::Rect<short>;
using Poly4 = misc::Poly<4>;

// Each channel is narrowed to int16_t before it reaches Color, so numbers beyond 16 bits wrap
// rather than clamp; Clamp is a separate script method.
Color* ColorFromRGB(int red, int green, int blue)
{
    return new Color(int16_t(red), int16_t(green), int16_t(blue));
}

// The four-number form takes alpha first, then red, green and blue, matching the order of the ARGB
// packing.
Color* ColorFromChannels(int alpha, int red, int green, int blue)
{
    return new Color(int16_t(alpha), int16_t(red), int16_t(green), int16_t(blue));
}

// The packed value is unpacked by Color::FromARGB and copied into a new heap Color, as the other
// factory constructors return.
Color* ColorFromARGB(unsigned argb) { return new Color(Color::FromARGB(argb)); }

// Scripts draw plain text: no selection colours and no selection.
void RenderTextWithoutSelection(const CRenderer& r, const CFont& font, const std::u16string& text,
                                const misc::Rect<int>& rect, unsigned flags, unsigned length, const Color& textColor,
                                const Color& background)
{
    // Fully transparent zero colour used for both selection colours that RenderText expects after
    // the background.
    const Color none(0, 0, 0, 0);
    misc::Rect<int> box = rect;
    // The trailing -1, -1 are the selection bounds, passed with the transparent selection colours
    // above.
    r.RenderText(&font, text, box, flags, length, textColor, background, none, none, -1, -1);
}

// A script's number becomes a blend mode only when it names one.
void SetBlendMode(CRenderer& r, int mode)
{
    // Any other number, for example 7, is refused with a message naming it; BlendNone passes the
    // check even though only BlendNormal and BlendAdditive are published as constants.
    if (mode != graphics::BlendNone && mode != graphics::BlendNormal && mode != graphics::BlendAdditive)
        luabind::RefuseCall("qz.graphics.CRenderer.SetBlendMode: %d is not a blend mode.\n", mode);
    // The cast happens only after the check, so BlendModes never receives a number outside the
    // three accepted values.
    r.SetBlendMode(graphics::BlendModes(mode));
}

// Replaces the list's content with the renderer's modes, reusing its nodes in order: a script's
// reference to a mode of a list it asks again keeps pointing at a mode; the modes a shorter list
// drops die for scripts (modes are tracked).
void GetAvailableResolutions(const CRenderer& r, graphics::ResolutionsT& out)
{
    // The renderer fills a fresh local list; the script's list is changed only by the loop below.
    graphics::ResolutionsT modes;
    r.GetAvailableResolutions(modes);
    // `at` walks the script's existing nodes; each mode overwrites the next node, and only once
    // they run out are new nodes appended.
    auto at = out.begin();
    for (const Resolution& mode : modes) {
        // Example: with 5 existing entries and 3 modes, the first 3 nodes are overwritten and `at`
        // stops on the fourth; with 2 entries and 3 modes, 2 are overwritten and 1 is appended.
        if (at != out.end()) *at++ = mode;
        else out.push_back(mode);
    }
    // Removes the leftover nodes from `at` on, two in the first example above; when the renderer
    // reports no modes, `at` is still begin and the list ends empty.
    out.erase(at, out.end());
}

luabind::Class<Color> DeclareColor()
{
    // Five constructors: default, packed ARGB, three channels, four channels and copy. Equality
    // compares the packed ARGB values, so two colours are equal exactly when they pack to the same
    // number.
    return luabind::Class<Color>("Color")
        .Constructor<>()
        .Constructor(&ColorFromARGB)
        .Constructor(&ColorFromRGB)
        .Constructor(&ColorFromChannels)
        .Constructor<const Color&>()
        .Operator(luabind::OpMul, +[](const Color& a, const Color& b) { return a * b; })
        .Operator(luabind::OpMul, +[](const Color& a, float k) { return a * k; })
        .Operator(luabind::OpSub, +[](const Color& a, const Color& b) { return a - b; })
        .Operator(luabind::OpAdd, +[](const Color& a, const Color& b) { return a + b; })
        .Property("Red", &Color::Red)
        .Property("Green", &Color::Green)
        .Property("Blue", &Color::Blue)
        .Property("Alpha", &Color::Alpha)
        .Method("Clamp", &Color::Clamp)
        .Operator(luabind::OpEq, +[](const Color& a, const Color& b) { return a.ToARGB() == b.ToARGB(); });
}

luabind::Class<CFont> DeclareFont()
{
    // GetStringWidth's result is converted to unsigned before it reaches the script.
    return luabind::Class<CFont>("CFont")
        .Method("GetStringWidth", +[](const CFont& f, const std::u16string& text) { return unsigned(f.GetStringWidth(text)); })
        .Property("PixHeight", &CFont::PixHeight)
        .Property("SpaceWidth", &CFont::SpaceWidth)
        .Property("LineSpacing", &CFont::LineSpacing)
        .Property("Texture", &CFont::Texture);
}

luabind::Class<CRenderer> DeclareRenderer()
{
    // Most methods bind CRenderer members directly. RenderText goes through the wrapper above, and
    // RenderTexture has six forms: a point, a float rect or a Poly4 as destination, each with
    // either a frame number or a source ShortRect.
    return luabind::Class<CRenderer>("CRenderer")
        .Method("InitWindow", &CRenderer::InitWindow)
        .Method("UpdateWindowInfo", &CRenderer::UpdateWindowInfo)
        .Method("SetSourceResolution", &CRenderer::SetSourceResolution)
        .Method("GetSourceResolution", &CRenderer::GetSourceResolution)
        .Method("RenderLine", &CRenderer::RenderLine)
        .Method("RenderRect", &CRenderer::RenderRect)
        .Method("RenderFilledPoly4", &CRenderer::RenderFilledPoly4)
        .Method("RenderString", &CRenderer::RenderString)
        .Method("RenderText", &RenderTextWithoutSelection)
        .Method("RenderTexture",
                +[](CRenderer& r, const CTexture* t, float x, float y, unsigned frame, const Color& c) {
                    // Each lambda forwards to one CRenderer overload with exact parameter types,
                    // so the overloaded member needs no cast to be bound.
                    r.RenderTexture(t, x, y, frame, c);
                })
        .Method("RenderTexture",
                +[](CRenderer& r, const CTexture* t, float x, float y, const ShortRect& src, const Color& c) {
                    r.RenderTexture(t, x, y, src, c);
                })
        .Method("RenderTexture",
                +[](CRenderer& r, const CTexture* t, const FloatRect& dest, unsigned frame, const Color& c) {
                    r.RenderTexture(t, dest, frame, c);
                })
        .Method("RenderTexture",
                +[](CRenderer& r, const CTexture* t, const FloatRect& dest, const ShortRect& src, const Color& c) {
                    r.RenderTexture(t, dest, src, c);
                })
        .Method("RenderTexture",
                +[](CRenderer& r, const CTexture* t, const Poly4& dest, unsigned frame, const Color& c) {
                    r.RenderTexture(t, dest, frame, c);
                })
        .Method("RenderTexture",
                +[](CRenderer& r, const CTexture* t, const Poly4& dest, const ShortRect& src, const Color& c) {
                    r.RenderTexture(t, dest, src, c);
                })
        .Method("RenderTextureBox",
                +[](CRenderer& r, const CTexture* t, const FloatRect& dest, unsigned frame, const Color& c) {
                    // RenderTextureBox has the two source forms, frame number or ShortRect, both
                    // with a float rect as destination.
                    r.RenderTextureBox(t, dest, frame, c);
                })
        .Method("RenderTextureBox",
                +[](CRenderer& r, const CTexture* t, const FloatRect& dest, const ShortRect& src, const Color& c) {
                    r.RenderTextureBox(t, dest, src, c);
                })
        .Method("BeginScene", &CRenderer::BeginScene)
        .Method("EndScene", &CRenderer::EndScene)
        .Method("SetBlendMode", &SetBlendMode)
        .Method("SetColor", &CRenderer::SetColor)
        .Method("GetColor", &CRenderer::GetColor)
        .Method("ApplyMatrix", &CRenderer::ApplyMatrix)
        .Method("GetMatrix", &CRenderer::GetMatrix)
        .Method("SetClipPoly", &CRenderer::SetClipPoly)
        .Method("PushState", &CRenderer::PushState)
        .Method("PopState", &CRenderer::PopState)
        .Method("GetWidth", &CRenderer::GetWidth)
        .Method("GetHeight", &CRenderer::GetHeight)
        .Method("Is32BPP", &CRenderer::Is32BPP)
        .Method("IsFullscreen", &CRenderer::IsFullscreen)
        .Method("GetActiveRect", &CRenderer::GetActiveRect)
        .Method("GetScale", &CRenderer::GetScale)
        .Method("GetAvailableResolutions", &GetAvailableResolutions);
}

} // namespace

// `qz.graphics`: the blend modes, colours, fonts, the renderer with its list of display modes,
// then the picture classes (textures, sprites, particles, Flash and videos).
void BindQZGraphics(CLua& host)
{
    // The host scope stays open for the whole function, covering every declaration made below.
    qz::luabind::CurrentHost scope(host);
    // Creates the `qz.graphics` table in the host before any list is inserted into it.
    DeclareNamespaceTable(host, "qz.graphics");
    luabind::Namespace graphicsList("graphics");
    // Only these two blend constants reach scripts; SetBlendMode also accepts BlendNone's number.
    graphicsList.Constant("BlendNormal", graphics::BlendNormal).Constant("BlendAdditive", graphics::BlendAdditive);
    graphicsList.Add(DeclareColor());
    graphicsList.Add(DeclareFont());
    graphicsList.Add(DeclareRenderer());
    // A list named after the class puts ResolutionsT into the CRenderer class table, as
    // `qz.graphics.CRenderer.ResolutionsT`.
    luabind::Namespace rendererList("CRenderer");
    rendererList.Add(DeclareResolutionsClass("ResolutionsT"));
    graphicsList.Add(std::move(rendererList));
    // The three Resolution fields are bound as properties, the same records
    // GetAvailableResolutions writes into a ResolutionsT.
    graphicsList.Add(luabind::Class<Resolution>("Resolution")
                         .Property("Width", &Resolution::Width)
                         .Property("Height", &Resolution::Height)
                         .Property("Bpp32", &Resolution::Bpp32));
    DeclarePictureClasses(graphicsList);
    // The graphics list is nested under `qz` and inserted in one step, after every class and
    // constant has been added.
    luabind::Namespace qzList("qz");
    qzList.Add(std::move(graphicsList));
    host.Insert(qzList);
}

} // namespace qz::lua
