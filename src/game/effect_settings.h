#pragma once
#include "misc/color.h"
#include "misc/float_matrix.h"
#include "misc/vector.h"

namespace qz::core {
class CSettingsGroup;
}
namespace qz::gui {
class CBaseWidget;
class CEffect;
}

namespace game {

// The application clock (milliseconds of the time manager's current frame) as a float: every
// window effect times itself by it.
float EffectNow();

// The `gui_effect` element of that id, searched depth-first in the settings group "Effects";
// null when there is none (or no application).
const qz::core::CSettingsGroup* FindGuiEffect(const char* id);

// Attribute readers of effect elements: a missing attribute leaves `fallback`, an empty text
// reads as 0 (times) or all channels 0 (colours).
float ReadEffectTime(const qz::core::CSettingsGroup& effect, const char* name, float fallback);
qz::graphics::Color ReadEffectColor(const qz::core::CSettingsGroup& effect, const char* name);

// Each channel from + (to - from) * k, truncated toward zero (alpha first), then clamped.
qz::graphics::Color BlendEffectColor(const qz::graphics::Color& from, const qz::graphics::Color& to, float k);

// Where a timed scaling stands at `now`: before its start (nothing changes), running (`scale` is
// the blend of `begin` and `end`) or over (`scale` is `end`; a zero duration is over at its start).
enum class ScaleStep { Before, Running, Over };
ScaleStep StepScale(float now, float start, float duration, const qz::misc::Vector<float>& begin,
                    const qz::misc::Vector<float>& end, qz::misc::Vector<float>& scale);
// Puts a scaling step on the widget: nothing before the start; the offset and matrix while it runs
// and at the end, where the widget takes input again and the effect is dead.
void ApplyScaleStep(qz::gui::CEffect& effect, qz::gui::CBaseWidget& widget, ScaleStep step,
                    const qz::misc::Vector<float>& offset, const qz::misc::FloatMatrix& matrix);

} // namespace game
