#pragma once
#include "gui/effect.h"
#include "misc/color.h"

namespace game {

// A lasting shadow under a window: before the window's content, the whole design area is filled
// with "shadow_color" of the `gui_effect` "shadow_window_effect".
class CWindowShadowEffect : public qz::gui::CEffect {
public:
    CWindowShadowEffect();
    bool Draw(qz::gui::CBaseWidget& widget, qz::graphics::CRenderer* renderer) override;

    const qz::graphics::Color& GetShadowColor() const { return m_Color; }

private:
    qz::graphics::Color m_Color;
};

// The shadow fading from one colour to another over `duration` ms after `delay` ms; with
// `addShadowAtEnd` it leaves a lasting CWindowShadowEffect on the widget when it ends.
class CWindowChangeShadowEffect : public qz::gui::CEffect {
public:
    CWindowChangeShadowEffect(const qz::graphics::Color& from, const qz::graphics::Color& to, float duration,
                              float delay, bool addShadowAtEnd);

    void InitWidget(qz::gui::CBaseWidget& widget) override;
    void UpdateWidget(qz::gui::CBaseWidget& widget) override;
    bool Draw(qz::gui::CBaseWidget& widget, qz::graphics::CRenderer* renderer) override;

private:
    qz::graphics::Color m_From;
    qz::graphics::Color m_To;
    float m_StartTime;
    float m_Duration;
    int m_AddShadowAtEnd;
};

// Fills the renderer's design area with the colour in design coordinates, whatever the current
// matrix is; nothing when that matrix cannot be inverted (a window scaled to nothing).
void FillDesignArea(qz::graphics::CRenderer& renderer, const qz::graphics::Color& color);

} // namespace game
