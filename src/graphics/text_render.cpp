/*
 * Lays out UTF-16 text with a bitmap font by breaking it into lines, at newlines and, with word
 * wrap, at the last white space before the rectangle's width. It then walks every line and glyph
 * in order, handing each position to the modules active for the call. Each public entry point
 * first runs Prepare, which resets the shared context and the active list, then sets up and
 * activates its modules and runs Walk. Rendering queues glyph quads until End, while line
 * backgrounds, selection fills and decorations are drawn as the walk reaches them. The position,
 * hit and size queries run the same walk without drawing, so their answers match what is drawn
 * with the same flags.
 */
#include "graphics/text_render.h"

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <limits>

#include "diag/log.h"
#include "graphics/font.h"
#include "graphics/primitive_batcher.h"
#include "graphics/quad_vertices.h"
#include "graphics/render_state.h"
#include "graphics/renderer.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "misc/poly.h"

namespace qz::graphics {

namespace {

constexpr unsigned kHorizontalBits = TextLeft | TextCenter | TextRight | TextJustify; // 0x8E0
constexpr unsigned kVerticalBits = TextTop | TextMiddle | TextBottom;                 // 0x700

// Metrics come from font images that may be foreign: sums are kept wide and narrowed here.
int Narrow(int64_t v)
{
    return int(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// What counts as white space follows the C library's wide-character test and the current locale;
// this decides both wrap points and justification gaps.
bool IsSpace(char16_t c) { return std::iswspace(wint_t(c)) != 0; }

int BitCount(unsigned v) { return __builtin_popcount(v); }

// Both ends are inclusive. With the default -1/-1 of a fresh context, no character is selected,
// because indices start at 0.
bool InSelection(const CTextRender::Context& c, int index)
{
    return c.SelectionStart <= index && index <= c.SelectionEnd;
}

} // namespace

// ----- modules -----------------------------------------------------------------------------------

class CTextRender::WalkModuleNormalRender : public WalkModule {
public:
    void Setup(const CRenderer* renderer, CRenderState* state)
    {
        m_Renderer = renderer;
        m_Batcher = renderer->GetBatcher();
        m_State = state;
    }

    bool Begin(Context& c) override
    {
        // Vertices from the previous render are dropped, so each walk submits only its own glyphs.
        m_Vertices.clear();
        // Channels are truncated at each product: keep the order text x current x font.
        m_Normal = (c.TextColor * m_State->GetColor() * c.Font->Colour).ToARGB();
        m_Selected = (c.SelectedText * m_State->GetColor() * c.Font->Colour).ToARGB();
        // Without a texture every glyph is skipped, but line backgrounds are still drawn.
        m_Texture = nullptr;
        // The glyph surface belongs to the texture manager, which loads it on first use.
        if (c.Font->Texture && c.Font->Texture->GetSurface())
            m_Texture = const_cast<CSurface*>(c.Font->Texture->GetSurface())->GetTexture();
        return true;
    }

    bool LineStart(Context& c, int, int y, int x, int width) override
    {
        // Only a non-zero ARGB colour paints the strip. The strip is as wide as the unjustified
        // line rather than the rectangle, one padded cell tall, and starts at the line's alignment
        // offset.
        if (c.LineBackground.ToARGB() != 0) {
            const misc::Rect<float> r(float(c.Rect.x) + float(x), float(c.Rect.y) + float(y), float(width),
                                      c.CellHeight);
            m_Renderer->RenderFilledPoly4(misc::Poly4FromRect(r), c.LineBackground);
        }
        return true;
    }

    bool Character(Context& c, const CharRecord& r) override
    {
        if (!m_Texture) return true;
        const uint32_t color = InSelection(c, r.Index) ? m_Selected : m_Normal;
        const FontChar& g = *r.Glyph;
        // The quad starts PaddingLeft to the left of the pen and spans the glyph image width W,
        // which may differ from the advance Width used by layout. Its height is the padded cell,
        // not PixHeight.
        const float left = float(c.Rect.x) + float(r.X) - float(c.Font->PaddingLeft);
        const float top = float(c.Rect.y) + float(r.Y);
        const float right = left + float(g.W);
        const float bottom = top + c.CellHeight;
        // Each glyph adds six vertices (two triangles) that are kept untransformed until End. This
        // lets the whole text go out in one pass, after the draw states for the glyph texture are
        // applied once.
        const size_t at = m_Vertices.size();
        m_Vertices.resize(at + 6);
        MakeQuad(&m_Vertices[at], left, top, right, bottom, UVRect(g.U1, g.V1, g.U2, g.V2), color);
        return true;
    }

    bool End(Context&) override
    {
        if (m_Vertices.empty()) return true;
        m_Renderer->ApplyDrawStates(m_Texture);
        const bool noClip = m_Renderer->IsClippingOff(), noCull = !m_Renderer->IsCullingOn();
        // Clipping can turn a glyph's two triangles into more vertices than the work array holds:
        // whole triangles beyond it are queued as they come.
        const CRenderState::ClipFlush flush = [this](const Vertex* v, uint32_t count) {
            m_Batcher->DrawPrimitives(device::PtTriangleList, v, count);
        };
        Vertex work[CRenderState::ClipOutputVertices];
        // Each glyph's six vertices are copied to the work array because TransformAndClip works on
        // the array it is given and updates count. A glyph clipped away entirely leaves fewer than
        // three vertices and is not drawn.
        for (size_t i = 0; i + 6 <= m_Vertices.size(); i += 6) {
            std::copy_n(&m_Vertices[i], 6, work);
            uint32_t count = 6;
            m_State->TransformAndClip(work, count, noClip, noCull, CRenderState::ClipOutputVertices, flush);
            if (count >= 3) m_Batcher->DrawPrimitives(device::PtTriangleList, work, count);
        }
        return true;
    }

    size_t VertexCount() const { return m_Vertices.size(); }

private:
    const CRenderer* m_Renderer = nullptr;
    CPrimitiveBatcher* m_Batcher = nullptr;
    CRenderState* m_State = nullptr;
    device::ITexture* m_Texture = nullptr;
    uint32_t m_Normal = 0, m_Selected = 0;
    std::vector<Vertex> m_Vertices;
};

class CTextRender::WalkModuleSelectionRender : public WalkModule {
public:
    void Setup(const CRenderer* renderer) { m_Renderer = renderer; }

    bool Begin(Context&) override
    {
        m_Active = false;
        return true;
    }
    bool LineStart(Context& c, int, int, int, int) override
    {
        Close(c);
        return true;
    }
    // Consecutive selected characters on one line merge into one rectangle: the first sets its
    // left and top, and later ones stretch the width to their right edge. An unselected character,
    // a new line or End draws the run. Example: selected glyphs at x 10 and 18 with Width 8 give a
    // rectangle starting at 10, 16 wide.
    bool Character(Context& c, const CharRecord& r) override
    {
        if (!InSelection(c, r.Index)) {
            Close(c);
            return true;
        }
        const float x = float(c.Rect.x) + float(r.X);
        if (!m_Active) {
            m_Rect = misc::Rect<float>(x, float(c.Rect.y) + float(r.Y), float(r.Glyph->Width), c.CellHeight);
            m_Active = true;
        } else {
            m_Rect.width = x + float(r.Glyph->Width) - m_Rect.x;
        }
        return true;
    }
    bool End(Context& c) override
    {
        Close(c);
        return true;
    }

private:
    void Close(const Context& c)
    {
        if (!m_Active) return;
        m_Renderer->RenderFilledPoly4(misc::Poly4FromRect(m_Rect), c.SelectionBackground);
        m_Active = false;
    }

    const CRenderer* m_Renderer = nullptr;
    bool m_Active = false;
    misc::Rect<float> m_Rect;
};

class CTextRender::WalkModuleCharPosCalculator : public WalkModule {
public:
    void Setup(int target, misc::Rect<int>* out)
    {
        m_Target = target;
        m_Out = out;
    }
    // Every visited character overwrites the output, and returning false at the target index ends
    // the walk. The output then holds the target's absolute position, its advance width and the
    // unpadded PixHeight.
    bool Character(Context& c, const CharRecord& r) override
    {
        *m_Out = misc::Rect<int>(Narrow(int64_t(c.Rect.x) + r.X), Narrow(int64_t(c.Rect.y) + r.Y),
                                 int(r.Glyph->Width), c.Font->PixHeight);
        return r.Index != m_Target;
    }

private:
    int m_Target = 0;
    misc::Rect<int>* m_Out = nullptr;
};

class CTextRender::WalkModuleHitTester : public WalkModule {
public:
    void Setup(const misc::Vector<int>* point, bool exact, int* index, bool* left, bool* upper)
    {
        // The nearest distance is reset on every call because the module object is reused.
        m_Best = 1000000;
        m_Exact = exact;
        m_Point = point;
        m_Index = index;
        m_Left = left;
        m_Upper = upper;
    }
    // A point inside a character's row band and advance span is an exact hit and stops the walk.
    // Otherwise, unless exactOnly is set, the character in the point's row whose centre is
    // horizontally closest wins, and a tie keeps the earlier one. Example: a glyph at x 20 with
    // Width 10 has its centre at 25, so a point at 23 hits it exactly with leftHalf true.
    bool Character(Context& c, const CharRecord& r) override
    {
        const float px = float(m_Point->x), py = float(m_Point->y);
        const float x = float(r.X), y = float(r.Y), advance = float(r.Glyph->Width);
        const bool inRow = y <= py && py <= y + c.CellHeight;
        // This is integer halving: a Width of 7 gives 3.
        const float half = float(r.Glyph->Width / 2);
        auto store = [&] {
            *m_Index = r.Index;
            *m_Left = px < x + half;
            *m_Upper = py < y + c.CellHeight * 0.5f;
        };
        if (inRow && x <= px && px <= x + advance) {
            store();
            return false;
        }
        // A point outside every row never stores anything, so index stays -1.
        if (m_Exact || !inRow) return true;
        const float distance = std::abs(px - (x + half));
        if (distance < m_Best) {
            m_Best = distance;
            store();
        }
        return true;
    }

private:
    float m_Best = 1000000;
    bool m_Exact = false;
    const misc::Vector<int>* m_Point = nullptr;
    int* m_Index = nullptr;
    bool* m_Left = nullptr;
    bool* m_Upper = nullptr;
};

class CTextRender::WalkModuleTextSizeCalculator : public WalkModule {
public:
    void Setup(misc::Vector<int>* out) { m_Out = out; }
    // Width becomes the widest line's measured width. Height becomes the deepest line's top plus
    // the padded cell height, and a bottom outside int's range counts as 0.
    bool LineStart(Context& c, int, int y, int, int width) override
    {
        m_Out->x = std::max(m_Out->x, width);
        const float bottom = float(y) + c.CellHeight;
        const int h = bottom < 2147483647.f && bottom > -2147483648.f ? int(bottom) : 0;
        m_Out->y = std::max(m_Out->y, h);
        return true;
    }

private:
    misc::Vector<int>* m_Out = nullptr;
};

class CTextRender::WalkModuleUnderlineRender : public WalkModule {
public:
    void Setup(const CRenderer* renderer) { m_Renderer = renderer; }
    bool LineStart(Context& c, int, int y, int x, int width) override
    {
        // The underline sits a fixed 8 pixels below the baseline and spans the line's measured
        // width.
        const float ly = float(c.Rect.y) + float(y) + float(c.Font->Baseline) + 8.f;
        const float lx = float(c.Rect.x) + float(x);
        m_Renderer->RenderLine({lx, ly}, {lx + float(width), ly}, c.TextColor);
        return true;
    }

private:
    const CRenderer* m_Renderer = nullptr;
};

class CTextRender::WalkModuleStrikethroughRender : public WalkModule {
public:
    void Setup(const CRenderer* renderer) { m_Renderer = renderer; }
    bool LineStart(Context& c, int, int y, int x, int width) override
    {
        // The line sits a third of the baseline (integer division) below the baseline. For
        // example, a baseline of 15 puts it 20 pixels below the line's top.
        const int d = c.Font->Baseline / 3;
        const float ly = float(c.Rect.y) + float(y) + float(c.Font->Baseline) + float(d);
        const float lx = float(c.Rect.x) + float(x);
        m_Renderer->RenderLine({lx, ly}, {lx + float(width) + 30.f, ly}, c.TextColor);
        return true;
    }

private:
    const CRenderer* m_Renderer = nullptr;
};

// ----- the text renderer -------------------------------------------------------------------------

CTextRender::CTextRender()
    : m_Normal(std::make_unique<WalkModuleNormalRender>()), m_Selection(std::make_unique<WalkModuleSelectionRender>()),
      m_CharPos(std::make_unique<WalkModuleCharPosCalculator>()), m_Hit(std::make_unique<WalkModuleHitTester>()),
      m_Size(std::make_unique<WalkModuleTextSizeCalculator>()),
      m_Underline(std::make_unique<WalkModuleUnderlineRender>()),
      m_Strikethrough(std::make_unique<WalkModuleStrikethroughRender>())
{
}

CTextRender::~CTextRender() = default;

bool CTextRender::Prepare(const CFont* font, const char16_t* text, const misc::Rect<int>& rect, unsigned flags,
                          unsigned length)
{
    // The context and active list are reset first, so a failed call leaves no module from an
    // earlier call active.
    m_Context = Context();
    m_ActiveCount = 0;
    if (!text) {
        diag::CLog::Instance().Write("graphics", diag::LogError, "CTextRender::RenderText - invalid string pointer");
        return false;
    }
    if (!font || !font->GetImage()) {
        diag::CLog::Instance().Write("graphics", diag::LogError, "CTextRender::RenderText - no font");
        return false;
    }
    // Plain text drops every alignment and justify bit (0xFE0 covers 0x20 through 0x800), so it
    // falls back to left and top below.
    if (flags & TextPlain) flags &= ~0xFE0u;
    // More than one horizontal or vertical alignment bit is refused rather than resolved by
    // priority; none at all defaults to left and top.
    if (BitCount(flags & kHorizontalBits) > 1) {
        diag::CLog::Instance().Write("graphics", diag::LogWarning, "Invalid horizontal text alignment");
        return false;
    }
    if (!(flags & kHorizontalBits)) flags |= TextLeft;
    if (BitCount(flags & kVerticalBits) > 1) {
        diag::CLog::Instance().Write("graphics", diag::LogWarning, "Invalid vertical text alignment");
        return false;
    }
    if (!(flags & kVerticalBits)) flags |= TextTop;
    // This check runs before plain text forces TextNoWrap, so only the caller's own flags can
    // conflict here.
    if ((flags & TextWordWrap) && (flags & (TextNoWrap | TextNoWrap2))) {
        diag::CLog::Instance().Write("graphics", diag::LogWarning, "Invalid text wrapping flags");
        return false;
    }
    if (flags & TextPlain) flags = (flags | TextNoWrap) & ~unsigned(TextWordWrap);
    // A length of 0 means the text runs to its terminating zero.
    if (length == 0) length = unsigned(std::char_traits<char16_t>::length(text));

    m_Context.Font = font;
    m_Context.Text = text;
    m_Context.Length = length;
    m_Context.Rect = rect;
    m_Context.Flags = flags;
    // CellHeight is the padded cell used for drawing and hit rows, whereas lines advance by
    // PixHeight plus LineSpacing.
    m_Context.CellHeight = float(font->PixHeight) + float(font->PaddingTop) + float(font->PaddingBottom);
    return true;
}

void CTextRender::Activate(WalkModule* module)
{
    // Modules beyond kMaxActive are silently ignored. RenderText activates at most four, and each
    // query activates one.
    if (m_ActiveCount < kMaxActive) m_Active[m_ActiveCount++] = module;
}

// Sums kerning, advance and SymbolGap over [from, to), skipping newlines and characters the font
// lacks. Kerning restarts from code 0 at from, just as BreakLine does at a line's start.
int CTextRender::Measure(const Context& c, unsigned from, unsigned to) const
{
    const CFont& font = *c.Font;
    int64_t width = 0;
    uint16_t previous = 0;
    for (unsigned i = from; i < to; ++i) {
        const uint16_t code = c.Text[i];
        if (code != 10)
            if (const FontChar* g = font.FindGlyph(code))
                width += int64_t(font.GetKerning(g, previous)) + g->Width + font.SymbolGap;
        previous = code;
    }
    return Narrow(width);
}

// Count includes a terminating newline or the white space a wrap broke at, so start plus Count is
// the next line's start. Count is at least 1 whenever start < Length. Width leaves out that
// trailing newline or wrap space. Blanks counts white-space glyphs, plus one when the line ends at
// a newline or at the text's end.
CTextRender::Line CTextRender::BreakLine(const Context& c, unsigned start) const
{
    Line line;
    const CFont& font = *c.Font;
    int64_t width = 0;
    uint16_t previous = 0;
    for (unsigned i = start; i < c.Length; ++i) {
        const uint16_t code = c.Text[i];
        if (code == 10) {
            line.Count = i - start + 1;
            line.Blanks++;
            line.Width = Narrow(width);
            line.EndedEarly = true;
            return line;
        }
        if (const FontChar* g = font.FindGlyph(code)) {
            width += int64_t(font.GetKerning(g, previous)) + g->Width + font.SymbolGap;
            if (IsSpace(code)) line.Blanks++;
            // Example: with word wrap, a 50-pixel rectangle and 10-pixel glyphs without gap or
            // kerning, "ab cdef" reaches 50 at 'd' (i 4). The scan back finds the space at 2, so
            // the line is "ab " with Width 20 and Count 3, and the next line starts at 'c'.
            if ((c.Flags & TextWordWrap) && width >= c.Rect.width) {
                unsigned j = i;
                while (j > start && !IsSpace(c.Text[j])) --j;
                if (j > start) {
                    // The white space ends the broken line and is not carried to the next one.
                    line.Width = Measure(c, start, j);
                    line.Count = j - start + 1;
                } else {
                    // A word wider than the rectangle breaks after the character that overflowed.
                    line.Width = Measure(c, start, i + 1);
                    line.Count = i - start + 1;
                }
                line.EndedEarly = true;
                return line;
            }
        }
        previous = code;
    }
    line.Count = c.Length - start;
    line.Blanks++;
    line.Width = Narrow(width);
    return line;
}

// Calls Begin on every module, then LineBegin, LineStart and Character for each line in text
// order, and finally End. A false from any callback ends the walk, but End still runs on every
// active module, including after a Begin fails.
void CTextRender::Walk()
{
    Context& c = m_Context;
    const CFont& font = *c.Font;
    auto endPhase = [&] {
        for (int m = 0; m < m_ActiveCount; ++m) m_Active[m]->End(c);
    };
    for (int m = 0; m < m_ActiveCount; ++m)
        if (!m_Active[m]->Begin(c)) return endPhase();

    const int64_t lineStep = int64_t(font.PixHeight) + font.LineSpacing;
    int64_t y = 0;
    // Vertical alignment needs the line count first, so the breaker runs over the whole text once,
    // and a trailing newline counts as an empty last line. An offset below 1, from text taller
    // than the rectangle, keeps the text top-aligned. Example: height 100, step 20 and 3 lines
    // give y 20 for middle and 40 for bottom.
    if (c.Flags & (TextMiddle | TextBottom)) {
        int64_t lines = 0;
        for (unsigned pos = 0; pos < c.Length; ++lines) pos += BreakLine(c, pos).Count;
        if (c.Length > 0 && c.Text[c.Length - 1] == 10) ++lines;
        const int64_t textHeight = lineStep * lines;
        const int64_t offset = (c.Flags & TextMiddle) ? (c.Rect.height - textHeight) / 2 : c.Rect.height - textHeight;
        if (offset >= 1) y = offset;
    }

    // Newlines are reported with the font's glyph for code 10 or, if it has none, a zeroed glyph,
    // so modules can read Glyph->Width either way.
    FontChar zero{};
    const FontChar* lineBreakGlyph = font.FindGlyph(10);
    if (!lineBreakGlyph) lineBreakGlyph = &zero;

    unsigned pos = 0;
    for (int index = 0; pos < c.Length; ++index) {
        const int lineY = Narrow(y);
        for (int m = 0; m < m_ActiveCount; ++m)
            if (!m_Active[m]->LineBegin(c, index, lineY)) return endPhase();
        const Line line = BreakLine(c, pos);
        int64_t extra = 0;
        if ((c.Flags & TextJustify) && line.Blanks > 2) {
            extra = (int64_t(c.Rect.width) - line.Width) / (line.Blanks - 1);
            if (extra < 0) extra = 0;
        }
        int64_t x = 0;
        // Centre and right offsets use the unjustified width; an offset below 1 keeps the line at
        // the left edge.
        if (c.Flags & (TextCenter | TextRight)) {
            const int64_t offset = (c.Flags & TextCenter) ? (int64_t(c.Rect.width) - line.Width) / 2
                                                          : int64_t(c.Rect.width) - line.Width;
            if (offset >= 1) x = offset;
        }
        // LineStart receives the unjustified width, so backgrounds and decorations follow the
        // measured line rather than the justified one.
        for (int m = 0; m < m_ActiveCount; ++m)
            if (!m_Active[m]->LineStart(c, index, lineY, Narrow(x), line.Width)) return endPhase();

        uint16_t previous = 0;
        for (unsigned i = pos; i < pos + line.Count; ++i) {
            const uint16_t code = c.Text[i];
            CharRecord record;
            record.Code = code;
            record.Index = int(i);
            record.Y = lineY;
            // A newline is reported at the pen without moving it. Characters the font lacks are
            // not reported at all, though they still become the previous code for kerning.
            if (code == 10) {
                record.X = Narrow(x);
                record.Glyph = lineBreakGlyph;
                for (int m = 0; m < m_ActiveCount; ++m)
                    if (!m_Active[m]->Character(c, record)) return endPhase();
            } else if (const FontChar* g = font.FindGlyph(code)) {
                x += font.GetKerning(g, previous);
                record.X = Narrow(x);
                record.Glyph = g;
                for (int m = 0; m < m_ActiveCount; ++m)
                    if (!m_Active[m]->Character(c, record)) return endPhase();
                x += int64_t(g->Width) + font.SymbolGap;
                if ((c.Flags & TextJustify) && IsSpace(code)) x += extra;
            }
            previous = code;
        }
        // The empty line after a trailing newline is never walked here, because pos has already
        // reached Length.
        y += lineStep;
        pos += line.Count;
    }
    endPhase();
}

bool CTextRender::RenderText(const CRenderer& renderer, CRenderState& state, const CFont* font, const char16_t* text,
                             const misc::Rect<int>& rect, unsigned flags, unsigned length, const Color& textColor,
                             const Color& lineBackground, const Color& selectedText, const Color& selectionBackground,
                             int selectionStart, int selectionEnd)
{
    if (!Prepare(font, text, rect, flags, length)) return false;
    m_Context.TextColor = textColor;
    m_Context.LineBackground = lineBackground;
    m_Context.SelectedText = selectedText;
    m_Context.SelectionBackground = selectionBackground;
    m_Context.SelectionStart = selectionStart;
    m_Context.SelectionEnd = selectionEnd;

    m_Normal->Setup(&renderer, &state);
    // The selection module is activated only for a non-zero colour, and always before the normal
    // module. As a result, at each callback, End included, selection fills are issued before glyph
    // quads are submitted; decorations come after both.
    if (selectionBackground.ToARGB() != 0) {
        m_Selection->Setup(&renderer);
        Activate(m_Selection.get());
    }
    Activate(m_Normal.get());
    if (m_Context.Flags & TextUnderline) {
        m_Underline->Setup(&renderer);
        Activate(m_Underline.get());
    }
    if (m_Context.Flags & TextStrikethrough) {
        m_Strikethrough->Setup(&renderer);
        Activate(m_Strikethrough.get());
    }
    Walk();
    return true;
}

bool CTextRender::GetCharPos(const CFont* font, const char16_t* text, const misc::Rect<int>& rect, unsigned flags,
                             unsigned length, int index, misc::Rect<int>& out)
{
    if (!Prepare(font, text, rect, flags, length)) return false;
    // Empty text yields a zero-size rectangle at the origin and true; otherwise the index must
    // address a character of the text.
    if (m_Context.Length == 0) {
        out = misc::Rect<int>(rect.x, rect.y, 0, 0);
        return true;
    }
    if (index < 0 || unsigned(index) >= m_Context.Length) return false;
    out = misc::Rect<int>();
    m_CharPos->Setup(index, &out);
    Activate(m_CharPos.get());
    Walk();
    // An output still equal to the default rectangle means no character was reported, and the call
    // fails.
    return !(out == misc::Rect<int>());
}

bool CTextRender::HitTest(const CFont* font, const char16_t* text, const misc::Rect<int>& rect, unsigned flags,
                          unsigned length, const misc::Vector<int>& point, bool exactOnly, int& index, bool& leftHalf,
                          bool& upperHalf)
{
    // index is set before validation, so a failed call or a point near no character leaves -1. The
    // half flags change only when a character is stored.
    index = -1;
    if (!Prepare(font, text, rect, flags, length)) return false;
    m_Hit->Setup(&point, exactOnly, &index, &leftHalf, &upperHalf);
    Activate(m_Hit.get());
    Walk();
    return true;
}

bool CTextRender::GetTextSize(const CFont* font, const char16_t* text, const misc::Rect<int>& rect, unsigned flags,
                              unsigned length, misc::Vector<int>& size)
{
    // TextPlain is forced, so the size is measured left- and top-aligned without wrapping,
    // whatever flags the caller passed.
    if (!Prepare(font, text, rect, flags | TextPlain, length)) return false;
    size = misc::Vector<int>(0, 0);
    m_Size->Setup(&size);
    Activate(m_Size.get());
    Walk();
    return true;
}

} // namespace qz::graphics
