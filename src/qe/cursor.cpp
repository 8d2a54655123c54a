/*
 * The quest's cursor. It draws, at the mouse position in design units, a backing image, the held
 * object's chosen state scaled to a fixed width, and a hint line. The mouse is read from the
 * system in screen pixels, clamped into the renderer's active rectangle and divided by its scale.
 * The state to show is picked once, when the object is set. Clearing resets the hint only when
 * asked, or when hints follow the held object.
 */
#include "qe/cursor.h"

#include <algorithm>

#include "graphics/font.h"
#include "graphics/font_manager.h"
#include "graphics/renderer.h"
#include "gui/cursor.h"
#include "misc/float_matrix.h"
#include "misc/string_table.h"
#include "platforms/sdl/system_integration.h"
#include "qe/objects_box.h"

namespace qe {

using qz::misc::Vector;

// A function-local static, so the cursor is built on the first call and never destroyed.
CCursor& g_Cursor::Instance()
{
    static CCursor* cursor = [] {
        auto* made = new CCursor();
        made->AddRef(); // held to the end of the process
        return made;
    }();
    return *cursor;
}

CCursor::CCursor() = default;
CCursor::~CCursor() = default;

void CCursor::SetCursorObject(CBaseSceneObject* object)
{
    m_CursorObject = object;
    // The cursor prefers the state named "__cur", the inventory "__inv".
    m_ShownState = PickGroupState(object, "__cur", "__inv");
}

void CCursor::ClearCursor(bool clearHint)
{
    m_CursorObject.reset();
    m_ShownState.reset();
    if (clearHint || m_ShowCursorObjectHint) {
        m_DisableHints = false;
        m_ShowHints = true;
        m_HintText.clear();
    }
}

void CCursor::SetHintText(const std::u16string& text, bool)
{
    // While an object is held and m_ShowCursorObjectHint is set, new hint text is ignored;
    // otherwise the text goes through the string table's formatting.
    if (m_CursorObject && m_ShowCursorObjectHint)
        return;
    m_HintText = qz::misc::CStringTable::Instance().FormatByStringsID(text);
}

void CCursor::SetHintFont(const qz::StringA88& fontId)
{
    m_HintFont = qz::core::CFontManager::Instance().GetItem(fontId.c_str());
}

void CCursor::SetPreObject(const qz::StringA88& imageId)
{
    m_PreObject.SetTexture(imageId.c_str(), true);
}

Vector<int> CCursor::GetDesignMousePos(const qz::graphics::CRenderer& renderer)
{
    qz::core::CSystemIntegration* shell = qz::gui::CCursor::Instance().GetSystemIntegration();
    // Without a system integration, the mouse reads as (0, 0).
    if (!shell)
        return {};
    qz::platform::POINT p{0, 0};
    shell->GetCursorPos(p);
    shell->ScreenToClient(p);
    const qz::misc::Rect<float> active = renderer.GetActiveRect();
    const Vector<float>& scale = renderer.GetScale();
    // Example: active x 80, width 1280 and scale 2. Screen x 50 clamps to 80 and gives 0; screen x
    // 400 gives (400 - 80) / 2 = 160.
    const float x = std::clamp(float(p.x), active.x, active.x + active.width);
    const float y = std::clamp(float(p.y), active.y, active.y + active.height);
    Vector<int> m(int(x) - int(active.x), int(y) - int(active.y));
    // A zero scale leaves the offset in screen pixels.
    if (scale.x != 0.f)
        m.x = int(float(m.x) / scale.x);
    if (scale.y != 0.f)
        m.y = int(float(m.y) / scale.y);
    return m;
}

void CCursor::Draw(qz::graphics::CRenderer* renderer) const
{
    if (!renderer)
        return;
    const Vector<int> m = GetDesignMousePos(*renderer);
    if (const CBaseSceneObject* state = m_ShownState.get()) {
        renderer->PushState();
        // The backing image is drawn first, so the object state appears over it.
        renderer->ApplyMatrix(
            qz::misc::MatrixTranslation(float(m.x) + m_PreObjectOffset.x, float(m.y) + m_PreObjectOffset.y));
        m_PreObject.Draw(renderer);
        renderer->PopState();

        // A state without size cannot be fitted: it is not drawn.
        const Vector<float> size = state->GetSize();
        if (size.x != 0.f && size.y != 0.f) {
            renderer->PushState();
            // The smaller ratio fits the longer side to m_ObjectWidth: a 200 by 100 state with
            // width 50 gets min(0.25, 0.5) = 0.25.
            const float s = std::min(m_ObjectWidth / size.x, m_ObjectWidth / size.y);
            // The offset position is truncated to whole units before the rotation is centred on
            // it.
            const Vector<float> c(float(int(float(m.x) + m_ObjectOffset.x)), float(int(float(m.y) + m_ObjectOffset.y)));
            renderer->ApplyMatrix(qz::misc::MatrixRotation(state->GetAngle(), c.x, c.y));
            renderer->ApplyMatrix(qz::misc::MatrixTranslation(c.x, c.y));
            renderer->ApplyMatrix(qz::misc::MatrixScale(s, s));
            state->Draw(renderer);
            renderer->PopState();
        }
    }
    if (m_ShowHints && m_HintFont && !m_DisableHints) {
        const float w = float(m_HintFont->GetStringWidth(m_HintText));
        float x = float(m.x) + m_HintOffset.x;
        const float right = m_WorkAreaOffset.x + m_WorkAreaSize.x;
        // A hint that would run past the work area's right edge is pulled left to end at that
        // edge; the left edge is not checked.
        if (x + w > right)
            x = right - w;
        const float y = float(m.y) + m_HintOffset.y;
        renderer->RenderString(m_HintFont, m_HintText, x, y, -1, -1, 1.f, qz::graphics::Color(255, 255, 255, 255),
                               qz::graphics::Color(0, 0, 0, 0));
    }
}

} // namespace qe
