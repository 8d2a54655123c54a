#include "gui/widget_sound.h"

#include <utility>

#include "core/settings_group.h"
#include "sound/audiomanager.h"

namespace qz::gui {

namespace {

std::function<void(const StringA88&)>& Listener()
{
    static std::function<void(const StringA88&)> listener;
    return listener;
}

} // namespace

void PlayWidgetSound(const StringA88& name)
{
    // An empty name names no sound: the audio manager would find nothing to play.
    if (name.Empty())
        return;
    if (Listener())
        Listener()(name);
    else
        core::CAudioManager::Instance().Play(name, -2.f, -2.f, -2, -2, -2.f);
}

void ReadWidgetSound(const core::CSettingsGroup& style, const char* key, StringA88& name)
{
    if (style.IsValue(key))
        style.ReadValue(key, name);
}

void SetWidgetSoundListener(std::function<void(const StringA88&)> listener)
{
    Listener() = std::move(listener);
}

} // namespace qz::gui
