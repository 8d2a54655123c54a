#pragma once
#include "core/timer_wrapper.h"
#include "qe/base_effect.h"
#include "qe/base_scene_object.h"

namespace qz::core {
class CGroupTimer;
}

namespace qe {

// Fades a scene object in or out through its transparency, or holds it opaque, for a duration in
// ms of its timer group's clock; at the end the transparency returns to -1.
class CAlphaEffect : public CBaseEffect {
public:
    CAlphaEffect(CBaseSceneObject* target, bool fadeIn, bool hold, float duration,
                 qz::core::CGroupTimer* timerGroup);
    ~CAlphaEffect() override = default;
    bool Update() override;

    CBaseSceneObject* GetTarget() const { return m_Target.get(); }
    bool IsFadeIn() const { return m_FadeIn; }
    bool IsHold() const { return m_Hold; }

private:
    CBaseSceneObjectPtr m_Target;
    float m_Duration;
    qz::core::CTimerWrapper m_Timer;
    bool m_FadeIn;
    bool m_Hold;
};

} // namespace qe
