#pragma once

namespace qz::gui {
class CBaseWidget;
}
namespace qz::misc {
template <class T>
struct Vector;
}

namespace game {

// Register the game's four window effects in the window-effect registry under
// "show_window_effect", "hide_window_effect", "drop_window_effect" and "go_up_window_effect";
// true when the name was new (the first registration of a name wins).
bool RegisterWindowShowEffect();
bool RegisterWindowHideEffect();
bool RegisterDropEffect();
bool RegisterGoUpEffect();

// The scripts' effects on any widget: a CSimpleSceneEffect (time ms, target point, begin and end
// scale) and a CRemoveWidgetEffect (delay ms), added to the widget at once. Without a widget the
// call is refused with a log line.
void AddEffectToWidget(qz::gui::CBaseWidget* widget, float time, const qz::misc::Vector<float>& position,
                       const qz::misc::Vector<float>& beginScale, const qz::misc::Vector<float>& endScale);
void AddRemoveEffectToWidget(qz::gui::CBaseWidget* widget, float delay);

} // namespace game
