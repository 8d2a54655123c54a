#pragma once
#include "gui/effect.h"
#include "gui/effect_clock.h"
#include "misc/vector.h"

namespace qz::gui {

// Moves its widget linearly from where it was when added to `target`, after `delay` ms, over
// `duration` ms, and ends exactly on the target.
class CPositionChangeEffect : public CEffect {
public:
    CPositionChangeEffect(const misc::Vector<float>& target, float duration, float delay, core::CGroupTimer* group);

    void InitWidget(CBaseWidget& widget) override;
    void UpdateWidget(CBaseWidget& widget) override;
    virtual void OnFinish(CBaseWidget& widget) { m_Dead = true; }

protected:
    misc::Vector<float> m_Target;
    misc::Vector<float> m_Start;
    float m_StartTime;
    float m_Duration;
    CEffectClock m_Timer;
};

} // namespace qz::gui
