#pragma once
#include <functional>

#include "misc/string.h"

namespace qz::core {
class CSettingsGroup;
}

namespace qz::gui {

// Plays a widget's sound by name through the audio manager, keeping the declared settings (-2
// for balance, volume, priority, repeat count and speed).
void PlayWidgetSound(const StringA88& name);

// A sound name from a style: only a present key changes the name.
void ReadWidgetSound(const core::CSettingsGroup& style, const char* key, StringA88& name);

// A listener that takes the audio manager's place (tests hear which sounds widgets play); an empty
// one gives the audio manager back.
void SetWidgetSoundListener(std::function<void(const StringA88&)> listener);

} // namespace qz::gui
