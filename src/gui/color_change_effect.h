#pragma once
#include "gui/effect.h"
#include "gui/effect_clock.h"
#include "misc/color.h"

namespace qz::gui {

// Fades its widget's colour from what it was when added to `target`, after `delay` ms, over
// `duration` ms.
class CColorChangeEffect : public CEffect {
public:
    CColorChangeEffect(const graphics::Color& target, float duration, float delay, core::CGroupTimer* group);

    void InitWidget(CBaseWidget& widget) override;
    void UpdateWidget(CBaseWidget& widget) override;

protected:
    graphics::Color m_Target;
    graphics::Color m_Start;
    float m_StartTime;
    float m_Duration;
    CEffectClock m_Timer;
};

} // namespace qz::gui
