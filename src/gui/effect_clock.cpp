#include "gui/effect_clock.h"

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
    const core::CTimer* timer = m_Timer.Get();
    return timer ? static_cast<float>(timer->GetTime()) : 0.f;
}

} // namespace qz::gui
