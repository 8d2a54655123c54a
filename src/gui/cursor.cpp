/*
 * Keeps one process-wide cursor state. Widgets set a kind. Update either passes that kind to the
 * shell's system cursor or, in custom mode and while the application is active, hides the system
 * cursor and picks the kind's sprite. Draw then places that sprite at the mouse in design
 * coordinates. Sprites exist only after LoadCursors has run, which EnableCustomCursors(true) does.
 */
#include "gui/cursor.h"

#include <algorithm>

#include "graphics/renderer.h"
#include "graphics/texture_manager.h"
#include "misc/float_matrix.h"
#include "platforms/sdl/system_integration.h"

namespace qz::gui {

namespace {

// The names are indexed by cursor kind; LoadCursors does not read the entry for CursorCustom.
const char* const kSpriteNames[] = {"gui_cursors_pointer", "gui_cursors_hand", "gui_cursors_text",
                                    "gui_cursors_hourglass", ""};

// The sprite's hot spot is its centre.
void CentreOnHotSpot(graphics::CImage& image)
{
    const misc::Rect<float>& r = image.GetRect();
    // Example: a 32 by 32 sprite is shifted by (-16, -16), so drawing it at the mouse point
    // centres it there.
    image.SetTransformationMatrix(misc::MatrixTranslation(-r.width / 2.f, -r.height / 2.f));
}

} // namespace

CCursor& CCursor::Instance()
{
    static CCursor cursor;
    return cursor;
}

void CCursor::Reset()
{
    m_Type = CursorPointer;
    // The pointer into m_Images is cleared along with the map, so it cannot outlive the sprite it
    // points to.
    m_CurrentImage = nullptr;
    m_Hidden = false;
    m_CustomCursors = false;
    m_Images.clear();
    m_CustomTexture = nullptr;
    m_Position = {0, 0};
}

void CCursor::SetCustomCursor(const graphics::CTexture* texture)
{
    m_CustomTexture = texture;
    m_Type = CursorCustom;
}

void CCursor::EnableCustomCursors(bool enable)
{
    m_CustomCursors = enable;
    if (enable)
        LoadCursors();
}

void CCursor::SetPosition(const misc::Vector<int>& pos)
{
    // A hidden cursor keeps the kind it was given.
    if (!m_Hidden)
        m_Type = CursorPointer;
    m_Position = pos;
}

void CCursor::LoadCursors()
{
    // The loop covers CursorCustom but not CursorNone. A kind whose texture is missing gets no
    // entry, so Update finds no image for it and nothing is drawn. The custom kind gets an empty
    // image that Update later gives the custom texture.
    for (int kind = CursorPointer; kind <= CursorCustom; ++kind) {
        if (m_Images.count(kind))
            continue;
        graphics::CTexture* texture =
            kind == CursorCustom ? nullptr : core::CTextureManager::Instance().GetItem(kSpriteNames[kind]);
        if (texture) {
            graphics::CImage& image = m_Images[kind];
            image.SetTexture(texture, true);
            CentreOnHotSpot(image);
        } else if (kind == CursorCustom) {
            m_Images[kind] = graphics::CImage();
        }
    }
}

void CCursor::Update()
{
    core::CSystemIntegration* shell = m_Shell;
    if (!m_CustomCursors) {
        // The shell knows the four system kinds; the others show the arrow.
        const int kind = (m_Type >= CursorPointer && m_Type <= CursorHourglass) ? m_Type : CursorPointer;
        if (shell)
            shell->SetCursorKind(kind, true);
        return;
    }
    if (!IsActive())
        return;
    if (shell)
        shell->ShowSystemCursor(false);
    const auto it = m_Images.find(m_Type);
    // A pointer into a std::map stays valid when other kinds are inserted; only Reset clears the
    // map.
    m_CurrentImage = it != m_Images.end() ? &it->second : nullptr;
    // The custom texture is applied only when it has changed, and the image is centred again for
    // the new size.
    if (m_Type == CursorCustom && m_CurrentImage && m_CurrentImage->GetTexture() != m_CustomTexture) {
        m_CurrentImage->SetTexture(const_cast<graphics::CTexture*>(m_CustomTexture), true);
        CentreOnHotSpot(*m_CurrentImage);
    }
}

void CCursor::Draw(graphics::CRenderer* renderer)
{
    if (!m_CustomCursors || !m_CurrentImage || m_Hidden || !renderer || !m_Shell)
        return;
    // The mouse's screen position becomes a client position, is clamped into the renderer's active
    // rect, then is moved to the rect's origin and divided by the scale. Example: rect x = 100,
    // scale 2, mouse x = 300 gives design x = 100.
    platform::POINT p{0, 0};
    m_Shell->GetCursorPos(p);
    m_Shell->ScreenToClient(p);
    const misc::Rect<float> r = renderer->GetActiveRect();
    const misc::Vector<float>& scale = renderer->GetScale();
    // A minimised window has no design area to draw in.
    if (scale.x == 0.f || scale.y == 0.f)
        return;
    const float x = float(p.x), y = float(p.y);
    const bool outside = x < r.x || x > r.x + r.width || y < r.y || y > r.y + r.height;
    // In a window, a mouse outside the active rect draws no sprite; in fullscreen the sprite is
    // pinned to the nearest edge instead.
    if (outside && !renderer->IsFullscreen())
        return;
    const int cx = int(std::clamp(x, r.x, r.x + r.width)), cy = int(std::clamp(y, r.y, r.y + r.height));
    const misc::Vector<int> d(int((float(cx) - r.x) / scale.x), int((float(cy) - r.y) / scale.y));
    const misc::Vector<int> size = m_CurrentImage->GetTextureSize();
    m_CurrentImage->Draw(renderer, misc::Rect<float>(float(d.x), float(d.y), float(size.x), float(size.y)));
}

} // namespace qz::gui
