#pragma once
#include "gui/effect.h"
#include "gui/effect_clock.h"

namespace qz::gui {

// Raises (or clears) widget flags once `delay` ms have passed since it was added, then ends.
class CFlagsChangeEffect : public CEffect {
public:
    CFlagsChangeEffect(int flags, bool raise, float delay, core::CGroupTimer* group);

    void InitWidget(CBaseWidget& widget) override;
    void UpdateWidget(CBaseWidget& widget) override;

protected:
    int m_Flags;
    bool m_Raise;
    float m_StartTime;
    CEffectClock m_Timer;
};

} // namespace qz::gui
