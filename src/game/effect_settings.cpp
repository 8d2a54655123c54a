/*
 * Helpers shared by window effects: the effect clock, lookup of effect elements in the application
 * settings and readers of their attributes, colour blending, and a timed scaling that StepScale
 * computes and ApplyScaleStep puts on a widget.
 */
#include "game/effect_settings.h"

#include "app/application.h"
#include "core/settings.h"
#include "core/time_manager.h"
#include "gui/base_widget.h"
#include "gui/effect.h"
#include "misc/math.h"

namespace game {

float EffectNow()
{
    return static_cast<float>(qz::core::CTimeManager::Instance().GetTime());
}

const qz::core::CSettingsGroup* FindGuiEffect(const char* id)
{
    const qz::core::CApplication* app = qz::core::g_Application;
    if (!app || !app->GetSettings())
        return nullptr;
    const qz::core::CSettingsGroup* effects = app->GetSettings()->GetChildRef("Effects");
    return effects ? effects->GetChildByAttributeRef("gui_effect", "id", id, true) : nullptr;
}

float ReadEffectTime(const qz::core::CSettingsGroup& effect, const char* name, float fallback)
{
    if (!effect.IsValue(name))
        return fallback;
    // Present but empty reads as 0, not as the fallback.
    if (effect.GetValue(name).empty())
        return 0.f;
    return effect.GetValue<float>(name);
}

qz::graphics::Color ReadEffectColor(const qz::core::CSettingsGroup& effect, const char* name)
{
    if (effect.GetValue(name).empty())
        return qz::graphics::Color(0u);
    return effect.GetValue<qz::graphics::Color>(name);
}

qz::graphics::Color BlendEffectColor(const qz::graphics::Color& from, const qz::graphics::Color& to, float k)
{
    auto channel = [k](int16_t a, int16_t b) {
        // For example a = 200, b = 0, k = 0.33 gives 200 - 66 = 134.
        return static_cast<int16_t>(qz::misc::TruncateToInt(float(a) + float(b - a) * k));
    };
    const int16_t alpha = channel(from.Alpha, to.Alpha);
    const int16_t red = channel(from.Red, to.Red);
    const int16_t green = channel(from.Green, to.Green);
    const int16_t blue = channel(from.Blue, to.Blue);
    qz::graphics::Color c(alpha, red, green, blue);
    c.Clamp();
    return c;
}

ScaleStep StepScale(float now, float start, float duration, const qz::misc::Vector<float>& begin,
                    const qz::misc::Vector<float>& end, qz::misc::Vector<float>& scale)
{
    // Checked first, so a zero duration ends at its start instead of dividing by zero.
    if (now >= start + duration) {
        scale = end;
        return ScaleStep::Over;
    }
    // A zero duration reaches this check only when now is before start.
    if (duration == 0.f || now < start)
        return ScaleStep::Before;
    // For example start 100, duration 200 and now 150 go a quarter of the way from begin to end.
    scale = begin + (end - begin) * ((now - start) / duration);
    return ScaleStep::Running;
}

void ApplyScaleStep(qz::gui::CEffect& effect, qz::gui::CBaseWidget& widget, ScaleStep step,
                    const qz::misc::Vector<float>& offset, const qz::misc::FloatMatrix& matrix)
{
    if (step == ScaleStep::Before)
        return;
    widget.SetOffset(offset.x, offset.y);
    widget.SetRotation(matrix);
    if (step == ScaleStep::Over) {
        // The widget takes input again once the scaling is over.
        widget.RemFlags(qz::gui::CBaseWidget::FlagDisabled);
        effect.SetDead(true);
    }
}

} // namespace game
