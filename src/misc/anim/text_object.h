/*
 * Declares a clip object that draws text, sized by a bounds rectangle, into its location's
 * polygon, with an optional textured background. The bounds are the text's own coordinate space,
 * and Draw scales them onto the polygon. Setting the text refits the bounds and rescales the
 * polygon and key points to match. Text comes either from a string-table id or from literal text.
 */
#pragma once
#include <string>

#include "misc/anim/clip_object.h"

namespace qz::graphics {
class CFont;
class CTexture;
}

namespace qz::misc::anim {

// A localised text in a box, with an optional nine-slice background. The box grows to fit the
// text around its anchors (text flags 0x40..0x800).
class CTextObject : public CClipObject {
public:
    // Passed through RendererFlags this gives 0x248; only bits 0 to 5 and 0x1000 of any text flags
    // reach the renderer.
    static constexpr int kDefaultTextFlags = 0x1492;

    CTextObject() = default;
    CTextObject(const CTextObject& other) = default;

    void Draw(graphics::CRenderer& renderer) override;
    Vector<float> GetPos() const override { return m_Location.Pos; }
    void SetPoly(const Poly<4>& poly) override { m_Location.Contour = poly; }
    Poly<4> GetPoly() const override { return m_Location.Contour; }
    void ResetPoly() override;
    void SetAngle(float angle) override { m_Location.Angle = angle; }
    float GetAngle() const override { return m_Location.Angle; }
    // Sets only the text colour; the background has its own through SetBackgroundColor.
    void SetColor(const graphics::Color& color) override { m_TextColor = color; }
    graphics::Color GetColor() const override { return m_TextColor; }
    void SetAdditiveBlend(bool on) override { m_AdditiveBlend = on; }
    bool IsAdditiveBlend() const override { return m_AdditiveBlend; }
    int GetFlipFlags() const override { return m_FlipFlags; }
    void SetFlipFlags(int flags) override { m_FlipFlags = flags; }
    // Text objects keep no custom flags: the setter drops them and the getter always answers 0.
    int GetCustomFlags() const override { return 0; }
    void SetCustomFlags(int) override {}
    Location GetLocation() const override { return m_Location; }
    void Load(const ClipObjectBase* description, LoadPathHelper* paths) override;
    const char* GetType() const override { return "text"; }
    CClipObject* Clone() const override { return new CTextObject(*this); }
    void SetPosition(const Vector<float>& pos) override { m_Location.Pos = pos; }

    void SetStringId(const std::string& id);
    void SetText(const std::u16string& text);
    void SetFont(const char* id);
    // Changes no box: the new flags take effect at the next draw and the next text change.
    void SetTextFlags(int flags) { m_TextFlags = flags; }
    int GetTextFlags() const { return m_TextFlags; }
    void AddTextFlags(int flags) { m_TextFlags |= flags; }
    void RemTextFlags(int flags) { m_TextFlags &= ~flags; }
    // With rescale, the polygon and key points scale by the ratio of new to old bounds; without
    // it, only the rectangle changes.
    void SetBounds(const Rect<float>& bounds, bool rescale);
    void SetBackground(const char* imageId);
    void SetBackgroundColor(const graphics::Color& color) { m_BackgroundColor = color; }
    // Uses the same layout as GetInsets; the insets widen the background only, never the text box.
    void SetInsets(const Rect<float>& insets) { m_Insets = insets; }

    const graphics::CFont* GetFont() const { return m_Font; }
    std::string GetFontId() const;
    const std::string& GetStringId() const { return m_StringId; }
    const std::u16string& GetText() const { return m_Text; }
    const Rect<float>& GetBounds() const { return m_Bounds; }
    // left, top, right, bottom in x, y, width, height.
    const Rect<float>& GetInsets() const { return m_Insets; }
    const graphics::CTexture* GetBackground() const { return m_Background; }
    std::string GetBackgroundId() const;
    const graphics::Color& GetBackgroundColor() const { return m_BackgroundColor; }
    // Gives the same answer as GetType, but is not virtual.
    const char* GetClassType() const { return "text"; }

    // The flags the text renderer gets for these text flags.
    static unsigned RendererFlags(int textFlags);
    // Scales the box by (sx, sy), keeping the anchored edges and the position's place in it.
    static void ResizeBox(Location& location, float sx, float sy, int flags);
    static void ResizeBox(Vector<float>& pos, Poly<4>& poly, float angle, float sx, float sy, int flags);

private:
    // Grows the bounds, never shrinks them, to what the current text needs, and rescales the box
    // to match.
    void FitToText();

    Location m_Location;
    graphics::Color m_TextColor;
    bool m_AdditiveBlend = false;
    int m_FlipFlags = 0;
    const graphics::CFont* m_Font = nullptr;
    std::string m_StringId;
    // The text as drawn, already formatted through the string table.
    std::u16string m_Text;
    int m_TextFlags = kDefaultTextFlags;
    Rect<float> m_Bounds;
    // Every side starts with a 5-unit margin.
    Rect<float> m_Insets{5.0f, 5.0f, 5.0f, 5.0f};
    // A null background means nothing is drawn behind the text.
    const graphics::CTexture* m_Background = nullptr;
    graphics::Color m_BackgroundColor;
};

} // namespace qz::misc::anim
