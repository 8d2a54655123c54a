/*
 * Window effects that move a window vertically. CDropEffect drops a window from above the screen
 * onto its place, with a swing that dies out. CGoUpEffect hands a closing window to a
 * CDrawWindowWidget proxy in its parent window, and CGoUpEffectImpl slides that proxy up out of
 * view while a CRemoveWidgetEffect removes it. Both effects read their timings into the shared
 * UpDownEffectParams from the constants group "up_down_effects", and both use the same half-cosine
 * ease.
 */
#include "game/up_down_effects.h"

#include <algorithm>
#include <cmath>

#include "core/settings_group.h"
#include "diag/log.h"
#include "game/color_change_effect.h"
#include "game/draw_window_widget.h"
#include "game/effect_settings.h"
#include "game/script_functions.h"
#include "game/window_show_hide_effect.h"
#include "gui/base_window.h"

namespace game {

using qz::gui::CBaseWidget;

namespace {

// The swing and the eases use this value, not pi.
constexpr float kPi = 3.1415f;

// Null when the constants have no such group; callers then keep the defaults.
const qz::core::CSettingsGroup* FindUpDownEffects()
{
    return GetConstantsGroup().GetChildRef("up_down_effects");
}

// Half-cosine ease: 0 maps to 0, 0.5 to 0.5 and 1 to about 1, slow at both ends and fastest in the
// middle.
float Ease(float p)
{
    return (1.f - std::cos(p * kPi)) / 2.f;
}

} // namespace

UpDownEffectParams& GetUpDownEffectParams()
{
    static UpDownEffectParams params;
    return params;
}

CDropEffect::CDropEffect()
{
    UpDownEffectParams& params = GetUpDownEffectParams();
    // Only a construction that finds dropTime negative reads the settings, so while no group or
    // value is found each new effect tries again.
    if (params.dropTime >= 0.f)
        return;
    if (const qz::core::CSettingsGroup* group = FindUpDownEffects()) {
        group->ReadValue("drop_time", params.dropTime);
        group->ReadValue("sin_time", params.sinTime);
        group->ReadValue("sin_height", params.sinHeight);
        group->ReadValue("sin_koef", params.sinKoef);
    }
}

void CDropEffect::InitWidget(CBaseWidget& widget)
{
    const UpDownEffectParams& params = GetUpDownEffectParams();
    m_StartTime = EffectNow();
    // The window's top starts at -h - 250, so its bottom edge begins 250 units above y = 0.
    m_StartHeight = -widget.GetSize().y - 250.f;
    m_Target = widget.GetOffset();
    widget.AddFlags(CBaseWidget::FlagDisabled);
    // The drop lasts at least the longer of the two timings; UpdateWidget may go on after that
    // until the swing is near zero.
    m_Duration = std::max(params.dropTime, params.sinTime);
    if (params.dropTime < 0.f) {
        // Without its timing the window simply appears where it belongs.
        qz::diag::CLog::Instance().Write("game", qz::diag::LogWarning,
                                         "drop_window_effect: no drop_time in Constants/up_down_effects");
        widget.RemFlags(CBaseWidget::FlagDisabled);
        SetDead(true);
    }
}

void CDropEffect::UpdateWidget(CBaseWidget& widget)
{
    const UpDownEffectParams& params = GetUpDownEffectParams();
    const float now = EffectNow();
    const float drop = params.dropTime;
    const float span = drop / 2.f + params.sinTime;
    // With no time to swing in, the swing is over at once.
    float u = span > 0.f ? (now - m_StartTime - drop / 2.f) / span : 1.f;
    const float w = params.sinKoef * kPi;
    // Past u = 1 the swing's envelope grows again: the drop ends there at the latest.
    if (now >= m_StartTime + m_Duration && (std::fabs(std::sin(u * w)) < 0.1f || u >= 1.f)) {
        // The window snaps to its exact place so it is not left at the last swung position.
        widget.SetOffset(m_Target.x, m_Target.y);
        widget.RemFlags(CBaseWidget::FlagDisabled);
        SetDead(true);
        return;
    }
    // Input comes back once the window has landed, even while it still swings.
    if (now >= m_StartTime + drop)
        widget.RemFlags(CBaseWidget::FlagDisabled);
    if (drop == 0.f || now < m_StartTime)
        return;
    const float e = Ease(std::min((now - m_StartTime) / drop, 1.f));
    // Clamping u at -1 caps (1 - u)² at 4.
    u = std::max(u, -1.f);
    // The ease moves the base position from m_StartHeight to the target. The swing term is scaled
    // by the same ease, so it is 0 at the start, and by (1 - u)², which shrinks to 0 as u reaches
    // 1.
    const float y = m_StartHeight - (m_StartHeight - m_Target.y) * e +
                    std::sin(u * w) * params.sinHeight * e * (1.f - u) * (1.f - u);
    widget.SetOffset(m_Target.x, y);
}

CGoUpEffect::CGoUpEffect()
{
    UpDownEffectParams& params = GetUpDownEffectParams();
    if (params.goUpTime >= 0.f)
        return;
    if (const qz::core::CSettingsGroup* group = FindUpDownEffects())
        group->ReadValue("go_up_time", params.goUpTime);
}

CGoUpEffect::~CGoUpEffect() = default;

void CGoUpEffect::InitWidget(CBaseWidget& widget)
{
    KillWindowShadows(widget);
    widget.RemFlags(CBaseWidget::FlagDead);
    auto* window = dynamic_cast<qz::gui::CBaseWindow*>(&widget);
    if (!window || !window->GetParentWindow())
        return;
    // The proxy keeps drawing the closed window inside the parent window; m_Proxy holds a
    // reference to it.
    m_Proxy = new CDrawWindowWidget(window);
    window->GetParentWindow()->AddWidget(m_Proxy);
    const float time = GetUpDownEffectParams().goUpTime;
    if (time < 0.f) {
        qz::diag::CLog::Instance().Write("game", qz::diag::LogWarning,
                                         "go_up_window_effect: no go_up_time in Constants/up_down_effects");
        // Without a go-up time the proxy is marked dead at once and gets no slide.
        m_Proxy->AddFlags(CBaseWidget::FlagDead);
        return;
    }
    // Both effects share the same time, so the proxy is removed as the slide ends.
    m_Proxy->AddEffect(new CRemoveWidgetEffect(time));
    m_Proxy->AddEffect(new CGoUpEffectImpl(time));
}

void CGoUpEffectImpl::InitWidget(CBaseWidget& widget)
{
    m_StartTime = EffectNow();
    m_StartOffset = widget.GetOffset();
    // Only y changes: as in the drop, the target puts the window's bottom edge 250 units above the
    // top.
    m_Target = qz::misc::Vector<float>(m_StartOffset.x, -widget.GetSize().y - 250.f);
    widget.AddFlags(CBaseWidget::FlagDisabled);
}

void CGoUpEffectImpl::UpdateWidget(CBaseWidget& widget)
{
    const float now = EffectNow();
    // A zero duration lands here on the first update, and the check below keeps the division from
    // seeing 0. For example, from y = 300 with height 200 the target is -450; halfway through, e
    // is 0.5 and y is -75.
    if (now >= m_StartTime + m_Duration) {
        widget.SetOffset(m_Target.x, m_Target.y);
        SetDead(true);
    } else if (m_Duration != 0.f && now >= m_StartTime) {
        const float e = Ease(std::min((now - m_StartTime) / m_Duration, 1.f));
        widget.SetOffset(m_StartOffset.x, m_StartOffset.y - (m_StartOffset.y - m_Target.y) * e);
    }
}

} // namespace game
