/*
 * Window show and hide effects built on scaling. CWindowShowHideBaseEffect scales a widget about
 * its centre between two scales read from a named gui effect. CWindowShowEffect adds a shadow
 * fade-in and a colour fade-in on the window itself. CWindowHideEffect strips the window's lasting
 * shadows and moves the visible closing onto a CDrawWindowWidget proxy in the parent window; the
 * proxy carries the shadow fade-out, the scaling, the colour fade and its own removal. Timings
 * come from each group's "time" and "shift_time".
 */
#include "game/window_show_hide_effect.h"

#include <boost/intrusive_ptr.hpp>

#include "core/settings_group.h"
#include "game/color_change_effect.h"
#include "game/draw_window_widget.h"
#include "game/effect_settings.h"
#include "game/window_shadow_effect.h"
#include "gui/base_window.h"

namespace game {

using qz::gui::CBaseWidget;

void KillWindowShadows(CBaseWidget& widget)
{
    // dynamic_cast also matches types derived from CWindowShadowEffect; other effects are left
    // alone.
    for (const auto& effect : widget.GetEffects())
        if (dynamic_cast<CWindowShadowEffect*>(effect.get()))
            effect->SetDead(true);
}

CWindowShowHideBaseEffect::CWindowShowHideBaseEffect(const char* effectId)
{
    const qz::core::CSettingsGroup* effect = FindGuiEffect(effectId);
    // Without the group the defaults stay: scale 1 to 1, with zero time and delay.
    if (!effect)
        return;
    effect->ReadValue("begin_scale", m_BeginScale);
    effect->ReadValue("end_scale", m_EndScale);
    // The member's current value goes in as ReadEffectTime's third argument.
    m_Duration = ReadEffectTime(*effect, "time", m_Duration);
    m_StartTime = ReadEffectTime(*effect, "shift_time", m_StartTime);
}

void CWindowShowHideBaseEffect::InitWidget(CBaseWidget& widget)
{
    // The rotation is saved so each step composes the scale with it, not with the previous step's
    // output.
    m_SavedMatrix = widget.GetRotation();
    // m_StartTime held shift_time until now; from here on it is an absolute time.
    m_StartTime += EffectNow();
    m_Size = widget.GetSize();
    m_Offset = widget.GetOffset();
    widget.AddFlags(CBaseWidget::FlagDisabled);
}

void CWindowShowHideBaseEffect::UpdateWidget(CBaseWidget& widget)
{
    qz::misc::Vector<float> s = m_BeginScale;
    const ScaleStep step = StepScale(EffectNow(), m_StartTime, m_Duration, m_BeginScale, m_EndScale, s);
    // About the centre: the widget keeps its middle while it scales.
    const qz::misc::Vector<float> offset(m_Offset.x + (1.f - s.x) * m_Size.x / 2.f,
                                         m_Offset.y + (1.f - s.y) * m_Size.y / 2.f);
    // With width 200 and s.x 0.5, the offset grows by 50, so the halved widget keeps its centre.
    // The matrix is the saved rotation times the current scale.
    ApplyScaleStep(*this, widget, step, offset, m_SavedMatrix * qz::misc::MatrixScale(s.x, s.y));
}

CWindowShowEffect::CWindowShowEffect() : CWindowShowHideBaseEffect("show_window_effect") {}

void CWindowShowEffect::InitWidget(CBaseWidget& widget)
{
    CWindowShowHideBaseEffect::InitWidget(widget);
    // The show group is looked up again so the shadow and colour fades are timed like the scaling;
    // both groups must exist for either fade.
    const qz::core::CSettingsGroup* shadow = FindGuiEffect("shadow_window_effect");
    const qz::core::CSettingsGroup* show = FindGuiEffect("show_window_effect");
    if (!shadow || !show)
        return;
    const float duration = ReadEffectTime(*show, "time", 0.f);
    const float delay = ReadEffectTime(*show, "shift_time", 0.f);
    // The shadow fades from no_shadow_color to shadow_color and then leaves a lasting
    // CWindowShadowEffect.
    widget.AddEffect(new CWindowChangeShadowEffect(ReadEffectColor(*shadow, "no_shadow_color"),
                                                   ReadEffectColor(*shadow, "shadow_color"), duration, delay, true));
    // The widget's own colour is read before SetColor overwrites it, so the fade ends at the
    // window's original colour.
    const qz::graphics::Color own = widget.GetColor();
    widget.SetColor(ReadEffectColor(*show, "begin_color"));
    widget.AddEffect(new CColorChangeEffect(own, duration, delay));
}

CWindowHideEffect::CWindowHideEffect() : CWindowShowHideBaseEffect("hide_window_effect") {}

void CWindowHideEffect::InitWidget(CBaseWidget& widget)
{
    CWindowShowHideBaseEffect::InitWidget(widget);
    // The closing window drops its lasting shadows, because the proxy draws a fading shadow
    // instead.
    KillWindowShadows(widget);
    widget.RemFlags(CBaseWidget::FlagDead);
    auto* window = dynamic_cast<qz::gui::CBaseWindow*>(&widget);
    if (!window || !window->GetParentWindow())
        return;
    const boost::intrusive_ptr<CDrawWindowWidget> proxy(new CDrawWindowWidget(window));
    window->GetParentWindow()->AddWidget(proxy);
    const qz::core::CSettingsGroup* shadow = FindGuiEffect("shadow_window_effect");
    const qz::core::CSettingsGroup* hide = FindGuiEffect("hide_window_effect");
    if (!shadow || !hide)
        return;
    const float duration = ReadEffectTime(*hide, "time", 0.f);
    const float delay = ReadEffectTime(*hide, "shift_time", 0.f);
    proxy->AddEffect(new CWindowChangeShadowEffect(ReadEffectColor(*shadow, "shadow_color"),
                                                   ReadEffectColor(*shadow, "no_shadow_color"), duration, delay, false));
    proxy->AddEffect(new CWindowShowHideBaseEffect("hide_window_effect"));
    // Removal waits for delay plus duration, the end of the scaling and of both fades.
    proxy->AddEffect(new CRemoveWidgetEffect(duration + delay));
    proxy->AddEffect(new CColorChangeEffect(ReadEffectColor(*hide, "end_color"), duration, delay));
}

void CWindowHideEffect::UpdateWidget(CBaseWidget& widget)
{
    CWindowShowHideBaseEffect::UpdateWidget(widget);
    // The closing widget itself gets one scaling step, and then this effect ends; the proxy
    // carries the rest.
    SetDead(true);
}

} // namespace game
