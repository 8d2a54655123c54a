#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "misc/color.h"
#include "graphics/font_image.h"
#include "graphics/vertex.h"
#include "misc/rect.h"
#include "misc/vector.h"

namespace qz::device {
class ITexture;
}

namespace qz::graphics {

class CFont;
class CPrimitiveBatcher;
class CRenderer;
class CRenderState;

// Text flags.
enum TextFlags : unsigned {
    TextPlain = 0x1,
    TextNoWrap = 0x2,
    TextNoWrap2 = 0x4,
    TextWordWrap = 0x8,
    TextLeft = 0x20,
    TextCenter = 0x40,
    TextRight = 0x80,
    TextJustify = 0x800,
    TextTop = 0x100,
    TextMiddle = 0x200,
    TextBottom = 0x400,
    TextUnderline = 0x1000,
    TextStrikethrough = 0x2000,
};

// Lays out and draws wide text with a bitmap font inside a rectangle, and answers where a
// character is, which character lies under a point and how large a text is. All four share one
// layout walk that hands every glyph position to a few modules, each doing one job.
class CTextRender {
public:
    struct Context {
        const CFont* Font = nullptr;
        const char16_t* Text = nullptr;
        unsigned Length = 0;
        misc::Rect<int> Rect;
        unsigned Flags = 0;
        Color TextColor;
        Color LineBackground;
        Color SelectedText;
        Color SelectionBackground;
        int SelectionStart = -1;
        int SelectionEnd = -1;
        float CellHeight = 0;
    };

    struct CharRecord {
        uint16_t Code = 0;
        int Index = 0;
        int X = 0, Y = 0; // relative to the rectangle's origin
        const FontChar* Glyph = nullptr;
    };

    class WalkModule {
    public:
        virtual ~WalkModule() = default;
        virtual bool Begin(Context&) { return true; }
        virtual bool LineBegin(Context&, int /*line*/, int /*y*/) { return true; }
        virtual bool LineStart(Context&, int /*line*/, int /*y*/, int /*x*/, int /*width*/) { return true; }
        virtual bool Character(Context&, const CharRecord&) { return true; }
        virtual bool End(Context&) { return true; }
    };

    // One line found by the line breaker.
    struct Line {
        bool EndedEarly = false;
        int Width = 0;
        unsigned Count = 0;
        int Blanks = 0;
    };

    CTextRender();
    ~CTextRender();
    CTextRender(const CTextRender&) = delete;
    CTextRender& operator=(const CTextRender&) = delete;

    bool RenderText(const CRenderer& renderer, CRenderState& state, const CFont* font, const char16_t* text,
                    const misc::Rect<int>& rect, unsigned flags, unsigned length, const Color& textColor,
                    const Color& lineBackground, const Color& selectedText, const Color& selectionBackground,
                    int selectionStart, int selectionEnd);
    bool GetCharPos(const CFont* font, const char16_t* text, const misc::Rect<int>& rect, unsigned flags,
                    unsigned length, int index, misc::Rect<int>& out);
    // The point is relative to the rectangle's origin.
    bool HitTest(const CFont* font, const char16_t* text, const misc::Rect<int>& rect, unsigned flags,
                 unsigned length, const misc::Vector<int>& point, bool exactOnly, int& index, bool& leftHalf,
                 bool& upperHalf);
    bool GetTextSize(const CFont* font, const char16_t* text, const misc::Rect<int>& rect, unsigned flags,
                     unsigned length, misc::Vector<int>& size);

    // The line starting at `start` as the walk breaks it (exposed for tests).
    Line BreakLine(const Context& context, unsigned start) const;

private:
    class WalkModuleNormalRender;
    class WalkModuleSelectionRender;
    class WalkModuleCharPosCalculator;
    class WalkModuleHitTester;
    class WalkModuleTextSizeCalculator;
    class WalkModuleUnderlineRender;
    class WalkModuleStrikethroughRender;

    static constexpr int kMaxActive = 8;

    bool Prepare(const CFont* font, const char16_t* text, const misc::Rect<int>& rect, unsigned flags,
                 unsigned length);
    void Activate(WalkModule* module);
    void Walk();
    int Measure(const Context& context, unsigned from, unsigned to) const;

    Context m_Context;
    WalkModule* m_Active[kMaxActive] = {};
    int m_ActiveCount = 0;
    std::unique_ptr<WalkModuleNormalRender> m_Normal;
    std::unique_ptr<WalkModuleSelectionRender> m_Selection;
    std::unique_ptr<WalkModuleCharPosCalculator> m_CharPos;
    std::unique_ptr<WalkModuleHitTester> m_Hit;
    std::unique_ptr<WalkModuleTextSizeCalculator> m_Size;
    std::unique_ptr<WalkModuleUnderlineRender> m_Underline;
    std::unique_ptr<WalkModuleStrikethroughRender> m_Strikethrough;
};

} // namespace qz::graphics
