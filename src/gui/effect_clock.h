#pragma once
#include "core/timer_wrapper.h"

namespace qz::core {
class CGroupTimer;
}

namespace qz::gui {

// The clock of a time-driven effect: a timer of its own attached to the given group (the root
// group of the process's time manager when null), starting at 0 and removed with its owner, so a
// paused or sped-up group pauses or speeds up the effect.
class CEffectClock {
public:
    explicit CEffectClock(core::CGroupTimer* group);
    // The timer's time in milliseconds; infinity once the timer is gone with its group.
    float Now() const;

private:
    core::CTimerWrapper m_Timer;
};

} // namespace qz::gui
