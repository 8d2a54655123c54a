/*
 * Draws a full-screen shadow behind windows. FillDesignArea undoes the renderer's current matrix
 * and fills the source-resolution rectangle. CWindowShadowEffect does this every frame in a fixed
 * colour. CWindowChangeShadowEffect blends between two colours over time and can hand over to a
 * lasting CWindowShadowEffect when it ends.
 */
#include "game/window_shadow_effect.h"

#include <algorithm>

#include <boost/intrusive_ptr.hpp>

#include "core/settings_group.h"
#include "game/effect_settings.h"
#include "graphics/renderer.h"
#include "gui/base_widget.h"
#include "misc/float_matrix.h"
#include "misc/poly.h"
#include "misc/rect.h"

namespace game {

void FillDesignArea(qz::graphics::CRenderer& renderer, const qz::graphics::Color& color)
{
    qz::misc::FloatMatrix inverse;
    // Applying the inverse of the current matrix leaves the rectangle below in design coordinates,
    // covering the whole source resolution.
    if (!qz::misc::MatrixInvert(renderer.GetMatrix(), inverse))
        return;
    const qz::misc::Vector<int> source = renderer.GetSourceResolution();
    renderer.ApplyMatrix(inverse);
    renderer.RenderFilledPoly4(
        qz::misc::Poly4FromRect(qz::misc::Rect<float>(0.f, 0.f, float(source.x), float(source.y))), color);
}

CWindowShadowEffect::CWindowShadowEffect() : m_Color(0u)
{
    // Without the gui effect group the colour stays 0.
    if (const qz::core::CSettingsGroup* shadow = FindGuiEffect("shadow_window_effect"))
        m_Color = ReadEffectColor(*shadow, "shadow_color");
}

bool CWindowShadowEffect::Draw(qz::gui::CBaseWidget& widget, qz::graphics::CRenderer* renderer)
{
    if (IsDead() || !renderer)
        return IsDead();
    // The matrix is saved and restored around the fill because FillDesignArea changes it.
    renderer->PushMatrix();
    FillDesignArea(*renderer, m_Color);
    renderer->PopMatrix();
    return false;
}

CWindowChangeShadowEffect::CWindowChangeShadowEffect(const qz::graphics::Color& from, const qz::graphics::Color& to,
                                                     float duration, float delay, bool addShadowAtEnd)
    : m_From(from), m_To(to), m_StartTime(delay), m_Duration(duration), m_AddShadowAtEnd(addShadowAtEnd ? 1 : 0)
{
}

void CWindowChangeShadowEffect::InitWidget(qz::gui::CBaseWidget& widget)
{
    m_StartTime += EffectNow();
}

void CWindowChangeShadowEffect::UpdateWidget(qz::gui::CBaseWidget& widget)
{
    // The effect ends when the fade is over; with addShadowAtEnd, a lasting shadow then takes its
    // place on the same widget.
    if (EffectNow() < m_StartTime + m_Duration)
        return;
    SetDead(true);
    if (m_AddShadowAtEnd)
        widget.AddEffect(boost::intrusive_ptr<qz::gui::CEffect>(new CWindowShadowEffect));
}

bool CWindowChangeShadowEffect::Draw(qz::gui::CBaseWidget& widget, qz::graphics::CRenderer* renderer)
{
    const float now = EffectNow();
    // A zero duration draws nothing, which keeps the division below from dividing by zero.
    if (IsDead() || !renderer || m_Duration == 0.f || now < m_StartTime)
        return IsDead();
    // Clamping to the end keeps the blend factor within 0..1. With delay 100 and duration 400, 300
    // ms after InitWidget the factor is (300 - 100) / 400 = 0.5.
    const float t = std::min(now, m_StartTime + m_Duration);
    const qz::graphics::Color color = BlendEffectColor(m_From, m_To, (t - m_StartTime) / m_Duration);
    renderer->PushState();
    FillDesignArea(*renderer, color);
    renderer->PopState();
    return false;
}

} // namespace game
