#include "gui/effect_clock.h"

#include <limits>

#include "core/group_timer.h"
#include "core/time_manager.h"
#include "core/timer.h"

namespace qz::gui {

CEffectClock::CEffectClock(core::CGroupTimer* group)
    : m_Timer(group ? group->AttachTimer() : core::CTimeManager::Instance().AttachTimer())
{
}

float CEffectClock::Now() const
{
    // The group (and the timer with it) may be destroyed by a script: a lost clock reads as the
    // end of time, so the effect reaches its end state and finishes.
    const core::CTimer* timer = m_Timer.Get();
    return timer ? static_cast<float>(timer->GetTime()) : std::numeric_limits<float>::infinity();
}

} // namespace qz::gui
