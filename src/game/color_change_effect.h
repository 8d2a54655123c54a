#pragma once
#include "gui/effect.h"
#include "misc/color.h"

namespace game {

// Fades its widget's colour, from what it is when the effect is added, to `target` over
// `duration` ms once `delay` ms have passed (application clock).
class CColorChangeEffect : public qz::gui::CEffect {
public:
    CColorChangeEffect(const qz::graphics::Color& target, float duration, float delay);

    void InitWidget(qz::gui::CBaseWidget& widget) override;
    void UpdateWidget(qz::gui::CBaseWidget& widget) override;

private:
    qz::graphics::Color m_Target;
    qz::graphics::Color m_Start = qz::graphics::Color(0u);
    float m_StartTime;
    float m_Duration;
};

// Marks its widget dead (its parent then drops it) `delay` ms after being added.
class CRemoveWidgetEffect : public qz::gui::CEffect {
public:
    explicit CRemoveWidgetEffect(float delay) : m_Delay(delay) {}

    void InitWidget(qz::gui::CBaseWidget& widget) override;
    void UpdateWidget(qz::gui::CBaseWidget& widget) override;

private:
    float m_StartTime = 0.f;
    float m_Delay;
};

} // namespace game
