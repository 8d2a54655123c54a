/*
 * Implements the text clip object: loading its text settings, fitting the bounds rectangle to the
 * measured text, and drawing text and background through a matrix that maps bounds space onto the
 * location's rotated polygon. ResizeBox is the shared rule for growing a box around its anchored
 * edges. SetBounds applies it to the location and each key point, while FitToText and ResetPoly
 * supply the scale factors. Fonts come from the clip text service and backgrounds from the texture
 * manager.
 */
#include "misc/anim/text_object.h"

#include <algorithm>
#include <cmath>

#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "graphics/texture_manager.h"
#include "misc/anim/clip_services.h"
#include "misc/string_table.h"

namespace qz::misc::anim {

namespace {

// Float to int for boxes from data: truncation, with NaN and out-of-range values held in range.
int ToInt(float v)
{
    // NaN is the only value unequal to itself, so it maps to 0. Both clamp bounds are floats
    // inside int's range, so the cast cannot overflow.
    if (!(v == v)) return 0;
    return int(std::clamp(v, -2147483520.0f, 2147483520.0f));
}

} // namespace

unsigned CTextObject::RendererFlags(int textFlags)
{
    // Text flag bits 0 to 5 move to renderer bits 5 to 10, 0x1000 becomes 0x08, and every other
    // bit is dropped. Example: 0x1492 gives 0x240 | 0x08 = 0x248.
    return ((unsigned(textFlags) << 5) & 0x7FFu) | ((unsigned(textFlags) & 0x1000u) ? 0x08u : 0u);
}

void CTextObject::ResizeBox(Vector<float>& pos, Poly<4>& poly, float angle, float sx, float sy, int flags)
{
    Location loc(pos, poly, angle);
    // The position's coordinates inside the box, kept so the position can be put back at the same
    // place in the grown box.
    const Vector<float> u = loc.GetPolyPos(pos);
    auto& p = loc.Contour.Points;
    const Vector<float> size = p[2] - p[0];
    const Vector<float> grown(size.x * sx, size.y * sy);
    const Vector<float> d = grown - size;
    // 0x40 keeps the left edge, 0x80 grows both sides by half the change, and 0x100 keeps the
    // right edge; with none of them the width stays. Example for 0x80: x from 0 to 100 with sx 1.5
    // becomes -25 to 125.
    if (flags & 0x40) {
        p[1].x = p[2].x = p[0].x + grown.x;
    } else if (flags & 0x80) {
        const float x0 = p[0].x, x1 = p[1].x;
        p[0].x = p[3].x = x0 - d.x / 2;
        p[1].x = p[2].x = x1 + d.x / 2;
    } else if (flags & 0x100) {
        p[0].x = p[3].x = p[1].x - grown.x;
    }
    // The same three choices apply to height: 0x200 keeps the top, 0x400 centres, and 0x800 keeps
    // the bottom.
    if (flags & 0x200) {
        p[2].y = p[3].y = p[0].y + grown.y;
    } else if (flags & 0x400) {
        const float y0 = p[0].y, y2 = p[2].y;
        p[0].y = p[1].y = y0 - d.y / 2;
        p[2].y = p[3].y = y2 + d.y / 2;
    } else if (flags & 0x800) {
        p[0].y = p[1].y = p[2].y - grown.y;
    }
    // q is the absolute point at the old local coordinates in the grown box. The position moves
    // there, and the corners shift back by the same amount.
    const Vector<float> q = loc.GetAbsPos(u.x, u.y);
    for (auto& point : p) point = point + pos - q;
    pos = q;
    poly = loc.Contour;
}

void CTextObject::ResizeBox(Location& location, float sx, float sy, int flags)
{
    ResizeBox(location.Pos, location.Contour, location.Angle, sx, sy, flags);
}

void CTextObject::ResetPoly()
{
    const Vector<float> size = m_Location.Contour.Points[2] - m_Location.Contour.Points[0];
    // A box without width or height has nothing to scale from: it keeps its polygon.
    if (std::fabs(size.x) < 0.001f || std::fabs(size.y) < 0.001f) return;
    // These factors turn the polygon's size into the bounds' size: a 200-wide polygon with
    // 100-wide bounds gives sx 0.5.
    ResizeBox(m_Location, m_Bounds.width / size.x, m_Bounds.height / size.y, m_TextFlags);
}

void CTextObject::SetBounds(const Rect<float>& r, bool rescale)
{
    // With a zero old size there is no ratio to scale by, so only the rectangle is replaced.
    if (rescale && std::fabs(m_Bounds.width) > 0.001f && std::fabs(m_Bounds.height) > 0.001f) {
        const float sx = r.width / m_Bounds.width, sy = r.height / m_Bounds.height;
        ResizeBox(m_Location, sx, sy, m_TextFlags);
        // Each key point holds its own position, polygon and angle, and gets the same scale and
        // anchors as the location.
        KeyPoint* points = MakeKeyPointsPrivate();
        for (int i = 0; points && i < GetKeyPointCount(); ++i)
            ResizeBox(points[i].p, points[i].py, points[i].a, sx, sy, m_TextFlags);
    }
    m_Bounds = r;
}

void CTextObject::FitToText()
{
    if (!m_Font) return;
    // Rounds half away from zero: 2.5 gives 3 and -2.5 gives -3.
    auto away = [](float v) { return ToInt(v < 0 ? v - 0.5f : v + 0.5f); };
    const Rect<int> box(away(m_Bounds.x), away(m_Bounds.y), away(m_Bounds.width), away(m_Bounds.height));
    const unsigned flags = RendererFlags(m_TextFlags);
    int w, h;
    // Without 0x1000 the renderer measures width and height. With it the width stays and the
    // height is the bottom of the last character, or 0 for empty text.
    if (!(m_TextFlags & 0x1000)) {
        const Vector<int> size = ClipText().GetTextSize(m_Font, m_Text, box, flags);
        w = size.x;
        h = size.y;
    } else {
        w = box.width;
        h = m_Text.empty() ? 0 : ClipText().GetCharBottom(m_Font, m_Text, box, flags, int(m_Text.size()) - 1);
    }
    // The box only grows: text measuring 80 by 40 in a 100 by 20 box gives 100 by 40, a vertical
    // scale of 2.
    w = std::max(w, box.width);
    h = std::max(h, box.height);
    // The new bounds start at 0, 0 whatever their old origin was.
    SetBounds(Rect<float>(0.0f, 0.0f, float(w), float(h)), true);
}

void CTextObject::SetStringId(const std::string& id)
{
    m_StringId = id;
    m_Text = CStringTable::Instance().FormatByStringsID(id);
    FitToText();
}

void CTextObject::SetText(const std::u16string& text)
{
    // Dropping the id marks the text as literal rather than taken from the table.
    m_StringId.clear();
    m_Text = CStringTable::Instance().FormatByStringsID(text);
    FitToText();
}

void CTextObject::SetFont(const char* id)
{
    // A null, empty or unknown id keeps the current font.
    if (const graphics::CFont* font = id && *id ? ClipText().FindFont(id) : nullptr) m_Font = font;
}

std::string CTextObject::GetFontId() const
{
    return m_Font ? ClipText().GetFontId(m_Font) : std::string();
}

void CTextObject::SetBackground(const char* imageId)
{
    // A null or empty id clears the background.
    m_Background = imageId && *imageId ? core::CTextureManager::Instance().GetItem(imageId) : nullptr;
}

std::string CTextObject::GetBackgroundId() const
{
    if (!m_Background) return {};
    const char* id = core::CTextureManager::Instance().GetItemId(m_Background);
    return id ? id : "";
}

void CTextObject::Load(const ClipObjectBase* d, LoadPathHelper* paths)
{
    // Descriptions of any other type get only the base load.
    if (!d || d->type != CClipsLoader::TypeText) {
        CClipObject::Load(d, paths);
        return;
    }
    const auto* t = d->Part<ClipObjectBase::TextPart>();
    SetFont(t->font.c_str());
    SetTextFlags(int(t->flags));
    SetBounds(t->bounds, true);
    SetBackground(t->background.c_str());
    SetBackgroundColor(t->backgroundColor);
    SetInsets(Rect<float>(t->insets[0], t->insets[1], t->insets[2], t->insets[3]));
    // SetStringId comes last: its FitToText measures with the font, flags and bounds set above,
    // and rescales the key points present after the base load.
    CClipObject::Load(d, paths);
    SetStringId(std::string(t->text.View()));
}

void CTextObject::Draw(graphics::CRenderer& renderer)
{
    if (!IsVisible()) return;
    // Text space is the bounds rectangle; a box of no size has no mapping to draw through.
    if (std::fabs(m_Bounds.width) < 0.001f || std::fabs(m_Bounds.height) < 0.001f) return;
    renderer.PushMatrix();
    if (m_AdditiveBlend) {
        renderer.PushBlendMode();
        renderer.SetBlendMode(graphics::BlendAdditive);
    }
    const auto& p = m_Location.Contour.Points;
    const Vector<float> s = p[2] - p[0];
    // Bounds units become polygon units: bounds 100 wide on a polygon 200 wide give a factor of 2.
    FloatMatrix m = MatrixScale(s.x / m_Bounds.width, s.y / m_Bounds.height);
    // A flip mirrors the box and then shifts it by the polygon's size, so the mirrored text stays
    // on the polygon.
    if (m_FlipFlags & FlipHorizontal) m *= MatrixScale(-1, 1) * MatrixTranslation(s.x, 0);
    if (m_FlipFlags & FlipVertical) m *= MatrixScale(1, -1) * MatrixTranslation(0, s.y);
    // The polygon's first corner, the angle and the position then place the box.
    m *= MatrixTranslation(p[0].x, p[0].y) * MatrixRotation(m_Location.Angle) *
         MatrixTranslation(m_Location.Pos.x, m_Location.Pos.y);
    renderer.ApplyMatrix(m);
    if (m_Background) {
        renderer.PushColor();
        // The background colour tints the current colour, and PopColor restores it afterwards.
        renderer.SetColor(renderer.GetColor() * m_BackgroundColor);
        // Insets widen only the background: left and top move its corner out, and right and bottom
        // add to its size.
        const Rect<float> box(m_Bounds.x - m_Insets.x, m_Bounds.y - m_Insets.y,
                              m_Bounds.width + m_Insets.x + m_Insets.width,
                              m_Bounds.height + m_Insets.y + m_Insets.height);
        renderer.RenderTextureBox(m_Background, box, m_Background->GetSurfaceRect(), graphics::Color());
        renderer.PopColor();
    }
    if (m_Font) {
        // The text box truncates here, while FitToText rounds.
        Rect<int> box(ToInt(m_Bounds.x), ToInt(m_Bounds.y), ToInt(m_Bounds.width), ToInt(m_Bounds.height));
        renderer.RenderText(m_Font, m_Text, box, RendererFlags(m_TextFlags), 0, m_TextColor, graphics::Color(0u),
                            graphics::Color(0xFFFFFFFFu), graphics::Color(0xFFFFFFFFu), -1, -1);
    }
    // Each pop mirrors a push above; the blend mode is popped only when it was pushed.
    if (m_AdditiveBlend) renderer.PopBlendMode();
    renderer.PopMatrix();
}

} // namespace qz::misc::anim
