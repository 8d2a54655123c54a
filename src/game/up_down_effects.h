#pragma once
#include <boost/intrusive_ptr.hpp>

#include "gui/effect.h"
#include "misc/vector.h"

namespace game {

class CDrawWindowWidget;

// The drop and go-up parameters, shared by every instance and read at most once per run from
// "up_down_effects" of "Constants". A negative drop or go-up time means "not read yet".
struct UpDownEffectParams {
    float dropTime = -900.f;
    float sinTime = 2070.f;
    float sinHeight = 18.f;
    float sinKoef = 5.f;
    float goUpTime = -1.f;
};
UpDownEffectParams& GetUpDownEffectParams();

// A window's show effect ("drop_window_effect"): it falls from above the screen, easing down over
// the drop time while it swings around its place with an amplitude that dies out.
class CDropEffect : public qz::gui::CEffect {
public:
    CDropEffect();
    void InitWidget(qz::gui::CBaseWidget& widget) override;
    void UpdateWidget(qz::gui::CBaseWidget& widget) override;

private:
    float m_StartTime = 0.f;
    float m_Duration = 0.f;
    float m_StartHeight = 0.f;
    qz::misc::Vector<float> m_Target;
};

// A window's hide effect ("go_up_window_effect"): a proxy in the parent window slides the closed
// window up out of view and then removes itself. It never ends by itself.
class CGoUpEffect : public qz::gui::CEffect {
public:
    CGoUpEffect();
    ~CGoUpEffect() override;
    void InitWidget(qz::gui::CBaseWidget& widget) override;

    CDrawWindowWidget* GetProxy() const { return m_Proxy.get(); }

private:
    boost::intrusive_ptr<CDrawWindowWidget> m_Proxy;
};

// The slide of the go-up proxy: from its offset up to (x0, -h - 250) over `duration` ms.
class CGoUpEffectImpl : public qz::gui::CEffect {
public:
    explicit CGoUpEffectImpl(float duration) : m_Duration(duration) {}
    void InitWidget(qz::gui::CBaseWidget& widget) override;
    void UpdateWidget(qz::gui::CBaseWidget& widget) override;

private:
    float m_StartTime = 0.f;
    float m_Duration;
    qz::misc::Vector<float> m_StartOffset;
    qz::misc::Vector<float> m_Target;
};

} // namespace game
