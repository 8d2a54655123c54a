/*
 * An image widget that takes mouse input only on opaque pixels of its texture. IsOpaque rejects
 * points outside the texture, then asks TextureAlphaHit about the frame shown at the image's time.
 * The mouse handlers take an event only when it is not being passed on and the point is opaque.
 * Load can read the frame's pixels back ahead of time.
 */
#include "qe/alpha_image_widget.h"

#include "graphics/texture.h"
#include "graphics/textures_alpha.h"

namespace qe {

using qz::misc::Vector;

qz::gui::CWidget* CreateAlphaImageWidget()
{
    return new CAlphaImageWidget();
}

CAlphaImageWidget::CAlphaImageWidget(const qz::gui::WidgetId& imageName, const qz::gui::WidgetId& id, int layer,
                                     uint32_t broadcastMask)
    : CImageWidget(imageName, id, layer, broadcastMask)
{
    RemFlags(FlagDisabled);
}

CAlphaImageWidget::CAlphaImageWidget(const qz::graphics::CImage& image, const qz::gui::WidgetId& id, int layer,
                                     uint32_t broadcastMask)
    : CImageWidget(image, id, layer, broadcastMask)
{
    RemFlags(FlagDisabled);
}

CAlphaImageWidget::~CAlphaImageWidget() = default;

bool CAlphaImageWidget::IsOpaque(const Vector<int>& pos) const
{
    qz::graphics::CTexture* texture = m_Image.GetTexture();
    if (!texture)
        return false;
    // Checked here so that a point outside the frame never reads the texture back again.
    if (pos.x < 0 || pos.y < 0 || pos.x >= texture->GetWidth() || pos.y >= texture->GetHeight())
        return false;
    return qz::core::TextureAlphaHit(texture, float(pos.x), float(pos.y), m_Image.GetTime());
}

bool CAlphaImageWidget::OnMouseMove(const Vector<int>& pos, int modifiers, bool pass)
{
    // The base handler goes first. Only when it declines the move is the pixel tested, and a hit
    // is reported to the parent as "mouse_move".
    if (CBaseWidget::OnMouseMove(pos, modifiers, pass))
        return true;
    if (pass || !IsOpaque(pos))
        return false;
    if (m_Parent)
        m_Parent->OnChildAction("mouse_move", this);
    return true;
}

bool CAlphaImageWidget::OnMouseDown(const Vector<int>& pos, int, int, bool pass)
{
    // A press on a transparent pixel, or one being passed on, returns false, so the widget does
    // not take it.
    return !pass && IsOpaque(pos);
}

bool CAlphaImageWidget::OnMouseUp(const Vector<int>& pos, int, int, bool pass)
{
    return !pass && IsOpaque(pos);
}

void CAlphaImageWidget::Load(const qz::core::CSettingsGroup& node, const qz::core::CSettingsGroup& templates)
{
    CImageWidget::Load(node, templates);
    // The pixels come back from the device once, here rather than at the first press.
    qz::graphics::CTexture* texture = m_Image.GetTexture();
    // The read-back is skipped when there is no texture or when CTexturesAlpha already reports
    // itself loaded.
    if (!texture || qz::core::CTexturesAlpha::Instance().IsLoaded())
        return;
    const int frame = texture->GetFrameByTime(m_Image.GetTime());
    // A buffer is created and filled only for a frame that has no pixel pointer yet, so a repeated
    // Load does not read back again.
    if (!texture->GetPixelPtr(0, 0, frame)) {
        texture->CreateBuffer();
        texture->LoadBuffer();
    }
}

} // namespace qe
